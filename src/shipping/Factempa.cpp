/*
 * Edits the packing list of one delivery note on top of the general master form, and starts the
 * printing and EDI programs for it. The number in EditRango is looked up in TablaRango; once found
 * it is kept in albaranMostrado_ and becomes the range that limits Table1 to that note's rows.
 * Searching, refreshing and recalculating apply the range again afterwards. TReglasListaEmpaque
 * holds the rules for numbering, defaults and totals, and the table and grid events decide when
 * they run. Other programs take their limits from global variables, which are set just before the
 * program is opened.
 */
#include "Factempa.h"

#include "DocumentoListaEmpaque.h"
#include "EtiquetasOdette.h"

#include "Factletq.h"

#include <edi/ListadoEtiquetasOdette.h>
#include <edi/Odetlalb.h>
#include <edi/Odetlavi.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/servicios/ParametrosEDI.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Spin.h>
#include <platform/ui/VirtualKeys.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

namespace {

// The columns whose cells may hold several label numbers, one to a line of text;
// DBGrid1DrawColumnCell draws these itself.
const char *const NumerosEtiqueta[] = {"NumeroEtiquetaContenedor", "NumeroEtiquetaEnvase", "NumeroEtiquetaArticulo"};

} // namespace

// Describes the form as data for TFormMaestro: key, range and grid columns. The order of the first
// two columns matters, because the edit checks take grid indexes below 2 as the key and the double
// click looks for index 0. A column put before them would shift those checks to the wrong fields.
// The two package descriptions are lookups in ENVASE through their code fields.
TDeclaracionMaestro DeclaracionListaEmpaque()
{
    // Shared by the quantity, weight and label count columns: 1234.5 shows as 1,234.5, with the
    // separators of the locale.
    const TOpcionesColumna cifra{.Formato = "#,###.##"};
    TDeclaracionMaestro d =
        TMaestro("fFACTEMPA", "LPACKING", "Introducción de Lista de Empaque")
            .Rejilla()
            .DimensionEstandar()
            .Tamano(900, 480)
            .Clave("NumeroAlbaran")
            .SinContador()
            .RangoClave(1, 9999999999LL)
            .AvisoModificacion(QStringLiteral("¡ No se puede grabar el registro porque está bloqueado por otro "
                                              "usuario o porque el dato introducido no es válido !"))
            .Columna("LineaAlbaran", "L.Alb")
            .Columna("Contenido", "Contenido", {.Ancho = 30})
            .Columna("Cantidad", "Cantidad", cifra)
            .Columna("NumeroEnvaseContenedor", "N.Cont", {.Formato = "#,###"})
            .Columna("DescripcionEnvaseContenedor", "Contenedor",
                     {.Ancho = 20,
                      .Lookup = {.Tabla = "ENVASE", .Resultado = "Descripcion", .Campo = "CodigoEnvaseContenedor"}})
            .Columna("PesoEnvaseContenedor", "Peso C")
            .Columna("MedidasEnvaseContenedor", "Medidas Contenedor", {.Ancho = 16})
            .Columna("NumeroEnvase", "N.Env")
            .Columna("DescripcionEnvase", "Envase",
                     {.Ancho = 20, .Lookup = {.Tabla = "ENVASE", .Resultado = "Descripcion", .Campo = "CodigoEnvase"}})
            .Columna("PesoEnvase", "Peso E")
            .Columna("MedidasEnvase", "Medidas Envase", {.Ancho = 16})
            .Columna("PesoNeto", "P.Neto", cifra)
            .Columna("PesoBrutoConEnvase", "P.Bruto Env", cifra)
            .Columna("PesoBrutoConContenedor", "P.Bruto Cont", cifra)
            .Columna("CantidadEtiqContenedor", "Etq.Cont", cifra)
            .Columna("CantidadEtiqEnvase", "Etq.Env", cifra)
            .Columna("CantidadEtiqArticulo", "Etq.Art", cifra)
            .Columna("NumeroEtiquetaContenedor", "N.Etq.Cont", {.Ancho = 10})
            .Columna("NumeroEtiquetaEnvase", "N.Etq.Env", {.Ancho = 10})
            .Columna("NumeroEtiquetaArticulo", "N.Etq.Art", {.Ancho = 10});
    return d;
}

const TMetaClass &TfFACTEMPA::StaticMetaClass()
{
    // Built once, on the first call, with TFormMaestro's metaclass as parent for what is not
    // listed here.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTEMPA"), &TFormMaestro::StaticMetaClass())
            .Method(QStringLiteral("Eliminar1Click"), &TfFACTEMPA::Eliminar1Click)
            .Method(QStringLiteral("Buscar1Click"), &TfFACTEMPA::Buscar1Click)
            .Method(QStringLiteral("FiltrarRegistros1Click"), &TfFACTEMPA::FiltrarRegistros1Click)
            .Method(QStringLiteral("DocumentacionElectronica1Click"), &TfFACTEMPA::DocumentacionElectronica1Click)
            .Method(QStringLiteral("pbRefrescarClick"), &TfFACTEMPA::pbRefrescarClick)
            .Method(QStringLiteral("pbAplicarClick"), &TfFACTEMPA::pbAplicarClick)
            .Method(QStringLiteral("pbTotalesClick"), &TfFACTEMPA::pbTotalesClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfFACTEMPA::pbImprimirClick)
            .Method(QStringLiteral("pbExportar_EDIClick"), &TfFACTEMPA::pbExportar_EDIClick)
            .Method(QStringLiteral("pbImprimir2_AlbaranEDIClick"), &TfFACTEMPA::pbImprimir2_AlbaranEDIClick)
            .Method(QStringLiteral("pbImprimir6_AvisoTransportistaClick"),
                    &TfFACTEMPA::pbImprimir6_AvisoTransportistaClick)
            .Method(QStringLiteral("pb_FTPClick"), &TfFACTEMPA::pb_FTPClick);
    return meta;
}

