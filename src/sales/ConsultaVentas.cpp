/*
 * Builds a sales query window from a description and runs its statement into an in-memory copy
 * that the grid, footer and totals then work on. Applying a range validates the boxes, asks the
 * derived class for the statement, loads the copy, completes its rows and only then turns on the
 * situation filter. Sorting, refiltering and totalling reuse the open copy; when it is closed, the
 * order and situation clicks start a load instead. CrearConsulta has to run before any handler,
 * because it creates the controls and datasets they use without checking. Derived classes supply
 * the statement, the row filter and the go-to through virtual methods.
 */
#include "ConsultaVentas.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionRejillas.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/RangosForm.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/listados/TeclasConsulta.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/modulo/VisorConsulta.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/data/Parameters.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>

namespace qvn {

// Publishes the handlers under their names on top of TForm's own. The pointers to pbTotalesClick
// and SituacionClick, which are virtual, still reach a derived class's override.
const TMetaClass &TFormConsultaVentas::StaticMetaClass()
{
    // Built on the first call and shared by every later one.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormConsultaVentas"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TFormConsultaVentas::FormCreate)
            .Method(QStringLiteral("FormActivate"), &TFormConsultaVentas::FormActivate)
            .Method(QStringLiteral("pbAplicarClick"), &TFormConsultaVentas::pbAplicarClick)
            .Method(QStringLiteral("pbSalirClick"), &TFormConsultaVentas::pbSalirClick)
            .Method(QStringLiteral("pbTotalesClick"), &TFormConsultaVentas::pbTotalesClick)
            .Method(QStringLiteral("pbImprimirClick"), &TFormConsultaVentas::pbImprimirClick)
            .Method(QStringLiteral("pbRangoGruposAnalisisClick"), &TFormConsultaVentas::pbRangoGruposAnalisisClick)
            .Method(QStringLiteral("OrdenacionClick"), &TFormConsultaVentas::OrdenacionClick)
            .Method(QStringLiteral("SituacionClick"), &TFormConsultaVentas::SituacionClick)
            .Method(QStringLiteral("FiltrarRegistros1Click"), &TFormConsultaVentas::FiltrarRegistros1Click)
            .Method(QStringLiteral("CancelarFiltros1Click"), &TFormConsultaVentas::CancelarFiltros1Click)
            .Method(QStringLiteral("RestaurarConfiguracinOriginalRejilla1Click"),
                    &TFormConsultaVentas::RestaurarConfiguracinOriginalRejilla1Click)
            .Method(QStringLiteral("EditDesdeClienteExit"), &TFormConsultaVentas::EditDesdeClienteExit);
    return meta;
}

TFormConsultaVentas::TFormConsultaVentas(TComponent *AOwner, const QString &Nombre) : TForm(AOwner, Nombre)
{
    // The form must see keys before the focused control does, or FormKeyDown and FormKeyPress
    // would miss what is typed in the boxes and the grid.
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);
}

