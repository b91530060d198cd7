/*
 * Runs the stock enquiry window: a query over ARTICULO between two typed codes, plus six
 * quantities and a unit worked out per row. AplicarConsulta rebuilds and opens the query; while
 * rows are read, ArticuloFilterRecord and ArticuloCalcFields both get their numbers from
 * CalcularExistencias, and the grid shows the result through DataSource1. The handlers share
 * ActivarCalcFields, ListaFiltros and GruposAnalisisSeleccionados, which carry the calculation
 * switch, the conditions on figures and the chosen groups from one event to the next. The
 * constructor must create the query, grid and menu before attaching what uses them.
 */
#include "Almacexi.h"

#include "CifrasArticulo.h"
#include "MDAlmacen.h"
#include "VisoresAlmacen.h"

#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionRejillas.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/listados/TeclasConsulta.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <genew/shell/Temas.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// Same order as the first six values returned by CalcularExistencias, because ArticuloCalcFields
// pairs the two by index. Each name must also exist as a calculated field in the constructor's
// table. Adding or moving a figure means changing all three places.
const char *const Figuras[] = {"Existencia",      "Reservado",        "Disponible",
                               "PendienteEnviar", "PendienteRecibir", "PendienteFabricar"};

// Reads the row the dataset is currently on, so a caller that needs the value after the cursor may
// have moved has to keep the returned string.
QString Texto(const TDataSet *DataSet, const char *Campo)
{
    return DataSet->FieldByName(QString::fromUtf8(Campo))->AsString();
}

} // namespace

const TMetaClass &TfALMACEXI::StaticMetaClass()
{
    // Built once, on the first call, and returned by reference afterwards. The strings tie
    // handlers to names; the remaining handlers are attached only through lambdas in the
    // constructor.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfALMACEXI"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfALMACEXI::FormCreate)
            .Method(QStringLiteral("pbAplicarClick"), &TfALMACEXI::pbAplicarClick)
            .Method(QStringLiteral("pbAccederA_MaestroArticulosClick"), &TfALMACEXI::pbAccederA_MaestroArticulosClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfALMACEXI::pbImprimirClick)
            .Method(QStringLiteral("pbSalirClick"), &TfALMACEXI::pbSalirClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfALMACEXI::BuscarDatosDBEdit);
    return meta;
}