// The base constructor runs first, so Table1 exists when reglas_ is made from it, and the body can
// reach the grid, buttons and menu items the base form provides.
TfFACTEMPA::TfFACTEMPA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion)), reglas_(Table1)
{
    TablaRango = Add<TQVNTable>(QStringLiteral("TablaRango"), [](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("ALBARAN"));
    });
    DSTablaRango =
        Add<TQVNDataSource>(QStringLiteral("DSTablaRango"), [this](TQVNDataSource &d) { d.SetDataSet(TablaRango); });
    // A calculated field with no column in the table; Table1CalcFields fills it. It is added here,
    // before FormCreateEmpaque runs.
    new TField(this, Table1, QStringLiteral("Contenido"), TFieldType::ftString, 40, TFieldKind::fkCalculated);
    CrearCabecera();
    CrearBotones();

    // The toolbar button and the menu item share one action but not one type. Whatever is not a
    // TSpeedButton is cast to TMenuItem without a check, so only these two kinds may be added to
    // the list.
    for (TComponent *eliminar : {static_cast<TComponent *>(pbEliminar), static_cast<TComponent *>(Item("Eliminar1"))})
        if (auto *boton = dynamic_cast<TSpeedButton *>(eliminar))
            boton->SetOnClick([this](TComponent *Sender) { Eliminar1Click(Sender); });
        else
            static_cast<TMenuItem *>(eliminar)->SetOnClick([this](TComponent *Sender) { Eliminar1Click(Sender); });
    // These handlers take the place of any the base form set on the same events, so a method that
    // still needs the base behaviour calls it by itself, as pbRefrescarClick does.
    pbRefrescar->SetOnClick([this](TComponent *Sender) { pbRefrescarClick(Sender); });
    Item(QStringLiteral("Buscar"))->SetOnClick([this](TComponent *Sender) { Buscar1Click(Sender); });
    Item(QStringLiteral("FiltrarRegistros1"))->SetOnClick([this](TComponent *Sender) {
        FiltrarRegistros1Click(Sender);
    });
    Item(QStringLiteral("DocumentacionElectronica1"))->SetOnClick([this](TComponent *Sender) {
        DocumentacionElectronica1Click(Sender);
    });

    DBGrid1->SetOnColExit([this](TComponent *Sender) { DBGrid1ColExitEmpaque(Sender); });
    DBGrid1->SetOnKeyPress([this](TComponent *Sender, QChar &Key) { DBGrid1KeyPressEmpaque(Sender, Key); });
    DBGrid1->SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClickEmpaque(Sender); });
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    Table1->SetBeforeInsert([this](TDataSet *DataSet) { Table1BeforeInsert(DataSet); });
    Table1->SetOnNewRecord([this](TDataSet *DataSet) { Table1NewRecordEmpaque(DataSet); });
    Table1->SetBeforeEdit([this](TDataSet *DataSet) { Table1BeforeEditEmpaque(DataSet); });
    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostEmpaque(DataSet); });
    // Deleting a row changes the totals, but they are worked out again only while pbTotales is
    // down.
    Table1->SetAfterDelete([this](TDataSet *) {
        if (pbTotales->Down())
            Recalcular();
    });
    Table1->SetOnCalcFields([this](TDataSet *DataSet) { Table1CalcFields(DataSet); });
    SetOnCreate([this](TComponent *Sender) { FormCreateEmpaque(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDownEmpaque(Sender, Key, Shift); });
}

TfFACTEMPA::~TfFACTEMPA()
{
    // The handlers are cleared so that a change of value, a delete or a calculated field during
    // teardown cannot run queries for a form that is being destroyed.
    if (EditRango)
        EditRango->SetOnChange(nullptr);
    Table1->SetAfterDelete(nullptr);
    Table1->SetOnCalcFields(nullptr);
}