// Creates controls, datasets, popup and event hooks in dependency order. D is copied, but its text
// members are plain pointers that handlers read later, so the texts must outlive the form, as
// string literals do. Nothing is queried here, and the pure virtual methods are only wired into
// lambdas, so calling this from a derived constructor does not reach them too early.
void TFormConsultaVentas::CrearConsulta(const TDescripcionConsulta &D, const QString &NombreConsulta)
{
    descripcion_ = D;
    SetCaption(QString::fromUtf8(D.Titulo));
    SetClientSize(780, 540);
    // These byte arrays are named locals because the range rows keep only their constData
    // pointers; a temporary would be gone before CrearRangosForm reads the label.
    const QByteArray fecha = QByteArray("Desde Fecha ") + D.Fecha;
    const QByteArray numero = QByteArray("Desde Nº ") + D.Numero;
    const QByteArray tercero = QByteArray("Desde ") + D.Tercero;
    const QByteArray porTercero = QByteArray("Por") + D.Tercero;
    std::vector<TRangoForm> rangos = {
        {D.NombreFecha, fecha.constData(), &EditDesdeFecha, &EditHastaFecha, 10, "01/01/1990", "31/12/9940", 80},
        {D.Tercero, tercero.constData(), &EditDesdeCliente, &EditHastaCliente, 9, "0", "999999999", 80},
    };
    // Without a number range EditDesdeNumero and EditHastaNumero stay null, which RangosTecleados
    // allows for.
    if (D.NombreNumero)
        rangos.push_back(
            {D.NombreNumero, numero.constData(), &EditDesdeNumero, &EditHastaNumero, 9, "0", "999999999", 80});
    // Appended last so that a derived class's own ranges take the rows below the common ones.
    rangos.insert(rangos.end(), D.OtrosRangos.begin(), D.OtrosRangos.end());
    // The situation boxes of all groups share one column, so their total count decides its height.
    const int filasSituacion = [&] {
        int n = 0;
        for (const auto &grupo : D.Situaciones)
            n += int(grupo.size());
        return n;
    }();
    // The panel takes the height of its tallest column. With 3 ranges, 4 orders and 5 situation
    // boxes the candidates are 84, 140 and 134, so it becomes 140 high.
    PanelRango = Add<TPanel>(this, QStringLiteral("PanelRango"), TAlign::alTop, [&](TPanel &p) {
        p.SetHeight(
            std::max({12 + 24 * int(rangos.size()), 60 + 20 * int(D.Ordenes.size()), 34 + 20 * filasSituacion}));
    });
    // Fills the edit pointers whose addresses the range rows carry, so the handlers below can only
    // be attached after it. The row it returns is what YLibre gives to derived classes.
    yLibre_ =
        CrearRangosForm(*this, PanelRango, rangos, {.Prefijo = QStringLiteral("Edit"), .XDesde = 140, .Paso = 24}, 6);
    EditDesdeCliente->SetOnExit([this](TComponent *Sender) { EditDesdeClienteExit(Sender); });
    for (TEdit *e : {EditDesdeCliente, EditHastaCliente})
        e->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });

    // The order options with the base-currency box and the analysis groups below
    // them, then the situation groups in the column to their right.
    int y = 6;
    // The option named "Por" plus Tercero starts checked, for example "PorCliente". It is checked
    // before its click handler is attached, so the initial state cannot reach OrdenacionClick
    // while ClientDataSet1 is still null.
    for (const TOpcionConsulta &o : D.Ordenes) {
        auto *r = Add<TRadioButton>(PanelRango, QString::fromLatin1(o.Nombre), TBounds{380, y, 160, 19},
                                    [&](TRadioButton &b) {
                                        b.SetCaption(QString::fromUtf8(o.Titulo));
                                        b.SetChecked(porTercero == o.Nombre);
                                        b.SetOnClick([this](TComponent *S) { OrdenacionClick(S); });
                                    });
        opciones_.emplace_back(QString::fromLatin1(o.Nombre), r);
        y += 20;
    }
    // With 4 orders the last radio button ends at 85 and this gives 90, so the currency box sits
    // at 90 and the analysis groups button at 112.
    y = 10 + 20 * int(D.Ordenes.size());
    ValoracionEnMonedaBase = Add<TCheckBox>(PanelRango, QStringLiteral("ValoracionEnMonedaBase"),
                                            TBounds{380, y, 200, 19}, [this](TCheckBox &c) {
                                                c.SetCaption(QStringLiteral("Valoración en Moneda Base"));
                                                c.SetChecked(true);
                                                c.SetOnClick([this](TComponent *S) { ValoracionClick(S); });
                                            });
    pbRangoGruposAnalisis = Add<TButton>(PanelRango, QStringLiteral("pbRangoGruposAnalisis"),
                                         TBounds{380, y + 22, 160, 25}, [this](TButton &b) {
                                             b.SetCaption(QStringLiteral("Grupos de Análisis"));
                                             b.SetHint(QStringLiteral("Desde-Hasta Grupo de Análisis"));
                                             b.SetOnClick([this](TComponent *S) { pbRangoGruposAnalisisClick(S); });
                                         });
    Add<TLabel>(PanelRango, QStringLiteral("LabelSituacion"), TBounds{585, 6, 120, 17},
                [&](TLabel &l) { l.SetCaption(QString::fromUtf8(D.TituloSituaciones)); });
    y = 26;
    for (const auto &grupo : D.Situaciones) {
        // The reference stays valid because the inner loop grows only this group's vector, not
        // situaciones_. Keeping the groups apart lets ValidacionRangoOK demand a checked box in
        // each.
        auto &cajas = situaciones_.emplace_back();
        for (const TSituacionConsulta &s : grupo) {
            auto *c =
                Add<TCheckBox>(PanelRango, QString::fromLatin1(s.Nombre), TBounds{585, y, 140, 19}, [&](TCheckBox &b) {
                    b.SetCaption(QString::fromUtf8(s.Titulo));
                    b.SetChecked(s.Marcada);
                    b.SetOnClick([this](TComponent *S) { SituacionClick(S); });
                });
            cajas.emplace_back(QString::fromLatin1(s.Nombre), c);
            y += 20;
        }
    }

    auto *control =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    pbTotales = Add<TSpeedButton>(control, QStringLiteral("pbTotales"), TBounds{4, 4, 70, 25}, [this](TSpeedButton &b) {
        b.SetCaption(QStringLiteral("Totales"));
        b.SetHint(QStringLiteral("Activar/Desactivar Totales"));
        // Checkable, so the button stays down after a click and CalcularTotales can read its state
        // through Down.
        b.setCheckable(true);
        b.SetOnClick([this](TComponent *Sender) { pbTotalesClick(Sender); });
    });
    // Buttons are 90 wide and placed 94 apart, starting at 78 after the totals button.
    const auto boton = [&](const QString &Nombre, const QString &Texto, const QString &Ayuda, int x,
                           std::function<void(TComponent *)> Click) {
        return Add<TButton>(control, Nombre, TBounds{x, 4, 90, 25}, [&](TButton &b) {
            b.SetCaption(Texto);
            b.SetHint(Ayuda);
            b.SetOnClick(std::move(Click));
        });
    };
    pbAplicar =
        boton(QStringLiteral("pbAplicar"), QStringLiteral("&Aplicar"), QStringLiteral("Aplicar el rango seleccionado"),
              78, [this](TComponent *S) { pbAplicarClick(S); });
    // Name, caption and hint come from the description, so each query can present its own go-to;
    // the click ends in the derived AccederA.
    pbAccederA = boton(QString::fromLatin1(D.Acceso), QString::fromUtf8(D.TituloAcceso),
                       QString::fromUtf8(D.AyudaAcceso), 172, [this](TComponent *S) { pbAccederAClick(S); });
    pbImprimir = boton(QStringLiteral("pbImprimir"), QStringLiteral("&Imprimir"),
                       QStringLiteral("Listado Programable de la consulta actual"), 266,
                       [this](TComponent *S) { pbImprimirClick(S); });
    pbSalir = boton(QStringLiteral("pbSalir"), QStringLiteral("&Salir"), QStringLiteral("&Salir"), 360,
                    [this](TComponent *S) { pbSalirClick(S); });

    // The totals, then the current row's own values.
    PanelPie = Add<TPanel>(this, QStringLiteral("PanelPie"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(46); });
    // The running x is shared by both footer loops: with 3 totals it reaches 4 + 3 * 136 = 412,
    // where the first current-row field begins.
    int x = 4;
    for (const TTotalConsulta &t : D.Totales) {
        const QString campo = QString::fromLatin1(t.Campo);
        Add<TLabel>(PanelPie, QStringLiteral("LabelTotal") + campo, TBounds{x, 2, 130, 16},
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(t.Titulo)); });
        // The description of the total is kept beside its label, so CalcularTotales can match
        // sums, fields and captions by index.
        totales_.emplace_back(
            t, Add<TLabel>(PanelPie, QStringLiteral("Total") + campo, TBounds{x, 19, 130, 22}, [](TLabel &l) {
                l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
            }));
        x += 136;
    }
    // Created before the footer edits because they bind to it; the dataset itself is attached only
    // when a range is applied.
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    for (const TCampoPie &p : D.Pie) {
        const QString campo = QString::fromLatin1(p.Campo);
        Add<TLabel>(PanelPie, QStringLiteral("Label") + campo, TBounds{x, 2, p.Ancho, 16},
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(p.Titulo)); });
        // Read-only and bound to the same source as the grid, so the edits follow its current row
        // without any code here.
        Add<TDBEdit>(PanelPie, campo, TBounds{x, 19, p.Ancho, 22}, [&](TDBEdit &e) {
            e.SetDataSource(DataSource1);
            e.SetDataField(campo);
            e.SetReadOnly(true);
        });
        x += p.Ancho + 6;
    }

    Consulta = Add<TQVNQuery>(NombreConsulta);
    Consulta->SetDatabaseName(AliasDatabase);
    ClientDataSet1 = Add<TClientDataSet>(QStringLiteral("ClientDataSet1"));
    // Acepta is called for rows only while Filtered is on, which AplicarRango arranges after the
    // rows are complete.
    ClientDataSet1->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) { Accept = Acepta(*DataSet); });
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
    });
    // Columns have to exist before FormCreate hides some of them and applies the saved layout.
    AgregarColumnasDBGrid(QString::fromUtf8(D.Columnas), DBGrid1);
    AnchoMinimoTitulos(DBGrid1);
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    DBGrid1->SetOnTitleClick([this](TColumn *Column) { DBGrid1TitleClick(Column); });

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    // Items appear in the order they are added, so the sequence of the calls below is the order of
    // the menu.
    const auto item = [this](const QString &Nombre, const QString &Texto, std::function<void(TComponent *)> Click) {
        auto *m = Add<TMenuItem>(Nombre);
        m->SetCaption(Texto);
        m->SetOnClick(std::move(Click));
        PopupMenu1->Add(m);
    };
    item(QStringLiteral("FiltrarRegistros1"), QStringLiteral("&Filtrar Registros..."),
         [this](TComponent *S) { FiltrarRegistros1Click(S); });
    AgregarItemsFiltroValor(*this, *PopupMenu1, [this](TComponent *S) { FiltrarRegistrosporValorClick(S); },
                            {.Atajos = true});
    item(QStringLiteral("CancelarFiltros1"), QStringLiteral("Cancelar Filtros"),
         [this](TComponent *S) { CancelarFiltros1Click(S); });
    if (D.Detalle)
        item(QString::fromLatin1(D.Detalle), QString::fromUtf8(D.TituloDetalle),
             [this](TComponent *S) { VerDetalleClick(S); });
    item(QStringLiteral("RestaurarConfiguracinOriginalRejilla1"),
         QStringLiteral("&Restaurar Configuración Original Rejilla"),
         [this](TComponent *S) { RestaurarConfiguracinOriginalRejilla1Click(S); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

// Looks up an order option by its described name; null when the description has none, so callers
// have to test the result.
TRadioButton *TFormConsultaVentas::Opcion(const QString &Nombre) const
{
    for (const auto &[nombre, boton] : opciones_)
        if (nombre == Nombre)
            return boton;
    return nullptr;
}

// Searches across all the groups, so a box name should be unique in the whole description: the
// first match wins. Null when there is none.
TCheckBox *TFormConsultaVentas::Situacion(const QString &Nombre) const
{
    for (const auto &grupo : situaciones_)
        for (const auto &[nombre, caja] : grupo)
            if (nombre == Nombre)
                return caja;
    return nullptr;
}

// Returns the label that shows the sum, not its title label; null when the field is not totalled.
TLabel *TFormConsultaVentas::PanelTotal(const QString &Campo) const
{
    for (const auto &[total, panel] : totales_)
        if (Campo == QLatin1String(total.Campo))
            return panel;
    return nullptr;
}

// Leaves the window ready but empty: no statement runs until a range is applied or an order or
// situation option is clicked.
void TFormConsultaVentas::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    ClientDataSet1->Close();
    Consulta->Close();
    // The date boxes start with the whole current year in place of the wide defaults given to
    // CrearRangosForm; in 2024 that is 01/01/2024 to 31/12/2024.
    const QString anio = QString::number(Clock::Today().year());
    EditDesdeFecha->SetText(QStringLiteral("01/01/") + anio);
    EditHastaFecha->SetText(QStringLiteral("31/12/") + anio);
    OcultarColumnas();
    AplicarConfiguracionGrid(Name(), DBGrid1);
    GruposAnalisisSeleccionados.clear();
    EditDesdeCliente->setFocus();
}

// Saves the grid layout under the same form name that FormCreate loads it with, then has the form
// freed rather than hidden.
void TFormConsultaVentas::FormClose(TComponent *, TCloseAction &Action)
{
    Consulta->Close();
    ClientDataSet1->Close();
    GuardarConfiguracionGrid(Name(), DBGrid1);
    Action = TCloseAction::caFree;
}

void TFormConsultaVentas::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    // The apply action is handed over as a callback, so a key takes the same path as the button,
    // validation included.
    TeclaConsulta(*this, Key, Shift,
                  {.Aplicar = [this] { pbAplicarClick(this); }, .Rejilla = DBGrid1, .Menu = PopupMenu1});
}