TfALMACEXI::TfALMACEXI(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fALMACEXI"))
{
    SetCaption(QStringLiteral("Consulta de Existencias"));
    SetClientSize(953, 500);
    // Lets the form see keys before the focused control does, so FormKeyDown can act on shortcuts
    // while the cursor is in an edit or the grid.
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);

    P1 = Add<TPanel>(this, QStringLiteral("P1"), TAlign::alTop, [](TPanel &p) { p.SetHeight(58); });
    const auto etiqueta = [this](const char *Nombre, const char *Texto, TBounds Limites) {
        Add<TLabel>(P1, QString::fromUtf8(Nombre), Limites, [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    // Both range edits share one double-click handler; the Sender passed along tells
    // BuscarDatosDBEdit which of them to fill.
    const auto rango = [this](const char *Nombre, TBounds Limites) {
        return Add<TEdit>(P1, QString::fromUtf8(Nombre), Limites, [this](TEdit &e) {
            e.SetMaxLength(30);
            e.SetHint(QStringLiteral("Doble clic para buscar el artículo"));
            e.SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
        });
    };
    etiqueta("LabelDesdeArticulo", "Desde Artículo", {8, 6, 120, 16});
    EditDesdeArticulo = rango("EditDesdeArticulo", {8, 24, 170, 23});
    etiqueta("LabelHastaArticulo", "Hasta Artículo", {184, 6, 120, 16});
    EditHastaArticulo = rango("EditHastaArticulo", {184, 24, 170, 23});
    // The click lambda copies the member pointer because it runs long after this call has
    // returned, whereas the setup lambda around it may refer to the parameters directly.
    const auto boton = [this](TPanel *Panel, const char *Nombre, const char *Caption, const char *Hint, TBounds Limites,
                              void (TfALMACEXI::*Manejador)(TComponent *)) {
        return Add<TSpeedButton>(Panel, QString::fromUtf8(Nombre), Limites, [&](TSpeedButton &b) {
            b.SetCaption(QString::fromUtf8(Caption));
            b.SetHint(QString::fromUtf8(Hint));
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbAplicar = boton(P1, "pbAplicar", "&Aplicar", "Aplicar el rango seleccionado (F9)", {362, 22, 80, 27},
                      &TfALMACEXI::pbAplicarClick);
    pbRangoGruposAnalisis =
        boton(P1, "pbRangoGruposAnalisis", "Desde-Hasta Grupo de Análisis", "Desde-Hasta Grupo de Análisis",
              {446, 22, 200, 27}, &TfALMACEXI::pbRangoGruposAnalisisClick);
    const auto unidad = [this](const char *Nombre, const char *Caption, int y) {
        return Add<TRadioButton>(P1, QString::fromUtf8(Nombre), TBounds{660, y, 280, 17},
                                 [&](TRadioButton &r) { r.SetCaption(QString::fromUtf8(Caption)); });
    };
    UnidadMedida = unidad("UnidadMedida", "En Unidad de Medida", 2);
    UnidadAlternativaCompra = unidad("UnidadAlternativaCompra", "En Unidad Alternativa de Compra", 20);
    UnidadAlternativaVenta = unidad("UnidadAlternativaVenta", "En Unidad Alternativa de Venta", 38);
    // Checked before the click handlers are attached below: they dereference Articulo, which is
    // still null at this point.
    UnidadMedida->SetChecked(true);
    // The figures of the rows already read follow the unit chosen.
    for (TRadioButton *r : {UnidadMedida, UnidadAlternativaCompra, UnidadAlternativaVenta})
        r->SetOnClick([this](TComponent *) {
            // Before the first apply a unit click changes nothing here. Afterwards it runs the
            // whole query again, so it also picks up bounds or analysis groups changed since the
            // last apply.
            if (Articulo->Active())
                AplicarConsulta();
        });

    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(36); });
    pbImprimir =
        boton(Panel1, "pbImprimir", "&Imprimir", "Listado Programable", {8, 4, 90, 27}, &TfALMACEXI::pbImprimirClick);
    pbAccederA_MaestroArticulos = boton(Panel1, "pbAccederA_MaestroArticulos", "&Artículo",
                                        "Acceso al Maestro de Artículos del artículo seleccionado", {102, 4, 90, 27},
                                        &TfALMACEXI::pbAccederA_MaestroArticulosClick);
    pbSalir = boton(Panel1, "pbSalir", "&Salir", "Salir", {865, 4, 80, 27}, &TfALMACEXI::pbSalirClick);
    pbSalir->SetAnchors({akTop, akRight});

    Articulo = Add<TQVNQuery>(QStringLiteral("Articulo"));
    Articulo->SetDatabaseName(AliasDatabase);
    // The fkData entries take their values from the SELECT, so their names must match columns of
    // ARTICULO. The fkCalculated ones have no column and stay unfilled until ArticuloCalcFields
    // sets them. The three unit fields have no grid column but are needed as input for
    // CalcularExistencias.
    const struct
    {
        const char *nombre;
        TFieldType tipo;
        int longitud;
        TFieldKind clase;
    } campos[] = {
        {"Codigo", TFieldType::ftString, 30, TFieldKind::fkData},
        {"Descripcion", TFieldType::ftString, 40, TFieldKind::fkData},
        {"UnidadMedida", TFieldType::ftString, 5, TFieldKind::fkData},
        {"UnidadAlternativaCompra", TFieldType::ftString, 5, TFieldKind::fkData},
        {"UnidadAlternativaVenta", TFieldType::ftString, 5, TFieldKind::fkData},
        {"Existencia", TFieldType::ftFloat, 0, TFieldKind::fkCalculated},
        {"Reservado", TFieldType::ftFloat, 0, TFieldKind::fkCalculated},
        {"Disponible", TFieldType::ftFloat, 0, TFieldKind::fkCalculated},
        {"PendienteEnviar", TFieldType::ftFloat, 0, TFieldKind::fkCalculated},
        {"PendienteRecibir", TFieldType::ftFloat, 0, TFieldKind::fkCalculated},
        {"PendienteFabricar", TFieldType::ftFloat, 0, TFieldKind::fkCalculated},
        {"Unidad", TFieldType::ftString, 5, TFieldKind::fkCalculated},
    };
    for (const auto &c : campos) {
        auto *f = new TField(this, Articulo, QString::fromUtf8(c.nombre), c.tipo, c.longitud, c.clase);
        if (c.tipo == TFieldType::ftFloat)
            f->SetDisplayFormat(QStringLiteral("#,###.##"));
    }
    // Both row events are attached while the query is still closed, so they are in place for the
    // first row AplicarConsulta reads.
    Articulo->SetOnCalcFields([this](TDataSet *DataSet) { ArticuloCalcFields(DataSet); });
    Articulo->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) { ArticuloFilterRecord(DataSet, Accept); });
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
    });
    DBGrid1->SetDataSource(DataSource1);
    // One column per line, as title, field name and width: "Pdte. Enviar,PendienteEnviar,90" shows
    // PendienteEnviar under the title "Pdte. Enviar". The field names must match those in the
    // table above, and a comma or line break inside a title would split it.
    AgregarColumnasDBGrid(QStringLiteral("Código,Codigo,110\nDescripción,Descripcion,230\nExistencia,Existencia,84\n"
                                         "Reservado,Reservado,84\nDisponible,Disponible,84\n"
                                         "Pdte. Enviar,PendienteEnviar,90\nPdte. Recibir,PendienteRecibir,94\n"
                                         "Pdte. Fabricar,PendienteFabricar,98\nU.M.,Unidad,44"),
                          DBGrid1);

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    // Entries are appended as they are created, so the order of these calls is the order in the
    // menu.
    const auto item = [this](const char *Nombre, const char *Texto, std::function<void(TComponent *)> Click) {
        auto *m = Add<TMenuItem>(QString::fromUtf8(Nombre));
        m->SetCaption(QString::fromUtf8(Texto));
        m->SetOnClick(std::move(Click));
        PopupMenu1->Add(m);
    };
    item("FiltrarRegistros1", "&Filtrar Registros...", [this](TComponent *Sender) { FiltrarRegistros1Click(Sender); });
    AgregarItemsFiltroValor(*this, *PopupMenu1, [this](TComponent *Sender) { FiltrarRegistrosporValorClick(Sender); },
                            {.Atajos = true});
    item("CancelarFiltros1", "&Cancelar Filtros", [this](TComponent *Sender) { CancelarFiltros1Click(Sender); });
    item("RestaurarConfiguracinOriginalRejilla1", "Restaurar Configuración Original de la Rejilla",
         [this](TComponent *Sender) { RestaurarConfiguracinOriginalRejilla1Click(Sender); });
    // Each viewer is a plain function that receives only the article code; a further detail entry
    // needs just another row here.
    const struct
    {
        const char *nombre, *texto;
        void (*visor)(const QString &);
    } detalles[] = {
        {"VerDetalledelaCantidadPendientedeEnviar1", "Ver Detalle de la Cantidad Pendiente de Enviar",
         VerDetalleCantidadPendienteEnviar},
        {"VerDetalledelaCantidadPendientedeRecibir1", "Ver Detalle de la Cantidad Pendiente de Recibir",
         VerDetalleCantidadPendienteRecibir},
        {"VerDetalledelaCantidadPendientedeFabricar1", "Ver Detalle de la Cantidad Pendiente de Fabricar",
         VerDetalleCantidadPendienteFabricar},
        {"VerDetalledelaCantidadReservadaenFabricacin1", "Ver Detalle de la Cantidad Reservada en Fabricación",
         VerDetalleCantidadReservadaFabricacion},
    };
    // The viewer pointer is copied into the lambda because d refers to a local array that is gone
    // once the constructor returns. The check at click time covers a query not yet applied and a
    // range without articles, where there is no code to read.
    for (const auto &d : detalles)
        item(d.nombre, d.texto, [this, visor = d.visor](TComponent *) {
            if (Articulo->Active() && !Articulo->IsEmpty())
                visor(Texto(Articulo, "Codigo"));
        });
    DBGrid1->SetPopupMenu(PopupMenu1);

    // FormCreate works on DBGrid1 and pbSalir, so the form events are attached after the controls
    // have been built.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

void TfALMACEXI::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The stored layout is identified by the form name and the grid. FormClose saves and the
    // restore menu entry deletes with the same pair, so a change to one call must be made in all
    // three.
    AplicarConfiguracionGrid(Name(), DBGrid1);
    SetDBGridStyleColor(*DBGrid1, QStringLiteral("ReadOnly"));
    pbSalir->SetFocus();
}