void TfFACTEMPA::CrearCabecera()
{
    auto *cabecera = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alTop, [](TPanel &p) { p.SetHeight(62); });
    // Labels are measured in bold, the wider face, so a caption is not cut.
    QFont negrita = cabecera->font();
    negrita.setBold(true);
    const QFontMetrics medida(negrita);
    // Each label as wide as its bold text, its field after it, left to right on two rows.
    int x = 8, y = 6;
    // Places a label and moves x past it. A caption 50 pixels wide gets a label of 56 and moves x
    // by 58; an empty title takes no room, so its field follows the one before.
    const auto etiqueta = [&](const QString &Sufijo, const QString &Titulo) {
        if (Titulo.isEmpty())
            return;
        const int ancho = medida.horizontalAdvance(Titulo) + 6;
        Etiqueta(cabecera, Sufijo, TBounds{x, y + 3, ancho, 17}, Titulo);
        x += ancho + 2;
    };
    etiqueta(QStringLiteral("Rango"), QStringLiteral("Nº Albarán"));
    // The upper limit is the largest 32-bit int, as the value is read into an int.
    EditRango = Add<TSpinEdit>(cabecera, QStringLiteral("EditRango"), TBounds{x, y, 100, 23}, [](TSpinEdit &s) {
        s.SetMinValue(0);
        s.SetMaxValue(2147483647);
    });
    // The box's 100 pixels and a gap of 12, the same gap the loop below leaves after each field.
    x += 112;
    const struct
    {
        const char *campo, *titulo;
        int ancho;
        bool filaNueva;
    } campos[] = {
        {"Fecha", "Fecha", 90, false},
        {"SuPedido", "Su Pedido", 110, false},
        {"CodigoCliente", "Cliente", 60, false},
        {"Nombre", "", 260, false},
        {"TipoEmbalaje", "T. Embalaje", 180, true},
        {"PesoNeto", "P. Neto", 80, false},
        {"PesoBruto", "P. Bruto", 80, false},
        {"Volumen", "Volumen", 80, false},
        {"NumeroBultos", "Bultos", 60, false},
    };
    for (const auto &c : campos) {
        const QString campo = QString::fromUtf8(c.campo);
        // Starts the second row: x goes back to 8 and y from 6 to 34, so its fields end at 57
        // within the panel's 62.
        if (c.filaNueva) {
            x = 8;
            y += 28;
        }
        etiqueta(campo, QString::fromUtf8(c.titulo));
        Add<TDBEdit>(cabecera, QStringLiteral("Edit") + campo, TBounds{x, y, c.ancho, 23}, [this, &campo](TDBEdit &e) {
            e.SetDataSource(DSTablaRango);
            e.SetDataField(campo);
            e.SetReadOnly(true);
            // Tab passes over these read-only fields; a click still lets their text be selected.
            e.setFocusPolicy(Qt::ClickFocus);
        });
        x += c.ancho + 12;
    }
    // Every title shows whole.
    QFont titulos = DBGrid1->font();
    titulos.setBold(true);
    // Columns are only widened, so a width that already holds the bold title and its 14 pixels of
    // margin stays as declared.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *columna = DBGrid1->Columns().Items(i);
        const int ancho = QFontMetrics(titulos).horizontalAdvance(columna->Title().Caption()) + 14;
        if (columna->Width() < ancho)
            columna->SetWidth(ancho);
    }
}

void TfFACTEMPA::CrearBotones()
{
    auto *barra = Add<TPanel>(this, QStringLiteral("Panel3"), TAlign::alTop, [](TPanel &p) { p.SetHeight(33); });
    // Each row ties a button to the member that keeps it and the method it runs. The last three
    // share pbImprimirEtiquetasClick, which tells them apart by Sender, so their members must be
    // set.
    const struct
    {
        const char *nombre, *caption, *hint;
        int x;
        TSpeedButton *TfFACTEMPA::*miembro;
        void (TfFACTEMPA::*click)(TComponent *);
    } botones[] = {
        {"pbTotales", "Totales", "Activar/Desactivar el Cálculo de Pesos y Etiquetas", 4, &TfFACTEMPA::pbTotales,
         &TfFACTEMPA::pbTotalesClick},
        {"pbAplicar", "Generar", "Generar Lista de Empaque Automaticamente", 64, &TfFACTEMPA::pbAplicar,
         &TfFACTEMPA::pbAplicarClick},
        {"pbExportar_EDI", "EDI", "Generar Mensaje EDI de expedición en formato AVIEXP/DESADV", 160,
         &TfFACTEMPA::pbExportar_EDI, &TfFACTEMPA::pbExportar_EDIClick},
        {"pbImprimir2_AlbaranEDI", "Alb.EDI", "Imprimir el Albaran EDI", 210, &TfFACTEMPA::pbImprimir2_AlbaranEDI,
         &TfFACTEMPA::pbImprimir2_AlbaranEDIClick},
        {"pbImprimir6_AvisoTransportista", "Aviso", "Imprimir el Aviso a Transportista", 270,
         &TfFACTEMPA::pbImprimir6_AvisoTransportista, &TfFACTEMPA::pbImprimir6_AvisoTransportistaClick},
        {"pb_FTP", "ftp", "Consulta del Buzón FTP", 330, &TfFACTEMPA::pb_FTP, &TfFACTEMPA::pb_FTPClick},
        {"pbImprimir", "Imprimir", "Imprimir la lista de empaque actual", 560, &TfFACTEMPA::pbImprimir,
         &TfFACTEMPA::pbImprimirClick},
        {"pbImprimir3_EtiquetasContenedor", "Et.Cont", "Listar Etiquetas de Contenedor", 640,
         &TfFACTEMPA::pbImprimir3_EtiquetasContenedor, &TfFACTEMPA::pbImprimirEtiquetasClick},
        {"pbImprimir4_EtiquetasEnvase", "Et.Env", "Listar Etiquetas de Envase", 710,
         &TfFACTEMPA::pbImprimir4_EtiquetasEnvase, &TfFACTEMPA::pbImprimirEtiquetasClick},
        {"pbImprimir5_EtiquetasArticulo", "Et.Art", "Listar Etiquetas de Articulo", 780,
         &TfFACTEMPA::pbImprimir5_EtiquetasArticulo, &TfFACTEMPA::pbImprimirEtiquetasClick},
    };
    Add<TLabel>(barra, QStringLiteral("LabelEDI"), TBounds{134, 9, 24, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("EDI")); });
    for (const auto &b : botones)
        this->*b.miembro =
            Add<TSpeedButton>(barra, QString::fromUtf8(b.nombre), TBounds{b.x, 4, 56, 25}, [&b, this](TSpeedButton &s) {
                s.SetCaption(QString::fromUtf8(b.caption));
                s.SetHint(QString::fromUtf8(b.hint));
                // The method pointer is copied into the handler: the table is a local of this
                // method and is gone by the time a button is pressed.
                s.SetOnClick([this, click = b.click](TComponent *Sender) { (this->*click)(Sender); });
            });
    // Makes the button stay down, the state that decides whether posts and deletes recalculate.
    pbTotales->setCheckable(true);
}