void TFormConsultaVentas::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

void TFormConsultaVentas::FormActivate(TComponent *)
{
    update();
}

// Copies the boxes as text, unconverted. The last two members, the analysis group join and
// condition, start empty and are filled by AplicarRango.
TRangosConsultaVentas TFormConsultaVentas::RangosTecleados() const
{
    // Without a number range every number is in it.
    return {EditDesdeFecha->Text(),
            EditHastaFecha->Text(),
            EditDesdeCliente->Text(),
            EditHastaCliente->Text(),
            EditDesdeNumero ? EditDesdeNumero->Text() : QStringLiteral("0"),
            EditHastaNumero ? EditHastaNumero->Text() : QStringLiteral("999999999"),
            {},
            {}};
}

// Checks the typed ranges first and then every situation group, without stopping at the first
// failure, so one call can show several messages. A group described with no boxes counts as
// unchecked, since none_of is true for an empty range.
bool TFormConsultaVentas::ValidacionRangoOK()
{
    bool valido = RangosConsultaValidos(RangosTecleados(), QString::fromUtf8(descripcion_.Fecha),
                                        QString::fromUtf8(descripcion_.Numero));
    for (const auto &grupo : situaciones_)
        if (std::none_of(grupo.begin(), grupo.end(), [](const auto &c) { return c.second->Checked(); })) {
            MensajeAviso(QStringLiteral("¡Debe seleccionar al menos una Situación!"));
            valido = false;
        }
    return valido;
}

