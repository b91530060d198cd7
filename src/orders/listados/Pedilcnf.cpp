/*
 * Builds the order confirmation form and runs the listing from it. FormCreate fills the edits from
 * the current year or from a caller's ranges, and a direct run then calls pbListarClick and closes
 * the form. pbListarClick validates the ranges, copies the choices into shared print settings,
 * creates the print engine with its header and line tables, has TConfirmacionPedido fill them and
 * prints. The ranges stay as text throughout: Rangos reads the edits once for validation and again
 * for filling.
 */
#include "Pedilcnf.h"

#include "ConfirmacionPedido.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/ParametrosConfirmacion.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>
#include <sales/DocumentoVentas.h>

#include <memory>

namespace qvn {

namespace {

// Goes through DateToStr so that a date put into an edit has the same textual form wherever
// FormCreate sets one.
QString Fecha(const QDate &Valor)
{
    return DateToStr(TDateTime::FromQDate(Valor));
}

} // namespace

// The static local is built at the first call and then shared. The quoted method names are what
// callers use to reach FormCreate and pbListarClick by name, so renaming a method here does not
// change its public name unless the string changes too.
const TMetaClass &TfPEDILCNF::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEDILCNF"), &TFormListado::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfPEDILCNF::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfPEDILCNF::pbListarClick);
    return meta;
}