// ---- opening and the note shown ----------------------------------------------------

void TfFACTEMPA::FormCreateEmpaque(TComponent *Sender)
{
    // The base form's creation comes first; if the table is not open after it, the form is left
    // without a note.
    FormCreate(Sender);
    if (!Table1->Active())
        return;
    IndiceBusqueda = 0;
    for (TSpeedButton *b : {pbExportar_EDI, pbImprimir2_AlbaranEDI, pbImprimir6_AvisoTransportista, pb_FTP})
        b->SetEnabled(true);
    // Set only now, so nothing that happened while the form was being built could start a note
    // search.
    EditRango->SetOnChange([this](TComponent *Sender) { EditRangoChange(Sender); });
    // Taken once and zeroed, so the next opening does not land on the same note by accident.
    int albaran = NumeroAlbaranListaEmpaque;
    NumeroAlbaranListaEmpaque = 0;
    // Opened without a number, the form starts on the first note of the table.
    if (albaran == 0 && TablaRango->Active() && !TablaRango->IsEmpty()) {
        TablaRango->First();
        albaran = TablaRango->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger();
    }
    // Setting the value the box already holds raises no change event, so the handler is called
    // directly. This happens when there are no notes: both sides are 0.
    if (EditRango->Value() == albaran)
        EditRangoChange(EditRango);
    else
        EditRango->SetValue(albaran);
    EditRango->SetFocus();
}

// The last note accepted, not the number in the box: the two differ while EditRango holds a number
// that matches no note.
int TfFACTEMPA::NumeroAlbaran() const
{
    return albaranMostrado_;
}

void TfFACTEMPA::EditRangoChange(TComponent *)
{
    const int albaran = EditRango->Value();
    // A successful FindKey also moves the header fields, which are bound to TablaRango.
    if (!TablaRango->Active() || !TablaRango->FindKey({albaran})) {
        // A note that does not exist leaves the list on the note it showed.
        if (albaran != 0 || albaranMostrado_ != 0)
            MensajeAviso(QStringLiteral("¡ No existe el albarán."));
        EditRango->SetFocus();
        // A wrong number stops here and the list stays put. Zero goes on: albaranMostrado_ becomes
        // 0 and the range closes on note 0, so the rows of the earlier note are no longer shown.
        if (albaran != 0)
            return;
    }
    albaranMostrado_ = albaran;
    AplicarRango();
}

void TfFACTEMPA::AplicarRango()
{
    // Only the first key field is given, with the same value at both ends, so the range holds all
    // the lines of that note.
    if (Table1->Active())
        Table1->SetRange({albaranMostrado_}, {albaranMostrado_});
}

// ---- generation and recalculation ----------------------------------------------------

void TfFACTEMPA::pbAplicarClick(TComponent *)
{
    // Generation is only for an empty list; rows already entered are never replaced from here.
    if (!Table1->IsEmpty())
        return;
    // One row is enough to know that the note has lines to pack.
    const QVariantMap linea = bd::Fila(QStringLiteral("SELECT TOP 1 Linea FROM LALBARAN WHERE NumeroAlbaran = ?"),
                                       {EditRango->Value()}, bd::SiHayTabla());
    if (linea.isEmpty()) {
        MensajeAviso(QStringLiteral("¡ No existen lineas de albarán !"));
        return;
    }
    if (MDFacturacion)
        MDFacturacion->GenerarPackingList(EditRango->Value());
    // The list is generated outside these two datasets, so both are read again before the first
    // row is shown.
    TModuloDatos::RefrescarTabla(TablaRango);
    Table1->Refresh();
    Table1->First();
}

void TfFACTEMPA::pbTotalesClick(TComponent *)
{
    // Pressing the button down recalculates at once; releasing it leaves the figures as they are
    // and only stops later updates.
    if (pbTotales->Down())
        Recalcular();
}

void TfFACTEMPA::Recalcular()
{
    // The class name is needed, as a plain Recalcular would call this same method. The rules work
    // from the note's number and not through Table1, so both tables are reloaded and the range is
    // set again last.
    TReglasListaEmpaque::Recalcular(EditRango->Value());
    TModuloDatos::RefrescarTabla(TablaRango);
    TModuloDatos::RefrescarTabla(Table1);
    AplicarRango();
}