// Reloads everything from the database. The sequence matters: validate, detach the grid, load
// unfiltered, complete the rows, then filter; sorting and totals follow in the scope guard.
void TFormConsultaVentas::AplicarRango()
{
    // Tested before anything is closed, so a rejected range leaves the previous result on screen.
    if (!ValidacionRangoOK())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The grid and footer are detached so they do not follow the copy while it is closed, filled
    // and completed.
    DataSource1->SetDataSet(nullptr);
    DBGrid1->SetEnabled(false);
    ClientDataSet1->Close();
    // The old index goes with the old rows; the checked order is applied again by OrdenacionClick
    // once the new ones are in.
    ClientDataSet1->SetIndexName({});
    Consulta->Close();
    // Whatever happens on the way, the grid comes back and the cursor with it.
    const auto fin = OnScopeExit([this] {
        Consulta->Close();
        DataSource1->SetDataSet(ClientDataSet1);
        DBGrid1->SetEnabled(true);
        if (ClientDataSet1->Active()) {
            OrdenacionClick(this);
            CalcularTotales();
        }
        QApplication::restoreOverrideCursor();
    });
    TRangosConsultaVentas rangos = RangosTecleados();
    // Without the data module the join and condition stay empty and the analysis groups do not
    // restrict the statement.
    if (ModuloDatos)
        ModuloDatos->AsignaCondicionesSQLGA(GruposAnalisisSeleccionados, EnlaceGruposAnalisis(),
                                            rangos.JoinGruposAnalisis, rangos.WhereGruposAnalisis);
    const TSentenciaConsulta sentencia = Sentencia(rangos);
    // The text goes in before the values, because the parameters looked up by name are those of
    // this statement.
    Consulta->SetSQL(sentencia.Texto);
    for (const auto &[nombre, valor] : sentencia.Valores)
        Consulta->Parameters().ParamByName(nombre)->SetValue(valor);
    // On failure the copy is still closed, so the guard gives back an empty grid and skips sorting
    // and totals.
    if (!EjecutarQuery(*Consulta, QStringLiteral("Open")))
        return;
    try {
        // The filter stays off until the rows are complete: CompletarFilas walks only visible
        // rows, and Acepta may depend on the values it writes.
        ClientDataSet1->SetFiltered(false);
        if (!CargarCopiaConsulta(*Consulta, *ClientDataSet1))
            return;
        CompletarFilas();
        ClientDataSet1->SetFiltered(true);
    } catch (const std::exception &E) {
        // Closing the copy discards partly completed rows and also keeps the guard from sorting
        // and totalling them.
        ClientDataSet1->Close();
        MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(E.what()));
        return;
    }
    // Amounts show their two decimals in the rows (108,90); the totals take the company's mask.
    for (TField *f : ClientDataSet1->FieldList())
        if (f->DataType() == TFieldType::ftFloat || f->DataType() == TFieldType::ftBCD)
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        else if (f->DataType() == TFieldType::ftDateTime)
            f->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
}