void TfALMACEXI::FormClose(TComponent *, TCloseAction &Action)
{
    // Closing destroys the form instead of hiding it, so pointers to it held elsewhere are no
    // longer valid afterwards.
    Action = TCloseAction::caFree;
    GuardarConfiguracionGrid(Name(), DBGrid1);
}

void TfALMACEXI::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    // The apply key goes through pbAplicarClick, so keyboard and button share the same path,
    // including the cursor guard.
    TeclaConsulta(
        *this, Key, Shift,
        {.Aplicar = [this] { pbAplicarClick(this); }, .Rejilla = DBGrid1, .Menu = PopupMenu1, .F9SinMayusculas = true});
}

void TfALMACEXI::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

void TfALMACEXI::BuscarDatosDBEdit(TComponent *Sender)
{
    auto *edit = dynamic_cast<TEdit *>(Sender);
    if (!edit)
        return;
    // The search returns its result through this list, and the first value becomes the edit's
    // text. For an empty list, value(0) yields an invalid variant instead of reading out of range,
    // and the edit is left blank.
    QVariantList valores;
    BuscarDatoFiltrado(QStringLiteral("ARTICULO"), 0, QString(), valores);
    edit->SetText(valores.value(0).toString());
}

void TfALMACEXI::pbAplicarClick(TComponent *)
{
    // Held until the method returns, so it spans the whole query. Unit clicks call AplicarConsulta
    // directly and do without it.
    TCursorGuard reloj;
    AplicarConsulta();
}