// ---- new rows -----------------------------------------------------------------------------

void TfFACTEMPA::Table1BeforeInsert(TDataSet *)
{
    // Without a note in the header a row would have nothing to belong to; Abort stops the insert
    // silently after the warning.
    if (!TablaRango->Active() || TablaRango->IsEmpty()) {
        MensajeAviso(QStringLiteral("No se pueden añadir registros"));
        Abort();
    }
    // An ordinary new row takes the next line number. When FormKeyDownEmpaque inserts in the
    // middle it has already put the freed number in ContadorLineas, which must not be overwritten.
    if (!EsInsercionLinea)
        ContadorLineas = TReglasListaEmpaque::SiguienteLinea(NumeroAlbaran());
    DBGrid1->SetSelectedIndex(0);
}

void TfFACTEMPA::Table1NewRecordEmpaque(TDataSet *DataSet)
{
    // The base form's defaults go first and the note's number after them. It must be the note in
    // view, or the new row would fall outside the range.
    Table1NewRecord(DataSet);
    Table1->FieldByName(QStringLiteral("NumeroAlbaran"))->SetAsInteger(NumeroAlbaran());
}

void TfFACTEMPA::ComprobarRegistro()
{
    // The line number is written only when the record is checked, from the one Table1BeforeInsert
    // or the Insert key left in ContadorLineas.
    if (Table1->State() == TDataSetState::dsInsert)
        Table1->FieldByName(QStringLiteral("Linea"))->SetAsInteger(ContadorLineas);
    // The checks of the selected column run whatever holds the focus: a
    // button that posts keeps no row out of them.
    if (TColumn *columna = DBGrid1->SelectedColumn())
        reglas_.DefectosColumna(columna->FieldName());
    // Abort throws, so whoever asked for the check goes no further and the row stays open for
    // correction.
    if (!ValorColumnaValido())
        Abort();
}

bool TfFACTEMPA::ValorColumnaValido()
{
    TColumn *columna = DBGrid1->SelectedColumn();
    // Passes a grid without a selected column, a column without a pick list and one without a
    // field: there is no list to compare with.
    if (!columna || columna->PickList().isEmpty() || !columna->Field())
        return true;
    // Compares the text as displayed, exactly, so a value that differs from the list only in case
    // is refused.
    const QString valor = columna->Field()->DisplayText();
    if (columna->PickList().contains(valor))
        return true;
    const QChar q = QLatin1Char('"');
    MensajeAviso(QStringLiteral("¡ El valor ") + q + valor + q + QStringLiteral(" de la columna ") + q +
                 columna->Title().Caption() + q + QStringLiteral(" no es correcto !"));
    return false;
}

void TfFACTEMPA::Table1AfterPostEmpaque(TDataSet *DataSet)
{
    DataSetAfterPostStandard(DataSet);
    DBGrid1->SetFocus();
    // A row put in the middle with the Insert key is a single one: the flag is cleared, the
    // renumbered rows are read again and the cursor returns to the new row by note and line. After
    // an ordinary insert, the next new row is opened at once, so lines can be typed one after
    // another.
    if (EsInsercionLinea) {
        EsInsercionLinea = false;
        TModuloDatos::RefrescarTabla(Table1);
        Table1->FindKey({NumeroAlbaran(), ContadorLineas});
    } else if (EstadoAnterior == TDataSetState::dsInsert) {
        DBGrid1->SetSelectedIndex(0);
        Table1->Append();
    }
    // Append above leaves the table in insert state. Recalculating then would reload Table1 under
    // the row just opened, so it is done only while browsing.
    if (pbTotales->Down() && Table1->State() == TDataSetState::dsBrowse)
        Recalcular();
}

void TfFACTEMPA::FormKeyDownEmpaque(TComponent *, Word &Key, TShiftState Shift)
{
    // Only the bare Insert key; with Shift, Ctrl or Alt it goes on to the standard handler.
    // Zeroing Key keeps the grid from acting on it as well.
    if (Key == vk::VK_INSERT && Shift == TShiftState()) {
        Key = 0;
        // Drops an unfinished edit, so the rows are moved from a settled record.
        Table1->Cancel();
        if (Table1->IsEmpty())
            return;
        // The row's number is freed by moving it and the later ones up by one.
        MarcaInsercion = Table1->GetBookmark();
        const int linea = Table1->FieldByName(QStringLiteral("Linea"))->AsInteger();
        if (!ModuloDatos || !ModuloDatos->InsertaLineaTablaOK(Table1, MarcaInsercion))
            return;
        // Both must be set before Insert, whose BeforeInsert event reads the flag and would
        // otherwise replace the number with the next one at the end.
        EsInsercionLinea = true;
        ContadorLineas = linea;
        try {
            Table1->Insert();
        } catch (const EAbort &) {
            // If Table1BeforeInsert aborted, a flag left on would make the next ordinary row reuse
            // this line number.
            EsInsercionLinea = false;
        }
        return;
    }
    FormKeyDownStandard(this, Key, Shift);
}

// ---- editing ------------------------------------------------------------------------------