// The values the statement leaves to the program, written into the copy and kept as loaded.
void TFormConsultaVentas::CompletarFilas()
{
    // With no columns named by the derived class the copy is left untouched and the row walk is
    // saved.
    const QStringList campos = CamposCompletados();
    if (campos.isEmpty() || ClientDataSet1->IsEmpty())
        return;
    // The loaded columns may be read-only, and only those the derived class declares are opened;
    // CompletarFila has to list every column it writes.
    for (const QString &campo : campos)
        ClientDataSet1->FieldByName(campo)->SetReadOnly(false);
    ClientDataSet1->DisableControls();
    // Reenables the controls even when CompletarFila throws, an exception AplicarRango then
    // reports.
    const auto fin = OnScopeExit([this] { ClientDataSet1->EnableControls(); });
    // Each row is put into edit and posted here, so CompletarFila only assigns values and must not
    // move the cursor.
    for (ClientDataSet1->First(); !ClientDataSet1->Eof(); ClientDataSet1->Next()) {
        ClientDataSet1->Edit();
        CompletarFila(*ClientDataSet1);
        ClientDataSet1->Post();
    }
    // Folds the posted edits into the base data; otherwise the client dataset would go on holding
    // every completed row as a pending change.
    ClientDataSet1->MergeChangeLog();
    ClientDataSet1->First();
}

