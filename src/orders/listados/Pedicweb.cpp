/*
 * Shows web orders (baskets) in a grid and lets the user accept, reject, mail, print or open them.
 * The range boxes, the order buttons and the state boxes become a TRangosPedidosWeb and a
 * TSituacionesPedidoWeb, from which AplicarRango reads the baskets and rebuilds the in-memory
 * ClientDataSet1 behind the grid. Decisions, mail and the detail form go by basket number, not
 * through that dataset, so a change shows only after another AplicarRango. A rebuild loses the
 * current row and the selection: whatever is needed from them must be read first and found again
 * by NumeroRegistro.
 */
#include "Pedicweb.h"

#include "Pediipew.h"
#include "Pedilcnw.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionRejillas.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/listados/TeclasConsulta.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <orders/DecisionesPedidoWeb.h>
#include <orders/MDPedidos.h>
#include <orders/TotalesPedidoWeb.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/SentenciasVentas.h>

#include <QApplication>

namespace qvn {

namespace {

// The columns of the list, in the grid's order, and the base-currency
// figures the totals panel adds.
const struct
{
    // Campo is both the dataset's field name and the key looked up in each row of the statement,
    // so the two spellings must agree. Titulo is decoded as UTF-8 and goes into a comma-separated
    // line, so it must hold no comma.
    const char *Campo, *Titulo;
    TFieldType Tipo;
    // Longitud goes to the field definition, with 0 for the number and date types; Ancho is used
    // only for the grid's column.
    int Longitud, Ancho;
} Columnas[] = {
    {"NumeroRegistro", "N.Pedido (Cesta)", TFieldType::ftInteger, 0, 110},
    {"Fecha", "Fecha", TFieldType::ftDateTime, 0, 75},
    {"Hora", "Hora", TFieldType::ftDateTime, 0, 60},
    {"CodigoCliente", "Cliente", TFieldType::ftInteger, 0, 55},
    {"Nombre", "Nombre", TFieldType::ftString, 40, 180},
    {"BaseImponible", "B.Imponible", TFieldType::ftFloat, 0, 90},
    {"TotalPedido", "Total Pedido", TFieldType::ftFloat, 0, 90},
    {"AbreviaturaMoneda", "Mon", TFieldType::ftString, 5, 35},
    {"PesoNeto", "P.Neto", TFieldType::ftFloat, 0, 60},
    {"EstadoGlobal", "Estado", TFieldType::ftString, 20, 95},
    {"Origen", "Origen", TFieldType::ftString, 10, 75},
    {"CodigoAgente", "Agente", TFieldType::ftInteger, 0, 55},
    {"CodigoResponsableCuenta", "Responsable", TFieldType::ftInteger, 0, 85},
    {"ServirCompleto", "Servir Completo", TFieldType::ftString, 2, 100},
    {"SuPedido", "Su Pedido", TFieldType::ftString, 30, 100},
    {"Observaciones", "Observaciones", TFieldType::ftMemo, 10, 120},
    {"Poblacion", "Población", TFieldType::ftString, 40, 110},
    {"Provincia", "Provincia", TFieldType::ftString, 40, 90},
};
// These two fields are outside Columnas, so the grid gets no column for them. They are stored for
// every listed basket, whatever currency its visible figures are in, and CalculaTotalesConsulta
// adds them up.
const QString BaseMonedaBase = QStringLiteral("BaseImponibleMonedaBase");
const QString TotalMonedaBase = QStringLiteral("TotalPedidoMonedaBase");

// Gives one "title,field,width" line for each column, for example "Fecha,Fecha,75". The
// constructor and the restore command both build the grid from this text, so a column added to
// Columnas appears in both.
QString ColumnasRejilla()
{
    QStringList lineas;
    for (const auto &c : Columnas)
        lineas << QString::fromUtf8(c.Titulo) + u',' + QLatin1String(c.Campo) + u',' + QString::number(c.Ancho);
    return lineas.join(u'\n');
}

} // namespace

// Ties handler names to methods so that they can be found by text. The names are plain strings:
// renaming a method does not change them, and both must be kept in step by hand. The table is
// built once, on the first call.
const TMetaClass &TfPEDICWEB::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPEDICWEB"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("pbAplicarClick"), &TfPEDICWEB::pbAplicarClick)
            .Method(QStringLiteral("pbAceptar_PedidoClick"), &TfPEDICWEB::pbAceptar_PedidoClick)
            .Method(QStringLiteral("pbRechazar_PedidoClick"), &TfPEDICWEB::pbRechazar_PedidoClick)
            .Method(QStringLiteral("pbMailing_EnvioAvisoEmailClick"), &TfPEDICWEB::pbMailing_EnvioAvisoEmailClick)
            .Method(QStringLiteral("pbImprimir2_PedidoWebClick"), &TfPEDICWEB::pbImprimir2_PedidoWebClick)
            .Method(QStringLiteral("pbAccederA_IntroduccionPedidoClick"),
                    &TfPEDICWEB::pbAccederA_IntroduccionPedidoClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfPEDICWEB::BuscarDatosDBEdit)
            // F12 reaches the filter through its item's handler.
            .Method(QStringLiteral("FiltrarRegistros1Click"), &TfPEDICWEB::FiltrarRegistros1Click);
    return meta;
}