// Creates the controls in code, with fixed coordinates. The number edits get working defaults
// here, while the date edits stay empty until FormCreate, which knows the year.
TfPEDILCNF::TfPEDILCNF(TComponent *AOwner) : TFormListado(AOwner, QStringLiteral("fPEDILCNF"))
{
    SetCaption(QStringLiteral("Listado de Confirmación de Pedidos"));
    SetClientSize(470, 330);

    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 290,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelDatos"), TAlign::alClient);

    // The three helper lambdas capture locals by reference, panel among them, so they may be
    // called only while the constructor runs and must not be stored in a handler.
    const auto etiqueta = [&](const QString &Nombre, const QString &Texto, TBounds Limites) {
        Add<TLabel>(panel, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
    };
    const auto edit = [&](const QString &Nombre, TBounds Limites, int Longitud, const QString &Texto) {
        return Add<TEdit>(panel, Nombre, Limites, [&](TEdit &e) {
            e.SetMaxLength(Longitud);
            e.SetText(Texto);
            e.setAlignment(Qt::AlignRight);
        });
    };
    const auto casilla = [&](const QString &Nombre, const QString &Texto, int Y, bool Marcada) {
        return Add<TCheckBox>(panel, Nombre, TBounds{8, Y, 400, 17}, [&](TCheckBox &c) {
            c.SetCaption(Texto);
            c.SetChecked(Marcada);
        });
    };
    EditFormatoImpreso = TCajaFormatoImpreso::Crear(*this, panel, {8, 10, 130, 17}, {150, 8, 300, 23});
    etiqueta(QStringLiteral("LabelDesdeRegistro"), QStringLiteral("Desde Registro"), {8, 42, 130, 17});
    // Nine characters limit the number to 999999999, which is also the default upper end and fits
    // in a 32-bit int.
    DesdeRegistro = edit(QStringLiteral("DesdeRegistro"), {150, 40, 90, 21}, 9, QStringLiteral("0"));
    etiqueta(QStringLiteral("LabelHastaRegistro"), QStringLiteral("Hasta"), {250, 42, 40, 17});
    HastaRegistro = edit(QStringLiteral("HastaRegistro"), {292, 40, 90, 21}, 9, QStringLiteral("999999999"));
    etiqueta(QStringLiteral("LabelDesdeCliente"), QStringLiteral("Desde Cliente"), {8, 68, 130, 17});
    DesdeCliente = edit(QStringLiteral("DesdeCliente"), {150, 66, 90, 21}, 9, QStringLiteral("0"));
    etiqueta(QStringLiteral("LabelHastaCliente"), QStringLiteral("Hasta"), {250, 68, 40, 17});
    HastaCliente = edit(QStringLiteral("HastaCliente"), {292, 66, 90, 21}, 9, QStringLiteral("999999999"));
    etiqueta(QStringLiteral("LabelDesdeFecha"), QStringLiteral("Desde Fecha"), {8, 94, 130, 17});
    DesdeFecha = edit(QStringLiteral("DesdeFecha"), {150, 92, 90, 21}, 10, {});
    etiqueta(QStringLiteral("LabelHastaFecha"), QStringLiteral("Hasta"), {250, 94, 40, 17});
    HastaFecha = edit(QStringLiteral("HastaFecha"), {292, 92, 90, 21}, 10, {});
    ExcluirLineasAnuladas =
        casilla(QStringLiteral("ExcluirLineasAnuladas"), QStringLiteral("Excluir Líneas Anuladas"), 128, true);
    ListarConfirmacionesValoradas = casilla(QStringLiteral("ListarConfirmacionesValoradas"),
                                            QStringLiteral("Listar Confirmaciones Valoradas"), 148, true);
    ListarSoloArticulosPdtes = casilla(QStringLiteral("ListarSoloArticulosPdtes"),
                                       QStringLiteral("Listar Sólo Artículos Pendientes de Enviar"), 168, false);
    VisualizacionPrevia =
        casilla(QStringLiteral("VisualizacionPrevia"), QStringLiteral("Visualización Previa"), 196, true);

    // Set last, because FormCreate writes to the edits and check boxes made above and may start a
    // whole run.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfPEDILCNF::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The formats are loaded before anything else can run: the direct run below validates the code
    // that FormatoElegido takes from this box.
    EditFormatoImpreso->Cargar(
        FormatosImpresoListado(TipoDocumentoImpresoConfirmacion,
                               {QStringLiteral("Pedido Cliente"), QStringLiteral("Pedido E-Mail")}),
        FormatoImpresoConfirmacion);

    const int anio = Clock::Today().year();
    DesdeFecha->SetText(Fecha(QDate(anio, 1, 1)));
    HastaFecha->SetText(Fecha(QDate(anio, 12, 31)));
    // One nonzero number is enough to take over all six values: 0 to 500 counts as a caller's
    // range, while 0 to 0 means none was given and leaves the defaults.
    if (NumeroPedidoConfirmacionDesde != 0 || NumeroPedidoConfirmacionHasta != 0) {
        DesdeRegistro->SetText(QString::number(NumeroPedidoConfirmacionDesde));
        HastaRegistro->SetText(QString::number(NumeroPedidoConfirmacionHasta));
        DesdeCliente->SetText(QString::number(ClientePedidoConfirmacionDesde));
        HastaCliente->SetText(QString::number(ClientePedidoConfirmacionHasta));
        DesdeFecha->SetText(Fecha(FechaPedidoConfirmacionDesde));
        HastaFecha->SetText(Fecha(FechaPedidoConfirmacionHasta));
        // The numbers are used once, so the next opening falls back to the defaults unless a
        // caller sets them again. Customers and dates need no reset, as the test above looks at
        // the numbers alone.
        NumeroPedidoConfirmacionDesde = 0;
        NumeroPedidoConfirmacionHasta = 0;
    }
    // The preview box is cleared first because pbListarClick copies it into the print settings.
    // Close follows whether the run printed or returned early, since pbListarClick reports no
    // result.
    if (ImpresionDirectaListado) {
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
}

QString TfPEDILCNF::FormatoElegido() const
{
    return EditFormatoImpreso->Elegido();
}

bool TfPEDILCNF::ValidarRangosConfirmacion()
{
    // The qvn:: prefix is required: inside the class the member of the same name hides the free
    // function, and an unqualified call with two arguments would not compile.
    return qvn::ValidarRangosConfirmacion(FormatoElegido(), Rangos());
}

TRangosConfirmacion TfPEDILCNF::Rangos() const
{
    TRangosConfirmacion r;
    r.DesdeRegistro = DesdeRegistro->Text();
    r.HastaRegistro = HastaRegistro->Text();
    r.DesdeCliente = DesdeCliente->Text();
    r.HastaCliente = HastaCliente->Text();
    r.DesdeFecha = DesdeFecha->Text();
    r.HastaFecha = HastaFecha->Text();
    return r;
}

void TfPEDILCNF::pbListarClick(TComponent *)
{
    // Listando comes first, so a click during a run returns at once without validating again.
    if (Listando() || !ValidarRangosConfirmacion())
        return;
    // A local object, so the run's state ends on every way out, including the early return when a
    // table cannot be created.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));

    // These variables live outside the form and are set before the engine exists, so that they
    // hold this run's values from its construction on.
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    // The engine has no owner component; the unique_ptr destroys it on leaving. The filler
    // declared further down works on the engine's tables and, being declared later, is destroyed
    // first.
    auto motor = std::make_unique<TfGENELIMP>(nullptr);
    if (!CreacionTablaOK(*motor->Temporal, EstructuraCabeceraConfirmacion(), SesionAplicacion.CodigoUsuario) ||
        !CreacionTablaOK(*motor->LTemporal, EstructuraLineasConfirmacion(), SesionAplicacion.CodigoUsuario))
        return;
    motor->ImpresoraIncondicional = FImpresoraIncondicional;
    // The line order begins with NumeroRegistro, the same field as the master link, so the lines
    // of one order stay together and follow Linea, then LineaMemo: (7,1,0), (7,1,1), (7,2,0).
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroRegistro;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroRegistro"));

    TOpcionesConfirmacion opciones;
    opciones.ExcluirLineasAnuladas = ExcluirLineasAnuladas->Checked();
    opciones.Valoradas = ListarConfirmacionesValoradas->Checked();
    opciones.SoloPendientes = ListarSoloArticulosPdtes->Checked();
    // A prefix test in capitals: "PDF:" plus a file name gives true, an empty text gives false.
    opciones.SalidaPDF = FImpresoraIncondicional.startsWith(u"PDF");
    // Cleared before filling, or a cancellation left from an earlier run would be reported to this
    // one. The callback reads the variable anew at each call and must be in place before Rellenar
    // starts.
    ListadoCancelado = false;
    TConfirmacionPedido confirmacion(*motor->Temporal, *motor->LTemporal, opciones);
    confirmacion.Cancelado = [] { return ListadoCancelado; };
    confirmacion.Rellenar(Rangos());
    motor->ImprimirDocumento();
}

// The flag is shared by several listing forms, so it has to be dropped on closing or the next form
// opened would run by itself. It must last until then because pbListarClick also reads it.
void TfPEDILCNF::AlCerrar()
{
    ImpresionDirectaListado = false;
}

} // namespace qvn