void TFormConsultaVentas::pbAplicarClick(TComponent *)
{
    AplicarRango();
}

void TFormConsultaVentas::pbSalirClick(TComponent *)
{
    Close();
}

void TFormConsultaVentas::pbTotalesClick(TComponent *)
{
    CalcularTotales();
}

// Sorts the open copy by the checked option, with no new query.
void TFormConsultaVentas::OrdenacionClick(TComponent *)
{
    // Returning is enough here: a successful load calls this method again from its guard, this
    // time with the copy open.
    if (!ClientDataSet1->Active()) {
        pbAplicarClick(this);
        return;
    }
    for (const TOpcionConsulta &o : descripcion_.Ordenes)
        if (TRadioButton *r = Opcion(QString::fromLatin1(o.Nombre)); r && r->Checked())
            ordenacion_.OrdenarPorOpcion(*ClientDataSet1, QString::fromLatin1(o.Nombre), QString::fromLatin1(o.Campos));
}

void TFormConsultaVentas::SituacionClick(TComponent *)
{
    ValidacionRangoOK();
    if (!ClientDataSet1->Active()) {
        pbAplicarClick(this);
        return;
    }
    // Switching the filter off and on makes the dataset ask Acepta again for each row, since a
    // change in the boxes is not something it can notice by itself.
    ClientDataSet1->SetFiltered(false);
    ClientDataSet1->SetFiltered(true);
    CalcularTotales();
}