// The key's columns: the note's line and what it holds.
void TfFACTEMPA::Table1BeforeEditEmpaque(TDataSet *)
{
    // Stops an edit that starts from LineaAlbaran or Contenido. An edit started in a later column
    // is allowed, and DBGrid1KeyPressEmpaque guards the key if the user then moves back.
    if (DBGrid1->SelectedIndex() < 2) {
        MensajeAviso(QStringLiteral("¡ No se puede modificar la clave del registro !"));
        Abort();
    }
}

void TfFACTEMPA::DBGrid1KeyPressEmpaque(TComponent *, QChar &Key)
{
    // Covers an edit already under way, which BeforeEdit no longer sees. New rows are in insert
    // state, so their key columns can be typed.
    if (Key.isNull() || DBGrid1->SelectedIndex() >= 2 || Table1->State() != TDataSetState::dsEdit)
        return;
    Key = QChar();
    MensajeAviso(QStringLiteral("¡ No se puede modificar la clave del registro !"));
}

void TfFACTEMPA::DBGrid1ColExitEmpaque(TComponent *)
{
    // Leaving a column in order to cancel must not be held back by the checks below.
    if (SaliendoPorCancelar())
        return;
    // A row whose key is blank cannot be kept: it is cancelled, and Abort keeps the grid from
    // moving on.
    TField *clave = CampoClave();
    if (!clave || clave->AsString().trimmed().isEmpty()) {
        Table1->Cancel();
        Abort();
    }
    // Holds the key to the limits given in DeclaracionListaEmpaque, 1 to 9999999999.
    ComprobarRangoClave(clave->AsString());
    // The defaults run before the pick list check, so the check sees the value as the rules have
    // left it.
    if (TColumn *columna = DBGrid1->SelectedColumn())
        reglas_.DefectosColumna(columna->FieldName());
    if (!ValorColumnaValido())
        Abort();
}

void TfFACTEMPA::DBGrid1DblClickEmpaque(TComponent *)
{
    // A double click on a stored row starts editing it, subject to the key check in
    // Table1BeforeEditEmpaque.
    if (Table1->State() == TDataSetState::dsBrowse && !Table1->IsEmpty())
        Table1->Edit();
    // The search for a note line is offered only in the first column of a new row, the one place
    // where LineaAlbaran may still be chosen.
    if (Table1->State() != TDataSetState::dsInsert || DBGrid1->SelectedIndex() != 0)
        return;
    QVariantList linea;
    // The filter offers only the lines of the note in view. A search without a choice leaves the
    // field untouched.
    if (!BuscarDatoFiltrado(QStringLiteral("LALBARAN"), 0,
                            QStringLiteral("NumeroAlbaran=") + QString::number(NumeroAlbaran()), linea))
        return;
    // The found key holds note and line in that order, so index 1 is the line: from 1200 and 3,
    // the 3 is taken.
    Table1->FieldByName(QStringLiteral("LineaAlbaran"))->SetAsInteger(linea.value(1).toInt());
}

void TfFACTEMPA::Table1CalcFields(TDataSet *)
{
    // Runs a query each time a row's calculated fields are worked out, so anything added here is
    // paid for row by row.
    const QVariantMap linea = bd::Fila(
        QStringLiteral("SELECT CodigoArticulo, Descripcion FROM LALBARAN WHERE NumeroAlbaran = ? AND Linea = ?"),
        {Table1->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger(),
         Table1->FieldByName(QStringLiteral("LineaAlbaran"))->AsInteger()},
        bd::SiHayTabla());
    // Article A100 described as Bolt reads "A100 - Bolt"; a line number that matches nothing
    // leaves the text empty, so a wrong number shows at once.
    Table1->FieldByName(QStringLiteral("Contenido"))
        ->SetAsString(linea.isEmpty()
                          ? QString()
                          : linea.value(QStringLiteral("CodigoArticulo")).toString() + QStringLiteral(" - ") +
                                linea.value(QStringLiteral("Descripcion")).toString());
}

// The label numbers show their first line in grey, "..." when there are more.
void TfFACTEMPA::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       unsigned State)
{
    // Without a column the name stays empty, matches none of the label columns and goes to the
    // standard drawing, so the code below can count on Column.
    const QString campo = Column ? Column->FieldName() : QString();
    const bool numero = std::any_of(std::begin(NumerosEtiqueta), std::end(NumerosEtiqueta), [&campo](const char *n) {
        return campo.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    });
    if (!numero) {
        DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
        return;
    }
    // Takes both kinds of line ending: "1001" and "1002" on two lines show as "1001...". An empty
    // field gives one empty piece and draws a blank cell.
    const QStringList lineas = Column->Field()->AsString().split(QRegularExpression(QStringLiteral("\r?\n")));
    QString texto = lineas.value(0);
    if (lineas.size() > 1)
        texto += QStringLiteral("...");
    TCanvas &lienzo = DBGrid1->Canvas();
    lienzo.Font().SetColor(ColorMejorado(QColor(Qt::gray)));
    lienzo.TextRect(Rect, Rect.left() + 2, Rect.top() + 2, texto);
}

// ---- deleting -------------------------------------------------------------------------------

