/*
 * Sends the orders within the chosen ranges by e-mail, one after another. FormCreate loads the
 * formats and dates, and in direct mode starts the sending and closes the form. pbEnviarClick
 * validates and marks the run as in progress; EnviarPedidosSeleccionados then queries the orders,
 * skips those whose customer's emission type is not accepted and passes the rest to MDPedidos.
 * Events are processed during the run, so the in-progress test is what keeps a second click from
 * starting another.
 */
#include "Pedilpee.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/RangosForm.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDPedidos.h>
#include <orders/ParametrosConfirmacion.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>
#include <sales/DocumentoVentas.h>
#include <sales/SentenciasVentas.h>

#include <QCoreApplication>

namespace qvn {

// The names are the form's interface for callers that reach it by name: they can start the sending
// and read EstaEnviando to follow it.
const TMetaClass &TfPEDILPEE::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEDILPEE"), &TFormListado::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfPEDILPEE::FormCreate)
                                       .Method(QStringLiteral("pbEnviarClick"), &TfPEDILPEE::pbEnviarClick)
                                       .Property(QStringLiteral("EstaEnviando"), &TfPEDILPEE::EstaEnviando);
    return meta;
}

// Builds the controls in code. CrearRangosForm fills the member pointers whose addresses it
// receives and returns the height from which the two check boxes are placed.
TfPEDILPEE::TfPEDILPEE(TComponent *AOwner) : TFormListado(AOwner, QStringLiteral("fPEDILPEE"))
{
    SetCaption(QStringLiteral("Envío de Pedidos por Correo Electrónico"));
    SetClientSize(470, 330);

    pbEnviar = CrearPanelControl(QStringLiteral("pbEnviar"), QStringLiteral("&Enviar"), 290,
                                 [this](TComponent *Sender) { pbEnviarClick(Sender); });
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelDatos"), TAlign::alClient);
    EditFormatoImpreso = TCajaFormatoImpreso::Crear(*this, panel, {8, 10, 130, 17}, {150, 8, 300, 23});
    const int y =
        CrearRangosForm(*this, panel,
                        {
                            {"Pedido", "Desde Pedido", &DesdePedido, &HastaPedido, 9, "0", "999999999", 90},
                            {"Cliente", "Desde Cliente", &DesdeCliente, &HastaCliente, 9, "0", "999999999", 90},
                            {"Fecha", "Desde Fecha", &DesdeFecha, &HastaFecha, 10, "", "", 90},
                            {"Agente", "Desde Agente", &DesdeAgente, &HastaAgente, 9, "0", "9999", 90},
                            {"ResponsableCuenta", "Desde Responsable", &DesdeResponsableCuenta, &HastaResponsableCuenta,
                             9, "0", "9999", 90},
                        },
                        {.Paso = 26, .Derecha = true}, 40);
    // Starts cleared while the e-mail box starts checked, so a run without changes, a direct one
    // included, has a valid emission type.
    EmisionNormal =
        Add<TCheckBox>(panel, QStringLiteral("EmisionNormal"), TBounds{8, y + 8, 400, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Emitir pedidos de clientes de Papel o Normal"));
            c.SetChecked(false);
        });
    EmisionEMail = Add<TCheckBox>(panel, QStringLiteral("EmisionEMail"), TBounds{8, y + 28, 400, 17}, [](TCheckBox &c) {
        c.SetCaption(QStringLiteral("Emitir pedidos de clientes de E-Mail"));
        c.SetChecked(true);
    });

    // Attached once the controls exist, as FormCreate uses them and can start the sending itself.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfPEDILPEE::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The e-mail formats, else the paper ones, each by code.
    QList<QVariantMap> formatos = FormatosImpresoListado(QStringLiteral("Pedido E-Mail"), {});
    // The paper formats are a fallback for the whole list: with a single e-mail format defined, no
    // paper format is offered.
    if (formatos.isEmpty())
        formatos = FormatosImpresoListado(QStringLiteral("Pedido Cliente"), {});
    EditFormatoImpreso->Cargar(formatos);
    const int anio = Clock::Today().year();
    // The default range is the whole current year, from 1 January to 31 December.
    DesdeFecha->SetText(DateToStr(TDateTime::FromQDate(QDate(anio, 1, 1))));
    HastaFecha->SetText(DateToStr(TDateTime::FromQDate(QDate(anio, 12, 31))));
    // Comes after the formats and dates are loaded, because the sending reads both. The form
    // closes even when validation refuses the run.
    if (ImpresionDirectaListado) {
        pbEnviarClick(this);
        Close();
    }
}

QString TfPEDILPEE::FormatoElegido() const
{
    return EditFormatoImpreso->Elegido();
}

// The sending loop runs on the interface thread, so without processEvents the text would not be
// painted until the end. It also delivers pending clicks, which may therefore arrive in the middle
// of a run.
void TfPEDILPEE::MostrarEstadoEnvio(const QString &Texto)
{
    MostrarEstadoListado(Texto);
    QCoreApplication::processEvents();
}