// Sums the described fields over the rows that pass the current filter and writes them in the
// footer. With the totals button up, or no rows, the same code shows zeros, so old sums do not
// linger.
void TFormConsultaVentas::CalcularTotales()
{
    if (!ClientDataSet1->Active())
        return;
    const bool suma = pbTotales->Down() && !ClientDataSet1->IsEmpty();
    // One zero-initialised sum for each total, in the same order as totales_.
    std::vector<Decimal> sumas(totales_.size());
    if (suma) {
        ClientDataSet1->DisableControls();
        for (ClientDataSet1->First(); !ClientDataSet1->Eof(); ClientDataSet1->Next())
            for (size_t i = 0; i < totales_.size(); ++i)
                sumas[i] += Decimal::FromVariant(
                                ClientDataSet1->FieldByName(QString::fromLatin1(totales_[i].first.Campo))->Value())
                                .value_or(Decimal());
        ClientDataSet1->EnableControls();
    }
    for (size_t i = 0; i < totales_.size(); ++i)
        totales_[i].second->SetCaption(
            DisplayFloat(SesionAplicacion.PlantillasNumericas[totales_[i].first.Plantilla], sumas[i]) + u' ');
    // The walk ends past the last row, so the cursor goes back to the first; this happens with the
    // totals off too.
    ClientDataSet1->First();
}

// The key fields follow the clicked one to settle ties: with the key "NumeroAlbaran;Linea" the
// suffix passed is ";NumeroAlbaran;Linea", so documents of equal date keep number and line order.
void TFormConsultaVentas::DBGrid1TitleClick(TColumn *Column)
{
    if (Column && Column->Field() && ClientDataSet1->Active())
        ordenacion_.OrdenarPorTitulo(*ClientDataSet1, Column->Field()->FieldName(),
                                     u';' + QString::fromLatin1(descripcion_.CampoClave));
}

void TFormConsultaVentas::DBGrid1DrawColumnCell(TComponent *, const QRect &Rect, int DataCol, TColumn *Column,
                                                TGridDrawState State)
{
    // An empty or closed copy has no row to ask for colours, and the cell is drawn with the grid's
    // own.
    if (ClientDataSet1->Active() && !ClientDataSet1->IsEmpty()) {
        if (const QColor color = ColorFila(*ClientDataSet1); color.isValid())
            DBGrid1->Canvas().Font().SetColor(ColorMejorado(color));
        // The row background yields to the selection, which would otherwise be painted over; the
        // text colour applies to selected rows as well.
        if (const QColor fondo = FondoFila(*ClientDataSet1); fondo.isValid() && !(State & gdSelected))
            DBGrid1->Canvas().Brush().SetColor(ColorMejorado(fondo));
    }
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

// Serves both boxes of the range: the first value of the record found goes into the one that was
// double-clicked. A cancelled or empty search leaves the text alone.
void TFormConsultaVentas::BuscarDatosDBEdit(TComponent *Sender)
{
    QVariantList valores;
    if (auto *edit = dynamic_cast<TEdit *>(Sender);
        edit && BuscarDatoFiltrado(QString::fromLatin1(descripcion_.TablaTercero), 0, {}, valores) &&
        !valores.isEmpty())
        edit->SetText(valores.first().toString());
}

void TFormConsultaVentas::EditDesdeClienteExit(TComponent *)
{
    // Leaving the from box narrows the range to one: 1250 there makes it 1250 to 1250, replacing
    // whatever the other box held. A wider range therefore needs the upper box typed afterwards.
    // With "0" the upper box is kept.
    if (EditDesdeCliente->Text() != u"0")
        EditHastaCliente->SetText(EditDesdeCliente->Text());
}

// The current selection goes in and the new one replaces it; the rows change only at the next
// AplicarRango.
void TFormConsultaVentas::pbRangoGruposAnalisisClick(TComponent *)
{
    if (ModuloDatos)
        GruposAnalisisSeleccionados = ModuloDatos->SeleccionGruposAnalisis(
            QString::fromLatin1(descripcion_.PerfilGrupos), GruposAnalisisSeleccionados);
}

void TFormConsultaVentas::FiltrarRegistros1Click(TComponent *)
{
    if (fGENEFILT)
        fGENEFILT->FiltrarRegistros(ClientDataSet1);
}

void TFormConsultaVentas::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    // The qualification is needed because this method has the same name and hides the free
    // function. The range is reloaded only when that function returns true.
    if (qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1))
        AplicarRango();
}