// Builds the whole form in code. The order matters where one piece uses another: the field
// definitions and the data source come before the grid, and the grid before its columns and its
// menu.
TfPEDICWEB::TfPEDICWEB(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPEDICWEB"))
{
    SetCaption(QStringLiteral("Gestión de Pedidos Web (Cestas)"));
    SetClientSize(900, 560);
    // With key preview on, the form's own key handlers see a key before the focused control does,
    // which lets the query keys work from any box.
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);

    auto *rango = Add<TPanel>(this, QStringLiteral("PanelRango"), TAlign::alTop, [](TPanel &p) { p.SetHeight(112); });
    const auto etiqueta = [this, rango](const QString &Nombre, const QString &Texto, TBounds Limites) {
        Add<TLabel>(rango, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
    };
    // Adds one captioned row with a From and a To box and stores both in the members passed by
    // reference. Each box is 84 wide: From covers 140 to 224 and To starts at 228, which leaves a
    // gap of 4.
    const auto par = [&, this](const char *Nombre, const char *Titulo, int y, const char *Desde, const char *Hasta,
                               TEdit *&EditDesde, TEdit *&EditHasta) {
        etiqueta(QStringLiteral("Label") + QLatin1String(Nombre), QString::fromUtf8(Titulo), {8, y + 2, 130, 16});
        const auto edit = [&](const QString &NombreEdit, int x, const char *Texto) {
            return Add<TEdit>(rango, NombreEdit, TBounds{x, y, 84, 21},
                              [&](TEdit &e) { e.SetText(QLatin1String(Texto)); });
        };
        EditDesde = edit(QStringLiteral("EditDesde") + QLatin1String(Nombre), 140, Desde);
        EditHasta = edit(QStringLiteral("EditHasta") + QLatin1String(Nombre), 228, Hasta);
    };
    // The date boxes start empty here because FormCreate fills them with the current year. The
    // others start on a wide range, such as 0 to 999999999.
    par("FPedido", "Fecha Pedido", 4, "", "", EditDesdeFPedido, EditHastaFPedido);
    par("Cliente", "Cliente", 26, "0", "999999999", EditDesdeCliente, EditHastaCliente);
    par("Registro", "N. Registro (Cesta)", 48, "0", "999999999", EditDesdeRegistro, EditHastaRegistro);
    par("Agente", "Agente", 70, "0", "9999", EditDesdeAgente, EditHastaAgente);
    par("ResponsableCuenta", "Responsable de Cuenta", 88, "0", "9999", EditDesdeResponsableCuenta,
        EditHastaResponsableCuenta);
    // Only these three From boxes copy themselves to their To box and offer a search. Both
    // handlers treat a box that is neither customer nor agent as the account manager's, so another
    // box added here needs its own branch in each of them.
    for (TEdit *e : {EditDesdeCliente, EditDesdeAgente, EditDesdeResponsableCuenta}) {
        e->SetOnExit([this](TComponent *Sender) { EditDesdeClienteExit(Sender); });
        e->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
    }

    auto *orden = Add<TGroupBox>(rango, QStringLiteral("Ordenacion"), TBounds{318, 2, 130, 106},
                                 [](TGroupBox &g) { g.SetCaption(QStringLiteral("Ordenación")); });
    // A click on an order button rereads the list at once, since the order is part of the
    // statement and not a sort of the rows already loaded.
    const auto radio = [this, orden](const char *Nombre, const char *Texto, int y) {
        return Add<TRadioButton>(orden, QLatin1String(Nombre), TBounds{8, y, 118, 17}, [&](TRadioButton &r) {
            r.SetCaption(QString::fromUtf8(Texto));
            r.SetOnClick([this](TComponent *) { AplicarRango(); });
        });
    };
    PorFecha = radio("PorFecha", "Fecha", 16);
    PorCliente = radio("PorCliente", "Cliente", 34);
    PorNumeroRegistro = radio("PorNumeroRegistro", "N. Registro", 52);
    PorAgente = radio("PorAgente", "Agente", 70);
    PorResponsableCuenta = radio("PorResponsableCuenta", "Responsable", 88);
    PorFecha->SetChecked(true);

    const auto grupo = [this, rango](const char *Nombre, const char *Titulo, TBounds Limites) {
        return Add<TGroupBox>(rango, QLatin1String(Nombre), Limites,
                              [&](TGroupBox &g) { g.SetCaption(QString::fromUtf8(Titulo)); });
    };
    auto *pendiente = grupo("GrupoPendiente", "Pendiente", {454, 2, 130, 106});
    auto *gestionado = grupo("GrupoGestionado", "Gestionado", {590, 2, 120, 60});
    const auto casilla = [this](TGroupBox *Grupo, const char *Nombre, const char *Texto, int y, bool Marcada) {
        return Add<TCheckBox>(Grupo, QLatin1String(Nombre), TBounds{8, y, 112, 17}, [&](TCheckBox &c) {
            c.SetCaption(QString::fromUtf8(Texto));
            // The tick is set before the click handler is attached, so the starting value cannot
            // run AplicarRango while the dataset and the grid do not exist yet.
            c.SetChecked(Marcada);
            c.SetOnClick([this](TComponent *) { AplicarRango(); });
        });
    };
    // The five pending states start ticked and the two decided ones unticked, so the first list
    // holds only baskets still waiting for a decision.
    NoValidados = casilla(pendiente, "NoValidados", "No Validado", 16, true);
    Validados = casilla(pendiente, "Validados", "Validado", 34, true);
    PendientePago = casilla(pendiente, "PendientePago", "Pendiente Pago", 52, true);
    Pagado = casilla(pendiente, "Pagado", "Pagado", 70, true);
    ErrorPago = casilla(pendiente, "ErrorPago", "Error Pago", 88, true);
    Rechazados = casilla(gestionado, "Rechazados", "Rechazado", 16, false);
    Aceptados = casilla(gestionado, "Aceptados", "Aceptado", 34, false);
    ValoracionEnMonedaBase = Add<TCheckBox>(rango, QStringLiteral("ValoracionEnMonedaBase"), TBounds{592, 68, 200, 17},
                                            [this](TCheckBox &c) {
                                                c.SetCaption(QStringLiteral("Valoración en Moneda Base"));
                                                c.SetChecked(true);
                                                c.SetOnClick([this](TComponent *) { AplicarRango(); });
                                            });
    pbAplicar = Add<TButton>(rango, QStringLiteral("pbAplicar"), TBounds{718, 10, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("Aplicar"));
        b.SetOnClick([this](TComponent *Sender) { pbAplicarClick(Sender); });
    });

    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    auto *control =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    // The button is checkable and stays down; its Down state is the only switch that
    // CalculaTotalesConsulta looks at to decide whether to add up.
    pbTotales = Add<TSpeedButton>(control, QStringLiteral("pbTotales"), {4, 4, 60, 25}, [this](TSpeedButton &b) {
        b.SetCaption(QStringLiteral("Totales"));
        b.setCheckable(true);
        b.SetOnClick([this](TComponent *Sender) { pbTotalesClick(Sender); });
    });
    // Left edge of the next button. It starts at 68, just past the totals button (4 + 60 + 4), and
    // grows by each width plus 4: the first button is 150 wide, so the second starts at 222, and
    // the last one starts at 687.
    int x = 68;
    const auto boton = [this, control, &x](const char *Nombre, const char *Texto, int Ancho,
                                           void (TfPEDICWEB::*Manejador)(TComponent *)) {
        auto *b = Add<TButton>(control, QLatin1String(Nombre), TBounds{x, 4, Ancho, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            // The method pointer is captured by value because this handler lives on after the
            // constructor's locals are gone; the enclosing lambdas run at once and may use
            // references.
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
        x += Ancho + 4;
        return b;
    };
    pbAceptar_Pedido = boton("pbAceptar_Pedido", "Aceptar Pedidos (Cestas)", 150, &TfPEDICWEB::pbAceptar_PedidoClick);
    pbRechazar_Pedido =
        boton("pbRechazar_Pedido", "Rechazar Pedidos (Cestas)", 155, &TfPEDICWEB::pbRechazar_PedidoClick);
    pbAccederA_IntroduccionPedido =
        boton("pbAccederA_IntroduccionPedido", "&Detalle", 65, &TfPEDICWEB::pbAccederA_IntroduccionPedidoClick);
    pbImprimir2_PedidoWeb =
        boton("pbImprimir2_PedidoWeb", "&Confirmación", 90, &TfPEDICWEB::pbImprimir2_PedidoWebClick);
    pbMailing_EnvioAvisoEmail =
        boton("pbMailing_EnvioAvisoEmail", "&E-Mail", 65, &TfPEDICWEB::pbMailing_EnvioAvisoEmailClick);
    pbImprimir = boton("pbImprimir", "&Imprimir", 70, &TfPEDICWEB::pbImprimirClick);
    pbSalir = boton("pbSalir", "&Salir", 60, &TfPEDICWEB::pbSalirClick);
    // The totals keep a row of their own above the buttons, at its right edge,
    // so that neither covers the other however narrow the form.
    auto *totales =
        Add<TPanel>(this, QStringLiteral("PanelTotales"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(25); });
    const auto total = [this, totales](const char *Nombre) {
        auto *l = Add<TLabel>(totales, QLatin1String(Nombre), TAlign::alRight, [](TLabel &l) {
            l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        });
        l->setMinimumWidth(110);
        return l;
    };
    EditTotalTotalPedido = total("EditTotalTotalPedido");
    EditTotalBaseImponible = total("EditTotalBaseImponible");

    // Only the field definitions are made here. The dataset stays closed until AplicarRango calls
    // CreateDataSet, which is why the other methods test Active() before touching rows.
    ClientDataSet1 = Add<TClientDataSet>(QStringLiteral("ClientDataSet1"));
    for (const auto &c : Columnas)
        ClientDataSet1->AddFieldDef(QLatin1String(c.Campo), c.Tipo, c.Longitud);
    ClientDataSet1->AddFieldDef(BaseMonedaBase, TFieldType::ftFloat);
    ClientDataSet1->AddFieldDef(TotalMonedaBase, TFieldType::ftFloat);
    DataSource1 =
        Add<TQVNDataSource>(QStringLiteral("DataSource1"), [this](TQVNDataSource &d) { d.SetDataSet(ClientDataSet1); });
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [this](TQVNDBGrid &g) {
        // Row selection together with multiple selection lets the user mark several whole baskets,
        // which is what the accept and reject buttons work on.
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection | dgMultiSelect);
        g.SetReadOnly(true);
        g.SetDataSource(DataSource1);
    });
    AgregarColumnasDBGrid(ColumnasRejilla(), DBGrid1);
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    DBGrid1->SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    const auto item = [this](const QString &Nombre, const QString &Texto, const TNotifyEvent &Click) {
        return AgregarItemMenu(*this, *PopupMenu1, Nombre, Texto, Click);
    };
    item(QStringLiteral("FiltrarRegistros1"), QStringLiteral("&Filtrar Registros..."),
         [this](TComponent *Sender) { FiltrarRegistros1Click(Sender); });
    AgregarItemsFiltroValor(*this, *PopupMenu1, [this](TComponent *Sender) { FiltrarRegistrosporValorClick(Sender); },
                            {.Atajos = true});
    item(QStringLiteral("CancelarFiltros1"), QStringLiteral("Cancelar Filtros"),
         [this](TComponent *Sender) { CancelarFiltros1Click(Sender); });
    item(QStringLiteral("N1"), QStringLiteral("-"), {});
    item(QStringLiteral("RestaurarConfiguracinOriginalRejilla1"),
         QStringLiteral("&Restaurar Configuración Original Rejilla"),
         [this](TComponent *Sender) { RestaurarConfiguracinOriginalRejilla1Click(Sender); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnActivate([this](TComponent *) { update(); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

// Sets the starting dates in day/month/year form, from 01/01 to 31/12 of the current year, and
// lays the user's saved column layout over the columns the constructor made. It does not call
// AplicarRango.
void TfPEDICWEB::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // As wide and high as the main window's work area, whatever it measures.
    SetFormDimensionStd(this, QStringLiteral("Fit"));
    const QString anio = QString::number(Clock::Today().year());
    EditDesdeFPedido->SetText(QStringLiteral("01/01/") + anio);
    EditHastaFPedido->SetText(QStringLiteral("31/12/") + anio);
    // The layout is stored under the form's name. FormClose saves it and the restore command
    // deletes it with the same key, so the three must stay alike.
    AplicarConfiguracionGrid(Name(), DBGrid1);
    SetActiveControl(EditDesdeCliente);
}

// Saves the column layout while the grid still exists; caFree then has the form destroyed instead
// of merely hidden.
void TfPEDICWEB::FormClose(TComponent *, TCloseAction &Action)
{
    ClientDataSet1->Close();
    GuardarConfiguracionGrid(Name(), DBGrid1);
    Action = TCloseAction::caFree;
}

void TfPEDICWEB::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    TeclaConsulta(*this, Key, Shift, {.Aplicar = [this] { pbAplicarClick(this); }});
}

void TfPEDICWEB::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

// The chain of && stops at the first box that fails, so the later boxes are not looked at. The
// check of the states is separate and runs whatever the chain gave; the result is true only when
// both parts pass.
bool TfPEDICWEB::ValidacionDatosOK()
{
    const bool rangos =
        EsFechaValida(EditDesdeFPedido->Text(), QStringLiteral("Desde Fecha Pedido")) &&
        EsFechaValida(EditHastaFPedido->Text(), QStringLiteral("Hasta Fecha Pedido")) &&
        EsEnteroValido(EditDesdeCliente->Text(), QStringLiteral("Desde Cliente")) &&
        EsEnteroValido(EditHastaCliente->Text(), QStringLiteral("Hasta Cliente")) &&
        EsEnteroValido(EditDesdeAgente->Text(), QStringLiteral("Desde Agente")) &&
        EsEnteroValido(EditHastaAgente->Text(), QStringLiteral("Hasta Agente")) &&
        EsEnteroValido(EditDesdeResponsableCuenta->Text(), QStringLiteral("Desde Responsable de Cuenta")) &&
        EsEnteroValido(EditHastaResponsableCuenta->Text(), QStringLiteral("Hasta Responsable de Cuenta")) &&
        EsEnteroValido(EditDesdeRegistro->Text(), QStringLiteral("Desde N. Registro (Cesta)")) &&
        EsEnteroValido(EditHastaRegistro->Text(), QStringLiteral("Hasta N. Registro (Cesta)"));
    if (!Situaciones().Alguna()) {
        MensajeAviso(QStringLiteral("¡Debe seleccionar al menos una Situación!"));
        return false;
    }
    return rangos;
}

// Copies the boxes into a value that AplicarRango uses twice, once to build the statement and once
// to test each basket's final state, so both work from the same choice.
TSituacionesPedidoWeb TfPEDICWEB::Situaciones() const
{
    TSituacionesPedidoWeb s;
    s.NoValidados = NoValidados->Checked();
    s.Validados = Validados->Checked();
    s.PendientePago = PendientePago->Checked();
    s.Pagado = Pagado->Checked();
    s.ErrorPago = ErrorPago->Checked();
    s.Rechazados = Rechazados->Checked();
    s.Aceptados = Aceptados->Checked();
    return s;
}

// Hands over the texts as typed, without checking or converting them; AplicarRango calls
// ValidacionDatosOK first for that reason.
TRangosPedidosWeb TfPEDICWEB::Rangos() const
{
    TRangosPedidosWeb r;
    r.DesdeFecha = EditDesdeFPedido->Text();
    r.HastaFecha = EditHastaFPedido->Text();
    r.DesdeCliente = EditDesdeCliente->Text();
    r.HastaCliente = EditHastaCliente->Text();
    r.DesdeRegistro = EditDesdeRegistro->Text();
    r.HastaRegistro = EditHastaRegistro->Text();
    r.DesdeAgente = EditDesdeAgente->Text();
    r.HastaAgente = EditHastaAgente->Text();
    r.DesdeResponsable = EditDesdeResponsableCuenta->Text();
    r.HastaResponsable = EditHastaResponsableCuenta->Text();
    // PorNumeroRegistro is not tested: its order, "Registro", is what remains when none of the
    // other four buttons is checked.
    r.Orden = PorFecha->Checked()               ? QStringLiteral("Fecha")
              : PorCliente->Checked()           ? QStringLiteral("Cliente")
              : PorAgente->Checked()            ? QStringLiteral("Agente")
              : PorResponsableCuenta->Checked() ? QStringLiteral("Responsable")
                                                : QStringLiteral("Registro");
    return r;
}

// Rebuilds the list from scratch. Boxes that fail the check leave the old list in place, but once
// past that point the old rows are gone: a failed read or a refused confirmation leaves the
// dataset closed. Callers must therefore test Active() again before they look for a row.
void TfPEDICWEB::AplicarRango()
{
    if (!ValidacionDatosOK())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The grid is detached while its dataset is closed and filled, so it does not follow
    // half-built rows. The scope guard below attaches it again and restores the cursor on every
    // way out, early returns and exceptions included.
    DBGrid1->SetDataSource(nullptr);
    ClientDataSet1->Close();
    const auto fin = OnScopeExit([this] {
        DBGrid1->SetDataSource(DataSource1);
        QApplication::restoreOverrideCursor();
    });
    const TRangosPedidosWeb rangos = Rangos();
    const TSituacionesPedidoWeb situaciones = Situaciones();
    QList<QVariantMap> cestas;
    try {
        cestas = bd::Filas(SentenciaPedidosWeb(rangos, situaciones));
    } catch (const std::exception &E) {
        MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(E.what()));
        return;
    }
    // Exactly 1000 baskets pass without a question, 1001 ask. The count is what the statement
    // returned, before the state test in the loop, so the list may end up shorter than the number
    // asked about. Any answer other than "SI" stops here.
    if (cestas.size() > 1000) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("¡El número de registros es demasiado grande!. Debería ajustar la "
                                           "selección a un rango menor. ¿Desea continuar en cualquier caso?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI")
            return;
    }
    // The snapshot: each basket kept by its global state (its latest event
    // came with it), with its totals from the lines of all of them read once.
    ClientDataSet1->CreateDataSet();
    const bool enMonedaBase = ValoracionEnMonedaBase->Checked();
    TLectorTotalesPedidoWeb lector(CondicionRangosPedidosWeb(rangos));
    // Abbreviations already looked up, by currency code: a hundred baskets in the same currency
    // cost one call to ModuloDatos. It stays empty when the list is valued in the base currency.
    QHash<int, QString> abreviaturas;
    ClientDataSet1->DisableControls();
    // Scope guards run in reverse order, so the dataset's controls are enabled again before the
    // earlier guard gives the grid its data source back.
    const auto controles = OnScopeExit([this] { ClientDataSet1->EnableControls(); });
    for (const QVariantMap &cesta : std::as_const(cestas)) {
        // The state shown is worked out from the basket's Estado and Gestionado values together,
        // so it is tested against the ticked boxes here, row by row. Hidden baskets are skipped
        // before any totals are computed for them.
        const QString estado = EstadoGlobalSegunEvento(cesta.value(QStringLiteral("Estado")).toString(),
                                                       cesta.value(QStringLiteral("Gestionado")).toString());
        if (!PedidoWebVisible(estado, situaciones))
            continue;
        const TTotalesPedido totales = lector.Totales(cesta, enMonedaBase);
        // The panel's base-currency figures are the row's when it shows them.
        const TTotalesPedido totalesBase = enMonedaBase ? totales : lector.Totales(cesta, true);
        ClientDataSet1->Append();
        // Copies the columns the statement returned and passes over those it did not. It must run
        // before the assignments below, which set the state and the currency and replace any
        // BaseImponible or TotalPedido that came with the row.
        for (const auto &c : Columnas)
            if (const auto valor = cesta.constFind(QLatin1String(c.Campo)); valor != cesta.cend())
                ClientDataSet1->FieldByName(QLatin1String(c.Campo))->SetValue(*valor);
        const auto poner = [this](const QString &Campo, const QVariant &Valor) {
            ClientDataSet1->FieldByName(Campo)->SetValue(Valor);
        };
        poner(QStringLiteral("BaseImponible"), totales.BaseImponible.ToVariant());
        poner(QStringLiteral("TotalPedido"), totales.TotalPedido.ToVariant());
        // Stored even when the list shows each basket in its own currency. A basket shown as 100
        // that is worth 90 in the base currency keeps 100 in TotalPedido and 90 here, and the
        // totals panel adds the 90.
        poner(BaseMonedaBase, totalesBase.BaseImponible.ToVariant());
        poner(TotalMonedaBase, totalesBase.TotalPedido.ToVariant());
        poner(QStringLiteral("EstadoGlobal"), estado);
        const int moneda = cesta.value(QStringLiteral("CodigoMoneda")).toInt();
        // Needed only when baskets are shown in their own currency. In base currency, or without
        // ModuloDatos, the base abbreviation is used for the row instead.
        if (!enMonedaBase && ModuloDatos && !abreviaturas.contains(moneda))
            abreviaturas.insert(moneda, ModuloDatos->AbreviaturaMoneda(moneda));
        poner(QStringLiteral("AbreviaturaMoneda"),
              enMonedaBase || !ModuloDatos ? SesionAplicacion.AbreviaturaMonedaBase : abreviaturas.value(moneda));
        ClientDataSet1->Post();
    }
    for (const char *campo : {"BaseImponible", "TotalPedido", "PesoNeto"})
        ClientDataSet1->FieldByName(QLatin1String(campo))->SetDisplayFormat(QStringLiteral("#,###.##"));
    // Hora is a date-time field like Fecha, so the mask is what leaves only the time on view.
    ClientDataSet1->FieldByName(QStringLiteral("Hora"))->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
    CalculaTotalesConsulta();
}

// Adds up the rows the dataset lets through, so an active filter narrows the totals too and they
// must be recomputed when it changes. With the button up nothing is added and the labels show the
// untouched sums. Since it ends on the first row, a caller that wants another one must locate it
// afterwards.
void TfPEDICWEB::CalculaTotalesConsulta()
{
    // Figures of different currencies are added in the base currency.
    Decimal base, total;
    if (pbTotales->Down() && ClientDataSet1->Active()) {
        ClientDataSet1->DisableControls();
        for (ClientDataSet1->First(); !ClientDataSet1->Eof(); ClientDataSet1->Next()) {
            base += ClientDataSet1->FieldByName(BaseMonedaBase)->AsBCD();
            total += ClientDataSet1->FieldByName(TotalMonedaBase)->AsBCD();
        }
        ClientDataSet1->EnableControls();
    }
    // The list is left on its first row.
    if (ClientDataSet1->Active())
        ClientDataSet1->First();
    // The fourth numeric template is preferred; when it is empty the general one takes its place.
    const QString mascara = SesionAplicacion.PlantillasNumericas[3].isEmpty() ? SesionAplicacion.PlantillaNumerica
                                                                              : SesionAplicacion.PlantillasNumericas[3];
    // The space at the end keeps the right-aligned figure off the label's sunken frame.
    EditTotalBaseImponible->SetCaption(DisplayFloat(mascara, base) + u' ');
    EditTotalTotalPedido->SetCaption(DisplayFloat(mascara, total) + u' ');
}

void TfPEDICWEB::pbAplicarClick(TComponent *)
{
    AplicarRango();
}

// Down() already holds the new state when the click arrives. Pressing and releasing both go
// through AplicarRango, so the baskets are read again, and the totals are filled or cleared at its
// end.
void TfPEDICWEB::pbTotalesClick(TComponent *)
{
    // On an empty list there is nothing to add up: it says so, as the other buttons do.
    if (pbTotales->Down() && (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty())) {
        // Lifts the button again, so a refused press does not leave it down with nothing added up.
        pbTotales->SetDown(false);
        MensajeAviso(QStringLiteral("¡No hay pedidos seleccionados!"));
        return;
    }
    AplicarRango();
}

// Copies From to To when the focus leaves the box: typing 120 as customer gives the range 120 to
// 120. A From of "0" leaves To alone. The copy happens on every exit, so a wider To has to be
// typed after the last visit to From.
void TfPEDICWEB::EditDesdeClienteExit(TComponent *Sender)
{
    auto *desde = dynamic_cast<TEdit *>(Sender);
    if (!desde || desde->Text() == u"0")
        return;
    TEdit *hasta = desde == EditDesdeCliente  ? EditHastaCliente
                   : desde == EditDesdeAgente ? EditHastaAgente
                                              : EditHastaResponsableCuenta;
    hasta->SetText(desde->Text());
}

// An empty answer from the search leaves the box as it was. The chosen code goes only into the
// From box; the To box follows through EditDesdeClienteExit when the focus moves on.
void TfPEDICWEB::BuscarDatosDBEdit(TComponent *Sender)
{
    // Each box searches its own master.
    auto *edit = dynamic_cast<TEdit *>(Sender);
    if (!edit)
        return;
    const QString tabla = edit == EditDesdeCliente  ? QStringLiteral("CLIENTE")
                          : edit == EditDesdeAgente ? QStringLiteral("AGENTE")
                                                    : QStringLiteral("RESPCTA");
    // The search answers the chosen row's key values, the code first.
    const QString codigo = BuscarDato(tabla, 0, {}).toList().value(0).toString();
    if (!codigo.isEmpty())
        edit->SetText(codigo);
}

// The colour comes from the row's state and not from the column, so the whole line is tinted. The
// font must be set before the default drawing, which writes the text with it; a state without a
// valid colour leaves the font alone.
void TfPEDICWEB::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State)
{
    const QColor color =
        ColorEstadoPedidoWeb(ClientDataSet1->FieldByName(QStringLiteral("EstadoGlobal"))->AsString(), true);
    if (color.isValid())
        DBGrid1->Canvas().Font().SetColor(ColorMejorado(color));
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

// Returns 0 when the list is closed or empty, and callers take 0 as "no basket". It is silent;
// CestaElegida is the variant that tells the user.
int TfPEDICWEB::CestaActual() const
{
    return ClientDataSet1->Active() && !ClientDataSet1->IsEmpty()
               ? ClientDataSet1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger()
               : 0;
}

int TfPEDICWEB::CestaElegida() const
{
    const int numero = CestaActual();
    if (numero == 0)
        MensajeAviso(QStringLiteral("¡No hay pedidos seleccionados!"));
    return numero;
}

// Opens the current basket in the detail form and, once that closes, rereads the list, since the
// basket may have changed there. If it no longer fits the ranges or states, the search finds
// nothing and the list stays on its first row.
void TfPEDICWEB::AccederADetalle()
{
    const int numero = CestaElegida();
    if (numero == 0 || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, ProgramaModificacionPedidosWeb))
        return;
    auto *detalle = TForm::Create<TfPEDIIPEW>(nullptr);
    // The key is set before ShowModal so that the detail form already has its basket number when
    // it is shown.
    detalle->ClaveTabla = numero;
    detalle->ShowModal();
    // The selected column is read before AplicarRango detaches the grid and is put back once the
    // rows are there again.
    const int columna = DBGrid1->SelectedIndex();
    AplicarRango();
    if (ClientDataSet1->Active())
        ClientDataSet1->Locate(QStringLiteral("NumeroRegistro"), numero);
    DBGrid1->SetSelectedIndex(columna);
}