void TfFACTEMPA::Eliminar1Click(TComponent *)
{
    // Rows are deleted only while browsing, so no half-typed row is involved.
    if (Table1->State() != TDataSetState::dsBrowse || Table1->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de querer eliminar registros ?"), QStringLiteral("NO"),
                        respuesta);
    // Any answer but SI leaves the list alone, and the one proposed is NO.
    if (respuesta != u"SI")
        return;
    QString desde = QStringLiteral("0"), hasta = QStringLiteral("9999");
    MensajePedirTexto(QStringLiteral("Introduzca Desde Linea Albarán:"), desde);
    MensajePedirTexto(QStringLiteral("Introduzca Hasta Linea Albarán:"), hasta);
    const int albaran = Table1->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger();
    Application().Intentar(this, [&] { TReglasListaEmpaque::EliminarRango(albaran, desde, hasta); });
    Table1->Refresh();
    // Done whether pbTotales is down or not, unlike the deletion of a single row in the grid.
    Recalcular();
}

// ---- the menu's services on the note's range ----------------------------------------------

void TfFACTEMPA::Buscar1Click(TComponent *)
{
    if (!Item(QStringLiteral("Buscar"))->Enabled())
        return;
    // The range is lifted so that the search covers the rows of all notes.
    Table1->CancelRange();
    const QVariant clave = BuscarDatoEnTabla(Table1, IndiceBusqueda, QString());
    const QVariantList valores = clave.toList();
    // A choice brings note and line; anything shorter means none was made, and the list returns to
    // the note it showed.
    if (valores.size() < 2) {
        AplicarRango();
        return;
    }
    // A different note raises EditRangoChange, which moves the header and the range. For the same
    // note no event comes, so the range lifted above is set here. The row is looked for last,
    // because setting a range moves the cursor.
    EditRango->SetValue(valores.at(0).toInt());
    AplicarRango();
    Table1->FindKey({valores.at(0), valores.at(1)});
}

void TfFACTEMPA::FiltrarRegistros1Click(TComponent *Sender)
{
    TFormMaestro::FiltrarRegistros1Click(Sender);
    // The box has not changed, so no event would come: the handler is called directly to find the
    // note again and put its range back over the filtered table.
    EditRangoChange(EditRango);
}

void TfFACTEMPA::DocumentacionElectronica1Click(TComponent *)
{
    // The service is optional: with none registered there is nothing to call.
    if (!Item(QStringLiteral("DocumentacionElectronica1"))->Enabled() || !ServiciosMaestro().DocumentacionElectronica)
        return;
    ServiciosMaestro().DocumentacionElectronica(QStringLiteral("LPACKING"),
                                                QString::number(EditRango->Value()) + u'|' +
                                                    Table1->FieldByName(QStringLiteral("NumeroAlbaran"))->AsString());
}

void TfFACTEMPA::pbRefrescarClick(TComponent *Sender)
{
    TFormMaestro::pbRefrescarClick(Sender);
    // The base refresh does not know about the note in view, so its range is set again.
    AplicarRango();
}

// ---- printing and the EDI programs ---------------------------------------------------------

void TfFACTEMPA::pbImprimirClick(TComponent *)
{
    const QVariantMap albaran =
        bd::Fila(QStringLiteral("SELECT NumeroAlbaran, CodigoCliente, Fecha FROM ALBARAN WHERE NumeroAlbaran = ?"),
                 {EditRango->Value()}, bd::SiHayTabla());
    if (albaran.isEmpty())
        return;
    // The globals keep what an earlier listing left in them, so each limit is set: note, customer
    // and date to this note's own values, and invoices wide open so that they exclude nothing.
    AlbaranDesdeListaEmpaque = AlbaranHastaListaEmpaque = albaran.value(QStringLiteral("NumeroAlbaran")).toInt();
    FacturaDesdeListaEmpaque = 0;
    FacturaHastaListaEmpaque = 999999999;
    ClienteDesdeListaEmpaque = ClienteHastaListaEmpaque = albaran.value(QStringLiteral("CodigoCliente")).toInt();
    FechaDesdeListaEmpaque = FechaHastaListaEmpaque = albaran.value(QStringLiteral("Fecha")).toDateTime().date();
    ImpresionDirectaListado = false;
    AbrirProgramaAutorizado(QString(), QStringLiteral("fFACTLPAQ"), QStringLiteral("Create"));
}