// Clears the copy's filter text and reloads; the situation boxes still apply, as they work through
// Acepta and not through this text.
void TFormConsultaVentas::CancelarFiltros1Click(TComponent *)
{
    try {
        ClientDataSet1->SetFilter({});
    } catch (const std::exception &) {
        // A copy that is not open has no filter to take away.
    }
    AplicarRango();
}

// Removes the layout stored under the form's name, the same key FormCreate and FormClose use.
void TFormConsultaVentas::RestaurarConfiguracinOriginalRejilla1Click(TComponent *)
{
    EliminarConfiguracionGrid(Name(), DBGrid1);
}

void TFormConsultaVentas::pbImprimirClick(TComponent *)
{
    ListadoProgramableDataSet(ClientDataSet1, QString::fromUtf8(descripcion_.Listado),
                              QString::fromUtf8(descripcion_.TituloListado));
}

void TFormConsultaVentas::VerDetalleClick(TComponent *)
{
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty())
        return;
    // When no viewer is registered the function object is empty and the menu item does nothing.
    if (const TVisorConsulta &visor = VisorConsulta())
        visor(TituloVentanaDetalle(*ClientDataSet1), SentenciaDetalle(*ClientDataSet1),
              QString::fromUtf8(ColumnasDetalle()), {});
}

void TFormConsultaVentas::pbAccederAClick(TComponent *)
{
    if (ClientDataSet1->Active() && !ClientDataSet1->IsEmpty())
        AccederA(*ClientDataSet1);
}

// Checks permission, then that the form is registered, then opens it and looks for the document,
// so a user without the right learns nothing about the program's availability.
void AccederADocumentoConsulta(const QString &Titulo, const QString &NombreForm, const QString &Opciones,
                               const QString &Campo, const QVariant &Valor)
{
    // Without the data module permission cannot be checked, and that counts as refused.
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, Titulo))
        return;
    const TFormClass clase = ClaseFormRegistrada(NombreForm);
    if (!clase) {
        MensajeAviso(QStringLiteral("¡El programa ") + Titulo + QStringLiteral(" no está disponible en esta versión!"));
        return;
    }
    // LlamarPrograma sets this through its argument; it starts null so that a call that opens
    // nothing can be told apart below.
    TForm *form = nullptr;
    LlamarPrograma(clase, form, NombreForm, Opciones);
    auto *tabla = form ? dynamic_cast<TDataSet *>(form->FindComponent(QStringLiteral("Table1"))) : nullptr;
    // A form without a dataset named Table1, or whose table lacks the value, is closed again, so
    // the user is not left looking at some other document.
    if (form && (!tabla || !tabla->Locate(Campo, Valor)))
        CerrarForm(form);
}

} // namespace qvn