void TfPEDICWEB::DBGrid1DblClick(TComponent *)
{
    AccederADetalle();
}

void TfPEDICWEB::pbAccederA_IntroduccionPedidoClick(TComponent *)
{
    AccederADetalle();
}

// Accepts or rejects the selected baskets one by one. The selection must not be empty, because the
// first entry is read without a test; both callers check that beforehand.
void TfPEDICWEB::DecidirSeleccionados(bool Aceptar)
{
    // Read before moving: a move changes the grid's selection.
    const QList<int> filas = DBGrid1->SelectedRows();
    int anterior = 0;
    // Grid rows count from 0 and record numbers from 1, so the same number points one row higher.
    // With rows 4 and 6 selected, record 4 is the row just above the selection, while the baskets
    // to decide are records 5 and 7. When row 0 is selected first there is no row above, and
    // anterior stays 0.
    if (filas.first() > 0) {
        ClientDataSet1->SetRecNo(filas.first());
        anterior = CestaActual();
    }
    // Basket numbers are gathered before anything is decided, because they still identify the
    // baskets when the rows have moved or the list has been rebuilt.
    QList<int> cestas;
    for (int fila : filas) {
        ClientDataSet1->SetRecNo(fila + 1);
        cestas << CestaActual();
    }
    int serie = 0;
    // The series is asked for once and serves all the selected baskets. Backing out here leaves
    // every basket undecided; a rejection needs no series.
    if (Aceptar && !PedirSeriePedidoWeb(serie))
        return;
    // The state is asked of MDPedidos again for each basket instead of being taken from the list,
    // which may be old by now. Accepting also requires that no customer order came from the basket
    // yet, so the same basket does not produce two. Without MDPedidos every basket is skipped.
    for (int cesta : std::as_const(cestas)) {
        // Undecided baskets only; those decided since the list was read are skipped silently.
        if (!MDPedidos || !PedidoWebDecidible(MDPedidos->EstadoGlobalPedidoWeb(cesta)) ||
            (Aceptar && MDPedidos->ExistePedidoClienteDelPedidoWeb(cesta)))
            continue;
        if (Aceptar)
            AceptarPedidoWeb(serie, cesta);
        else
            RechazarPedidoWeb(cesta);
    }
    // The list comes back on the basket before the first selected one.
    AplicarRango();
    // A decided basket drops out of the list when its state is unticked, so the search goes for
    // its undisturbed neighbour. With anterior at 0 the list stays on the first row.
    if (anterior && ClientDataSet1->Active())
        ClientDataSet1->Locate(QStringLiteral("NumeroRegistro"), anterior);
}