// The number and date checks stop at the first refusal, but the emission type is checked
// regardless. With a wrong customer number and both boxes cleared, the number is refused and the
// notice about the emission type appears as well.
bool TfPEDILPEE::ValidarRangosEnvio()
{
    const std::pair<TEdit *, const char *> enteros[] = {
        {DesdePedido, "Desde Pedido"},
        {HastaPedido, "Hasta Pedido"},
        {DesdeCliente, "Desde Cliente"},
        {HastaCliente, "Hasta Cliente"},
        {DesdeAgente, "Desde Agente"},
        {HastaAgente, "Hasta Agente"},
        {DesdeResponsableCuenta, "Desde Responsable de Cuenta"},
        {HastaResponsableCuenta, "Hasta Responsable de Cuenta"},
    };
    bool ok = true;
    for (const auto &[edit, titulo] : enteros)
        if (ok && !EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            ok = false;
    ok = ok && EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde Fecha")) &&
         EsFechaValida(HastaFecha->Text(), QStringLiteral("Hasta Fecha"));
    if (!EmisionNormal->Checked() && !EmisionEMail->Checked()) {
        MensajeAviso(QStringLiteral("¡Debe especificar algún Tipo de Emisión!"));
        ok = false;
    }
    return ok;
}

// Listando is tested first because events are processed while sending: a click delivered then
// returns here instead of sending the orders again.
void TfPEDILPEE::pbEnviarClick(TComponent *)
{
    if (Listando() || !ValidarRangosEnvio())
        return;
    // Has to exist before processEvents, so that a click delivered by that call already finds the
    // run in progress.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Enviando Pedidos..."));
    QCoreApplication::processEvents();
    EnviarPedidosSeleccionados();
}

// Five range conditions are joined with AND, so an order must meet them all. The limits are the
// texts of the edits, which pbEnviarClick has validated beforehand; this method does not check
// them again.
void TfPEDILPEE::EnviarPedidosSeleccionados()
{
    // The order numbers compare as numbers (as text 5 to 20 would take 100
    // and leave 10 out); every range is written by the shared routine.
    const QString sentencia =
        QStringLiteral("SELECT NumeroRegistro, CodigoCliente FROM PEDIDO   WHERE ") +
        QStringList{CondicionRangoSQL(QStringLiteral("NumeroRegistro"), DesdePedido->Text(), HastaPedido->Text(),
                                      QStringLiteral("ftInteger")),
                    CondicionRangoSQL(QStringLiteral("CodigoCliente"), DesdeCliente->Text(), HastaCliente->Text(),
                                      QStringLiteral("ftInteger")),
                    CondicionRangoSQL(QStringLiteral("CodigoAgente"), DesdeAgente->Text(), HastaAgente->Text(),
                                      QStringLiteral("ftInteger")),
                    CondicionRangoSQL(QStringLiteral("CodigoResponsableCuenta"), DesdeResponsableCuenta->Text(),
                                      HastaResponsableCuenta->Text(), QStringLiteral("ftInteger")),
                    CondicionRangoSQL(QStringLiteral("Fecha"), DesdeFecha->Text(), HastaFecha->Text(),
                                      QStringLiteral("ftDateTime"))}
            .join(QStringLiteral("    AND ")) +
        QStringLiteral("  ORDER BY NumeroRegistro");
    // The rows are all read into a list before the first order is sent, so the loop works on a
    // fixed selection.
    const QList<QVariantMap> pedidos = bd::Filas(sentencia);
    // The same options serve the whole run: with format 12 the text begins
    // "CodigoImpreso=12,TipoDocumento=Pedido E-Mail". The document type stays the e-mail one even
    // if the format came from the paper list.
    const QString opciones = QStringLiteral("CodigoImpreso=") + FormatoElegido() +
                             QStringLiteral(",TipoDocumento=Pedido E-Mail,SinDialogo,Masivo");
    for (const QVariantMap &pedido : pedidos) {
        const QString numero = pedido.value(QStringLiteral("NumeroRegistro")).toString();
        const int cliente = pedido.value(QStringLiteral("CodigoCliente")).toInt();
        // The emission type belongs to the customer and is looked up for each order, so two orders
        // of one customer cause two lookups. Without ModuloDatos it is empty, and
        // AceptaTipoEmisionPedido decides what that means.
        const QString tipo =
            ModuloDatos ? ModuloDatos->GetValorInstruccionTabla(QStringLiteral("CLIENTE"), QString::number(cliente),
                                                                QStringLiteral("TipoEmisionPedido"))
                        : QString();
        if (!AceptaTipoEmisionPedido(tipo, EmisionNormal->Checked(), EmisionEMail->Checked()))
            continue;
        // Prepared outside the try block because both the refusal and the exception handler use
        // it.
        const QString aviso =
            QStringLiteral("¡Se ha producido un error al intentar enviar el pedido ") + numero + QStringLiteral("!");
        // The try is inside the loop, so an order that fails with an exception is reported and the
        // next one is still attempted.
        try {
            MostrarEstadoEnvio(QStringLiteral("Enviando Pedido N.") + numero);
            // A missing MDPedidos counts as a failed sending and gives the same notice, thanks to
            // the short-circuit before the call.
            if (!MDPedidos || !MDPedidos->EnviarPedidoPorEMail(numero.toInt(), opciones))
                MensajeAviso(aviso);
        } catch (const std::exception &E) {
            // Two notices on purpose of order: the first says which order failed, the second gives
            // the exception's text, which need not name it.
            MensajeAviso(aviso);
            MensajeAviso(TextoExcepcion(E));
        }
    }
}

// Direct mode lasts for one opening; left on, it would make the next listing form that reads the
// flag start by itself.
void TfPEDILPEE::AlCerrar()
{
    ImpresionDirectaListado = false;
}

} // namespace qvn