// Order matters here: calculation off, grid detached, query closed, new statement, parameters,
// calculation on, open, grid attached. Each call starts from the current edits, groups and unit,
// and replaces the previous result.
void TfALMACEXI::AplicarConsulta()
{
    // No figure is computed while the statement changes.
    ActivarCalcFields = false;
    // With no dataset attached, the grid does not try to draw rows while the query is closed and
    // reopened.
    DataSource1->SetDataSet(nullptr);
    Articulo->Close();
    // Both stay empty without ModuloDatos, leaving just the range condition. If where comes back
    // as "X", the statement reads "... AND A.Codigo <= :Hasta AND X ORDER BY A.Codigo". The alias
    // A must stay in step with the "ARTICULO=A.Codigo" link passed for the groups.
    QString join, where;
    if (ModuloDatos)
        ModuloDatos->AsignaCondicionesSQLGA(GruposAnalisisSeleccionados, QStringLiteral("ARTICULO=A.Codigo"), join,
                                            where);
    // The bounds as typed: both empty only match an article with an empty code.
    Articulo->SetSQL(QStringLiteral("SELECT * FROM ARTICULO A ") + join +
                     QStringLiteral(" WHERE A.Codigo >= :Desde AND A.Codigo <= :Hasta") +
                     (where.isEmpty() ? QString() : QStringLiteral(" AND ") + where) +
                     QStringLiteral(" ORDER BY A.Codigo"));
    // Set after SetSQL, since the parameters come from the statement's :Desde and :Hasta. The
    // bounds are compared as text and are inclusive: with Hasta "B", article B is listed but B1,
    // which sorts after it, is not.
    Articulo->Parameters().FindParam(QStringLiteral("Desde"))->SetValue(EditDesdeArticulo->Text());
    Articulo->Parameters().FindParam(QStringLiteral("Hasta"))->SetValue(EditHastaArticulo->Text());
    // Keeps ArticuloFilterRecord in use for the new rows. ListaFiltros is not cleared here, so
    // conditions on the figures survive a new range or unit until the filters are cancelled.
    Articulo->SetFiltered(true);
    // Must be on again before the open, because the first rows are calculated while the query
    // opens.
    ActivarCalcFields = true;
    // When the open fails the grid stays detached and shows no rows, rather than those of the
    // earlier range.
    if (!EjecutarQuery(*Articulo, QStringLiteral("Open")))
        return;
    DataSource1->SetDataSet(Articulo);
}

// Returns seven values, the six figures in the order of Figuras and then the unit at index 6, or
// an empty list when there is no warehouse module. It changes nothing in the row, so both the
// filter and the calculation can call it.
QVariantList TfALMACEXI::CalcularExistencias(TDataSet *DataSet) const
{
    if (!MDAlmacen)
        return {};
    // Purchase is tested first, then sale; anything else, including no button checked, means the
    // unit of measure.
    const TUnidadConsulta unidad = UnidadAlternativaCompra->Checked()  ? TUnidadConsulta::Compra
                                   : UnidadAlternativaVenta->Checked() ? TUnidadConsulta::Venta
                                                                       : TUnidadConsulta::Medida;
    // Reads only fields that come from the table, never the calculated ones, so it does not depend
    // on ArticuloCalcFields having run for this row.
    const TExistencias e = ExistenciasArticulo(*MDAlmacen, Texto(DataSet, "Codigo"), Texto(DataSet, "UnidadMedida"),
                                               Texto(DataSet, "UnidadAlternativaCompra"),
                                               Texto(DataSet, "UnidadAlternativaVenta"), unidad);
    return {e.Existencia.ToDouble(),
            e.Reservado.ToDouble(),
            e.Disponible.ToDouble(),
            e.PendienteEnviar.ToDouble(),
            e.PendienteRecibir.ToDouble(),
            e.PendienteFabricar.ToDouble(),
            e.Unidad};
}