// Permission comes first, then the selection, then the question, so the user confirms only what
// can go ahead. Anything but "SI" leaves the baskets as they are.
void TfPEDICWEB::pbAceptar_PedidoClick(TComponent *)
{
    if (!DecisionPedidoWebAutorizada(ProgramaGestionPedidosWeb))
        return;
    if (!ClientDataSet1->Active() || DBGrid1->SelectedRows().isEmpty()) {
        MensajeAviso(QStringLiteral("¡No hay pedidos seleccionados!"));
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de Aceptar los Pedidos Web (Cestas) seleccionados?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == u"SI")
        DecidirSeleccionados(true);
}

void TfPEDICWEB::pbRechazar_PedidoClick(TComponent *)
{
    if (!DecisionPedidoWebAutorizada(ProgramaGestionPedidosWeb))
        return;
    if (!ClientDataSet1->Active() || DBGrid1->SelectedRows().isEmpty()) {
        MensajeAviso(QStringLiteral("¡No hay pedidos seleccionados!"));
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de Rechazar los Pedidos Web (Cestas) seleccionados?"),
                        QStringLiteral("NO"), respuesta);
    // The selection is tested again after the question because DecidirSeleccionados reads its
    // first row straight away.
    if (respuesta == u"SI" && ClientDataSet1->Active() && !DBGrid1->SelectedRows().isEmpty())
        DecidirSeleccionados(false);
}