// The labels of the kind the button names: the customer's label type for it
// decides between Odette labels and the packing list's shipping labels.
void TfFACTEMPA::pbImprimirEtiquetasClick(TComponent *Sender)
{
    // Shows the wait cursor until the method ends, whichever way it leaves.
    const TCursorGuard reloj;
    const QVariantMap albaran =
        bd::Fila(QStringLiteral("SELECT NumeroAlbaran, CodigoCliente FROM ALBARAN WHERE NumeroAlbaran = ?"),
                 {EditRango->Value()}, bd::SiHayTabla());
    if (albaran.isEmpty())
        return;
    const QVariantMap cliente = bd::Fila(
        QStringLiteral("SELECT TipoEtiquetaContenedor, TipoEtiquetaEnvase, TipoEtiquetaArticulo FROM CLIENTE WHERE "
                       "Codigo = ?"),
        {albaran.value(QStringLiteral("CodigoCliente"))}, bd::SiHayTabla());
    if (cliente.isEmpty())
        return;
    // Only two buttons are tested; any other Sender counts as the article labels.
    const bool contenedor = Sender == pbImprimir3_EtiquetasContenedor, envase = Sender == pbImprimir4_EtiquetasEnvase;
    const QString tipo = cliente
                             .value(contenedor ? QStringLiteral("TipoEtiquetaContenedor")
                                    : envase   ? QStringLiteral("TipoEtiquetaEnvase")
                                               : QStringLiteral("TipoEtiquetaArticulo"))
                             .toString()
                             .trimmed();
    // The comparison is exact apart from outer blanks. Any other type, an empty one included,
    // takes the shipping labels further down.
    if (tipo == u"Odette") {
        QString desde = QStringLiteral("0"), hasta = QStringLiteral("9999");
        MensajePedirTexto(QStringLiteral("Introduzca Desde Linea Albarán:"), desde);
        MensajePedirTexto(QStringLiteral("Introduzca Hasta Linea Albarán:"), hasta);
        // The labels are made first, for the chosen lines, and the numbers of the first and last
        // one become the limits of the listing opened next.
        const TRangoEtiquetasOdette rango =
            GenerarEtiquetasOdette(albaran.value(QStringLiteral("NumeroAlbaran")).toInt(),
                                   contenedor ? QStringLiteral("Contenedor")
                                   : envase   ? QStringLiteral("Envase")
                                              : QStringLiteral("Articulo"),
                                   desde, hasta);
        // Pads the number to eight digits: 123 becomes "00000123", and a negative number counts as
        // 0, giving "00000000".
        const auto codigo = [](qint64 Numero) {
            return QStringLiteral("%1").arg(std::max<qint64>(Numero, 0), 8, 10, QLatin1Char('0'));
        };
        EtiquetaOdetteDesde = codigo(rango.Primera);
        EtiquetaOdetteHasta = codigo(rango.Ultima);
        FechaEnvioEtiquetasOdette = QStringLiteral("Fecha Etiqueta");
        AbrirProgramaAutorizado(QString(), QStringLiteral("fODETLETI"), QStringLiteral("Create"));
        return;
    }
    AlbaranDesdeEtiquetasEmpaque = AlbaranHastaEtiquetasEmpaque =
        albaran.value(QStringLiteral("NumeroAlbaran")).toInt();
    // Exactly one of the three is true, so a kind left on by an earlier listing is switched off.
    PorContenedorEtiquetasEmpaque = contenedor;
    PorEnvaseEtiquetasEmpaque = envase;
    PorArticuloEtiquetasEmpaque = !contenedor && !envase;
    AbrirProgramaAutorizado(QString(), QStringLiteral("fFACTLETQ"), QStringLiteral("Create"));
}

void TfFACTEMPA::pbExportar_EDIClick(TComponent *)
{
    // The note in view, its date also the arrival date.
    const QVariantMap albaran =
        bd::Fila(QStringLiteral("SELECT NumeroAlbaran, CodigoCliente, Fecha FROM ALBARAN WHERE NumeroAlbaran = ?"),
                 {EditRango->Value()}, bd::SiHayTabla());
    // When the note is not found the limits stay as they were, and the export program opens all
    // the same for the user to fill in.
    if (!albaran.isEmpty()) {
        ExpedicionCodigoCliente = albaran.value(QStringLiteral("CodigoCliente")).toInt();
        ExpedicionDesdeAlbaran = ExpedicionHastaAlbaran = albaran.value(QStringLiteral("NumeroAlbaran")).toInt();
        ExpedicionDesdeFecha = ExpedicionHastaFecha = ExpedicionFechaLlegada =
            albaran.value(QStringLiteral("Fecha")).toDateTime().date();
    }
    AbrirProgramaAutorizado(QStringLiteral("Exportación de Mensajes EDI de Expediciones"), QStringLiteral("fODETEDES"),
                            QStringLiteral("Create"));
}

void TfFACTEMPA::pbImprimir2_AlbaranEDIClick(TComponent *)
{
    // Takes the number straight from the box, without looking the note up first; both limits are
    // the same note.
    AlbaranEDIDesde = AlbaranEDIHasta = EditRango->Value();
    AbrirProgramaAutorizado(QString(), QStringLiteral("fODETLALB"), QStringLiteral("Create"));
}

void TfFACTEMPA::pbImprimir6_AvisoTransportistaClick(TComponent *)
{
    // Its own pair of globals, so these limits do not disturb those of the EDI note listing.
    AlbaranAvisoDesde = AlbaranAvisoHasta = EditRango->Value();
    AbrirProgramaAutorizado(QStringLiteral("Listado de Aviso a Transportista"), QStringLiteral("fODETLAVI"),
                            QStringLiteral("Create"));
}

void TfFACTEMPA::pb_FTPClick(TComponent *)
{
    // The mailbox is opened by customer, so the note's customer code is looked up first.
    AbrirBuzonFTPCliente(bd::Valor(QStringLiteral("SELECT CodigoCliente FROM ALBARAN WHERE NumeroAlbaran = ?"),
                                   {EditRango->Value()}, bd::SiHayTabla())
                             .toInt(),
                         QStringLiteral("PagAVIEXP"));
}

} // namespace qvn