void TfALMACEXI::ArticuloCalcFields(TDataSet *DataSet)
{
    if (!ActivarCalcFields)
        return;
    // An empty list means the figures could not be obtained; the calculated fields are then left
    // unset instead of showing zeros that would look like real stock.
    const QVariantList cifras = CalcularExistencias(DataSet);
    if (cifras.isEmpty())
        return;
    for (int i = 0; i < 6; ++i)
        DataSet->FieldByName(QString::fromUtf8(Figuras[i]))->SetValue(cifras[i]);
    DataSet->FieldByName(QStringLiteral("Unidad"))->SetValue(cifras[6]);
}

// Judges the row by freshly computed figures, not by its calculated fields. The empty-list test
// comes first so that the costly call on the right is skipped when there are no conditions.
void TfALMACEXI::ArticuloFilterRecord(TDataSet *DataSet, bool &Accept)
{
    // Without a filter on the figures no row costs its figures twice.
    Accept = ListaFiltros.isEmpty() ||
             TModuloDatos::FiltrarCamposCalculadosOK(DataSet, CalcularExistencias(DataSet), ListaFiltros);
}

// The present selection goes in as the starting point and the result replaces it. The rows on
// screen do not change until AplicarConsulta runs again.
void TfALMACEXI::pbRangoGruposAnalisisClick(TComponent *)
{
    if (ModuloDatos)
        GruposAnalisisSeleccionados =
            ModuloDatos->SeleccionGruposAnalisis(QStringLiteral("Articulo"), GruposAnalisisSeleccionados);
}

void TfALMACEXI::pbImprimirClick(TComponent *)
{
    // The listing receives the very query the grid shows, not a copy or a new statement.
    ListadoProgramableDataSet(Articulo, QStringLiteral("C.Existencias"), QString());
}

void TfALMACEXI::pbAccederA_MaestroArticulosClick(TComponent *)
{
    // The tests run left to right: IsEmpty is asked only of an open query, and ModuloDatos is
    // checked for null before the permission is requested through it.
    if (!Articulo->Active() || Articulo->IsEmpty() || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, QStringLiteral("Maestro de Artículos")))
        return;
    // The form class is found by its registered name, so this code needs no header of the article
    // master; if it is not registered, nothing happens.
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fALMAARTI"));
    if (!clase)
        return;
    // Taken before the other form is launched, so the search below uses the article that was
    // selected at the click.
    const QString codigo = Texto(Articulo, "Codigo");
    TForm *form = nullptr;
    LlamarPrograma(clase, form, QStringLiteral("fALMAARTI"));
    // Null when no form came back, when it has no component called Table1, or when that component
    // is not a TQVNTable. Renaming that table would make the form close straight after opening.
    auto *tabla = form ? dynamic_cast<TQVNTable *>(form->FindComponent(QStringLiteral("Table1"))) : nullptr;
    if (form && (!tabla || !tabla->FindKey({codigo})))
        form->Close();
}

void TfALMACEXI::pbSalirClick(TComponent *)
{
    // The query is closed before the form; Close then leads to FormClose, which saves the grid
    // layout.
    Articulo->Close();
    Close();
}

void TfALMACEXI::FiltrarRegistros1Click(TComponent *)
{
    if (fGENEFILT && Articulo->Active())
        fGENEFILT->FiltrarRegistros(Articulo);
}

void TfALMACEXI::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    // The qvn:: prefix is required: without it the name would resolve to this member, which hides
    // the free function. ListaFiltros goes by address so conditions on calculated figures can
    // reach ArticuloFilterRecord.
    qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1, {}, &ListaFiltros);
}

void TfALMACEXI::CancelarFiltros1Click(TComponent *)
{
    // Emptied before filtering is switched back on, so ArticuloFilterRecord accepts each row when
    // the rows are read again.
    ListaFiltros.clear();
    try {
        // Filtering is switched off while the filter text is cleared and then on again, which
        // makes the rows be evaluated anew. It has to end switched on, or later conditions in
        // ListaFiltros would have no effect.
        Articulo->SetFiltered(false);
        Articulo->SetFilter({});
        Articulo->SetFiltered(true);
    } catch (const std::exception &) {
        // A query that is not open has nothing to show unfiltered.
    }
}

void TfALMACEXI::RestaurarConfiguracinOriginalRejilla1Click(TComponent *)
{
    EliminarConfiguracionGrid(Name(), DBGrid1);
}

} // namespace qvn