void TfPEDICWEB::pbMailing_EnvioAvisoEmailClick(TComponent *)
{
    const int numero = CestaElegida();
    if (numero == 0)
        return;
    // Read afresh, not from the grid, so a basket decided after the list was loaded can be mailed.
    // Without MDPedidos the state is empty and the test below ends the method, which is why the
    // last call can use MDPedidos with no check of its own.
    const QString estado = MDPedidos && numero ? MDPedidos->EstadoGlobalPedidoWeb(numero) : QString();
    if (estado != u"Aceptado" && estado != u"Rechazado") {
        MensajeAviso(QStringLiteral("El pedido debe estar Aceptado o Rechazado para enviar email de confirmación"));
        return;
    }
    MDPedidos->EnviarContestacionPedidoWebPorEMail(numero, estado);
}

void TfPEDICWEB::pbImprimir2_PedidoWebClick(TComponent *)
{
    const int numero = CestaElegida();
    if (numero == 0)
        return;
    // The listing takes its ranges from these globals and not from arguments, so they must be
    // written before it is opened. From and To hold the same basket, while the customer and date
    // ranges are left wide so that only the number narrows the result.
    NumeroPedidoWebConfirmacionDesde = NumeroPedidoWebConfirmacionHasta = numero;
    ClientePedidoWebConfirmacionDesde = 0;
    ClientePedidoWebConfirmacionHasta = 999999999;
    FechaPedidoWebConfirmacionDesde = QDate(1900, 1, 1);
    FechaPedidoWebConfirmacionHasta = QDate(9990, 12, 31);
    ImpresionDirectaListado = false;
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(
                            SesionAplicacion.CodigoUsuario, QStringLiteral("Listado de Confirmación de Pedidos Web")))
        return;
    TForm *listado = nullptr;
    // The listing's form is found by its registered name; if no class is registered under it,
    // nothing opens.
    if (const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fPEDILCNW")))
        LlamarPrograma(clase, listado, QStringLiteral("fPEDILCNW"), {});
}

void TfPEDICWEB::pbImprimirClick(TComponent *)
{
    // Prints from the dataset already loaded, so the listing uses the figures on screen and does
    // not read the baskets again.
    ListadoProgramableDataSet(ClientDataSet1, QStringLiteral("Listado de Pedidos (Cestas)"), {});
}

void TfPEDICWEB::FiltrarRegistros1Click(TComponent *)
{
    if (fGENEFILT)
        fGENEFILT->FiltrarRegistros(ClientDataSet1);
}

void TfPEDICWEB::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    // The qvn:: prefix picks the free function; without it the name would mean this method. It
    // answers true when the filter changed the rows, and the totals then have to follow.
    if (qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1))
        CalculaTotalesConsulta();
}

void TfPEDICWEB::CancelarFiltros1Click(TComponent *)
{
    // A failure while clearing the filter is swallowed so that the list is still reread.
    // AplicarRango does not touch the filter itself, so it has to be removed here first.
    try {
        ClientDataSet1->SetFilter({});
        ClientDataSet1->SetFiltered(false);
    } catch (const std::exception &) {
    }
    AplicarRango();
}

// The saved layout is deleted and the columns are cleared before the standard ones are added, or
// they would appear twice. FormClose later saves the layout as it then stands.
void TfPEDICWEB::RestaurarConfiguracinOriginalRejilla1Click(TComponent *)
{
    EliminarConfiguracionGrid(Name(), DBGrid1);
    DBGrid1->Columns().Clear();
    AgregarColumnasDBGrid(ColumnasRejilla(), DBGrid1);
}

void TfPEDICWEB::pbSalirClick(TComponent *)
{
    // Goes through FormClose, so leaving by this button saves the column layout as well.
    Close();
}

} // namespace qvn
