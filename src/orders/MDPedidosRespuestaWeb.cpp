// The reply to a web basket's sender: recipients by who entered the basket
// and the copy instructions of the records involved, the subject and body
// from an EMAILFMT template or the built-in texts, and, for an accepted
// basket, its order confirmation as a private PDF removed after the send.
#include "MDPedidos.h"
#include "ParametrosConfirmacion.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/shell/EnvioCorreo.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/TForm.h>

namespace qvn {

namespace {

// Null becomes empty and blanks are trimmed, so a column holding only spaces counts as missing in
// the isEmpty tests that choose between addresses and names.
QString Texto(const QVariant &Valor)
{
    return Valor.isNull() ? QString() : Valor.toString().trimmed();
}

// Reads ModuloDatos without checking it: the helpers here depend on
// EnviarContestacionPedidoWebPorEMail having returned early when it is null.
QString Instruccion(const char *Tabla, int Codigo, const char *Nombre)
{
    return ModuloDatos->GetValorInstruccionTabla(QString::fromLatin1(Tabla), QString::number(Codigo),
                                                 QString::fromLatin1(Nombre));
}

// A copy flag counts only when both records say "SI".
bool Copia(const char *Nombre, const char *Tabla1, int Codigo1, const char *Tabla2, int Codigo2)
{
    // The match is exact, so "si" or "S" counts as no. The second record is not consulted when the
    // first one already refuses.
    return Instruccion(Tabla1, Codigo1, Nombre) == u"SI" && Instruccion(Tabla2, Codigo2, Nombre) == u"SI";
}

// The address set in the customer's EMailEnvioPedido instruction wins over the general one of the
// customer record, which is read when the instruction is empty.
QString DireccionCliente(int Cliente)
{
    const QString Direccion = Instruccion("CLIENTE", Cliente, "EMailEnvioPedido");
    return !Direccion.isEmpty()
               ? Direccion
               : Texto(bd::Valor(QStringLiteral("SELECT DirecCorreoElectronico FROM CLIENTE WHERE Codigo = ?"),
                                 {Cliente}));
}

QString DireccionAgente(int Agente)
{
    return Texto(bd::Valor(QStringLiteral("SELECT DirecCorreoElectronico FROM AGENTE WHERE Codigo = ?"), {Agente}));
}

// What the origin of a basket decides about its reply. Principal and Copia hold addresses, Copia
// possibly several joined by semicolons; PersonaContacto and EmpresaCliente fill the marks of the
// text; Pregunta is the prompt shown when there is a copy address but no main one.
struct TDestinatarios
{
    QString Principal, Copia, PersonaContacto, EmpresaCliente, Pregunta;
};

// The contact's address and name under its agent or account manager; a
// non-empty name replaces the contact person.
QString Contacto(const QString &NombreTabla, int CodigoTabla, const QString &CodigoContacto, QString &Persona)
{
    // The contact is found by three values together: the table it hangs from, the code in that
    // table, bound as text, and its own code. No row gives an empty address and leaves Persona as
    // it was.
    const QVariantMap Fila =
        bd::Fila(QStringLiteral("SELECT DirecCorreoElectronico, Nombre FROM CONTACTO WHERE NombreTabla = ? AND "
                                "CodigoTabla = ? AND CodigoContacto = ?"),
                 {NombreTabla, QString::number(CodigoTabla), CodigoContacto});
    if (Fila.isEmpty())
        return {};
    // Persona keeps the caller's value when the contact has no name, which is why the callers load
    // the agent's or manager's name into it first.
    if (const QString Nombre = Texto(Fila.value(QStringLiteral("Nombre"))); !Nombre.isEmpty())
        Persona = Nombre;
    return Texto(Fila.value(QStringLiteral("DirecCorreoElectronico")));
}

// Picks the main address, the copy and the names by Origen. An agent's basket may be copied to the
// customer, a manager's to the agent, and a customer's to the customer's agent. An Origen other
// than Agente or Responsable takes the customer branch. Addresses may come back empty; the caller
// decides whether to ask for one.
TDestinatarios Destinatarios(const QString &Origen, const QVariantMap &Cesta)
{
    const auto Campo = [&](const char *Nombre) { return Cesta.value(QLatin1String(Nombre)); };
    const int Cliente = Campo("CodigoCliente").toInt();
    const int Agente = Campo("CodigoAgente").toInt();
    const int Responsable = Campo("CodigoResponsableCuenta").toInt();
    TDestinatarios D;
    if (Origen == u"Agente") {
        // Loaded before the call to Contacto below, which replaces it if the contact has a name of
        // its own. Moving it after that call would lose the contact's name.
        D.PersonaContacto = Texto(bd::Valor(QStringLiteral("SELECT Nombre FROM AGENTE WHERE Codigo = ?"), {Agente}));
        D.EmpresaCliente = Texto(bd::Valor(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"), {Cliente}));
        if (Copia("CestaWebAgenteCopiaACliente", "AGENTE", Agente, "CLIENTE", Cliente))
            D.Copia = DireccionCliente(Cliente);
        D.Principal =
            Contacto(QStringLiteral("AGENTE"), Agente, Texto(Campo("CodigoContactoAgente")), D.PersonaContacto);
        // The contact's address comes first; a basket without a contact, or a contact without an
        // address, is answered to the agent itself.
        if (D.Principal.isEmpty())
            D.Principal = DireccionAgente(Agente);
        D.Pregunta = QStringLiteral("Introduzca la dirección de Correo Electrónico del Agente:");
    } else if (Origen == u"Responsable") {
        D.PersonaContacto =
            Texto(bd::Valor(QStringLiteral("SELECT Nombre FROM RESPCTA WHERE Codigo = ?"), {Responsable}));
        // For a manager's basket the company shown in the text is the agent's name, where the
        // other two origins show the customer's.
        D.EmpresaCliente = Texto(bd::Valor(QStringLiteral("SELECT Nombre FROM AGENTE WHERE Codigo = ?"), {Agente}));
        if (Copia("CestaWebResponsableCopiaAAgente", "RESPCTA", Responsable, "AGENTE", Agente))
            D.Copia = DireccionAgente(Agente);
        D.Principal =
            Contacto(QStringLiteral("RESPCTA"), Responsable, Texto(Campo("CodigoContactoRespCta")), D.PersonaContacto);
        // The same fallback as for agents: the contact's address, then the one in the manager's
        // own record.
        if (D.Principal.isEmpty())
            D.Principal = Texto(bd::Valor(QStringLiteral("SELECT DirecCorreoElectronico FROM RESPCTA WHERE Codigo = ?"),
                                          {Responsable}));
        D.Pregunta = QStringLiteral("Introduzca la dirección de Correo Electrónico del Responsable:");
    } else {
        const QVariantMap Fila = bd::Fila(
            QStringLiteral("SELECT Nombre, PersonaContacto, CodigoAgente FROM CLIENTE WHERE Codigo = ?"), {Cliente});
        D.EmpresaCliente = Texto(Fila.value(QStringLiteral("Nombre")));
        D.PersonaContacto = Texto(Fila.value(QStringLiteral("PersonaContacto")));
        // The customer's own agent, not the basket's.
        const int AgenteCliente = Fila.value(QStringLiteral("CodigoAgente")).toInt();
        if (Copia("CestaWebClienteCopiaAAgente", "AGENTE", AgenteCliente, "CLIENTE", Cliente)) {
            // With this second instruction the copy goes to the agent and to the contacts recorded
            // under it, joined by semicolons: agent A with contacts B and C gives "A;B;C". Without
            // it, a single address is chosen below.
            if (Instruccion("AGENTE", AgenteCliente, "CestaWebClienteCopiaAContactosAgente") == u"SI") {
                QStringList Direcciones;
                // An agent without an address is left out so that the list does not begin with an
                // empty entry.
                if (const QString Propia = DireccionAgente(AgenteCliente); !Propia.isEmpty())
                    Direcciones << Propia;
                for (const QVariantMap &DelAgente :
                     bd::Filas(QStringLiteral("SELECT DirecCorreoElectronico FROM CONTACTO WHERE NombreTabla = "
                                              "'AGENTE' AND CodigoTabla = ?"),
                               {QString::number(AgenteCliente)}))
                    Direcciones << Texto(DelAgente.value(QStringLiteral("DirecCorreoElectronico")));
                D.Copia = Direcciones.join(u';');
            } else {
                // Takes the name Contacto may write. Passing D.PersonaContacto here would put the
                // agent's contact in the greeting data of a reply meant for the customer.
                QString SinUso;
                D.Copia =
                    Contacto(QStringLiteral("AGENTE"), AgenteCliente, Texto(Campo("CodigoContactoAgente")), SinUso);
                // The contact named in the basket is looked up under the customer's agent; if that
                // yields no address, the agent's own is copied.
                if (D.Copia.isEmpty())
                    D.Copia = DireccionAgente(AgenteCliente);
            }
        }
        D.Principal = DireccionCliente(Cliente);
        D.Pregunta = QStringLiteral("Introduzca la dirección de Correo Electrónico del Cliente:");
    }
    return D;
}

// Builds the key sought in EMAILFMT.TipoDocumento, so the wording must match the stored templates
// letter by letter: origin Agente with a rejection gives "Cesta Agente Rechazada".
QString TipoPlantilla(const QString &Origen, bool Aceptada)
{
    const QString Quien = Origen == u"Agente"        ? QStringLiteral("Agente")
                          : Origen == u"Responsable" ? QStringLiteral("Responsable")
                                                     : QStringLiteral("Cliente");
    return QStringLiteral("Cesta ") + Quien + (Aceptada ? QStringLiteral(" Aceptada") : QStringLiteral(" Rechazada"));
}

// Body used when no template supplies one. It still carries the $...$ marks, which the caller
// replaces afterwards, exactly as it does for a template. A rejection is worded differently for
// the customer than for an agent or manager, who are also asked to arrange the correction.
QString CuerpoPorDefecto(const QString &Origen, bool Aceptada)
{
    const QString Saludo = Origen == u"Agente"        ? QStringLiteral("Estimado Agente:")
                           : Origen == u"Responsable" ? QStringLiteral("Estimado Responsable:")
                                                      : QStringLiteral("Estimado Cliente:");
    // An empty element becomes a blank line once the list is joined with CRLF.
    QStringList Lineas{Saludo, {}};
    if (Aceptada)
        Lineas << QStringLiteral("Le comunicamos que su $TipoDocumento$ N.$NumeroDocumento$ ha sido aceptado. ")
               << QString() << QStringLiteral("Agradeciéndoles su colaboración,");
    else if (Origen == u"Cliente")
        Lineas << QStringLiteral("Le comunicamos que su $TipoDocumento$ N.$NumeroDocumento$ ha sido rechazado por "
                                 "motivos Comerciales");
    else
        Lineas << QStringLiteral("Le comunicamos que su $TipoDocumento$ N.$NumeroDocumento$ ha sido rechazado por no "
                                 "corresponderse con las Condiciones de Venta establecidas para dicho Cliente.")
               << QString()
               << QStringLiteral("Rogamos proceda a gestionar la oportuna modificación a la mayor brevedad posible.");
    Lineas << QString() << QStringLiteral("Atentamente,") << QString() << SesionAplicacion.NombreEmpresa
           << QStringLiteral("Departamento Comercial");
    return Lineas.join(CRLF);
}

} // namespace

// Settles the recipients first, asking the user if needed, then the texts, then the attachment,
// and sends last. It returns nothing: a cancelled prompt, a failed print or a failed send is
// reported with a message. A missing module or basket ends it silently.
void TMDPedidos::EnviarContestacionPedidoWebPorEMail(int NumeroRegistro, const QString &Estado)
{
    if (!ModuloDatos)
        return;
    const QVariantMap Cesta =
        bd::Fila(QStringLiteral("SELECT Origen, CodigoAgente, CodigoContactoAgente, CodigoCliente, Fecha, "
                                "CodigoResponsableCuenta, CodigoContactoRespCta FROM PEDIWEB WHERE NumeroRegistro = ?"),
                 {NumeroRegistro});
    if (Cesta.isEmpty())
        return;
    const QString Origen = Texto(Cesta.value(QStringLiteral("Origen")));
    const int Cliente = Cesta.value(QStringLiteral("CodigoCliente")).toInt();
    const QString Numero = QString::number(NumeroRegistro);
    const QString SinEnvio = QStringLiteral("No se enviará confirmación/rechazo del Pedido Web (Cesta) N.") + Numero +
                             QStringLiteral(" por correo electrónico.");

    TDestinatarios D = Destinatarios(Origen, Cesta);
    QString Para;
    // True when both addresses are present or both are missing. Two addresses A and B give "A;B";
    // none gives ";", which the trimming below reduces to empty text, the case handled by the
    // later prompt.
    if (D.Principal.isEmpty() == D.Copia.isEmpty()) {
        Para = D.Principal + u';' + D.Copia;
    } else if (!D.Principal.isEmpty()) {
        Para = D.Principal;
    } else {
        // There is someone to copy but no main recipient, so the user is asked for one. A blank
        // answer cancels the whole reply, copy included.
        QString Respuesta;
        MensajePedirTexto(D.Pregunta, Respuesta);
        if (Respuesta.trimmed().isEmpty()) {
            MensajeInformacion(SinEnvio);
            return;
        }
        Para = Respuesta.trimmed() + u';' + D.Copia;
    }
    // Removes the separator left when one side was empty. The end is tested first: a lone ";" is
    // already empty when the start is tested.
    if (Para.endsWith(u';'))
        Para.chop(1);
    if (Para.startsWith(u';'))
        Para.remove(0, 1);
    const QString Configuracion = ModuloDatos->GetCfgCorreoElectronico(SesionAplicacion.CodigoUsuario);
    const bool EsSMTP = Configuracion.contains(QStringLiteral("ClienteSMTP=Indy"));
    // Still no recipient at all. The address is demanded here just for the Indy client; with
    // another configuration the empty Para is passed on to EnviarEMail as it is.
    if (Para.isEmpty() && EsSMTP) {
        MensajePedirTexto(QStringLiteral("Introduzca la dirección de Correo Electrónico:"), Para);
        Para = Para.trimmed();
        if (Para.isEmpty()) {
            MensajeInformacion(SinEnvio);
            return;
        }
    }

    // Shown once the prompts are over, so a reply cancelled there never opens the progress
    // message.
    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Correo Electrónico"),
                                 QStringLiteral("Enviando correo electrónico..."));
    const auto Progreso = OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
    // Selects which version of the template is read: HTML when the configuration names Outlook,
    // plain text otherwise.
    const QString Formato = Configuracion.contains(QStringLiteral("ClienteSMTP=Outlook")) ? QStringLiteral("HTML")
                                                                                          : QStringLiteral("Texto");
    const bool Aceptada = Estado == u"Aceptado";
    // Destinatarios treats an unrecognised origin as a customer, but the texts do not: such a
    // basket keeps the built-in subject and looks for no template.
    const bool Conocido = Origen == u"Agente" || Origen == u"Responsable" || Origen == u"Cliente";
    QString Prefijo = QStringLiteral("Pedido");
    QString Asunto, Cuerpo;
    if (Aceptada || Estado == u"Rechazado") {
        Asunto = (Aceptada ? QStringLiteral("Confirmación") : QStringLiteral("Rechazo")) +
                 QStringLiteral(" de su $TipoDocumento$ N.$NumeroDocumento$ ") +
                 ModuloDatos->GetFirmaAsuntoEMailPorDefecto();
        if (Conocido) {
            Cuerpo = CuerpoPorDefecto(Origen, Aceptada);
            // Of several matching templates the one with the lowest Codigo is used. Each of its
            // fields replaces the built-in value only if it is not empty, so a template with just
            // an Asunto keeps the default body and the "Pedido" prefix of the attachment.
            const QVariantMap P =
                bd::Fila(QStringLiteral("SELECT TOP 1 Asunto, Cuerpo, PrefijoDocumento FROM EMAILFMT WHERE "
                                        "TipoDocumento = ? AND Modo = 'Normal' AND Formato = ? ORDER BY Codigo"),
                         {TipoPlantilla(Origen, Aceptada), Formato});
            if (const QString V = P.value(QStringLiteral("Asunto")).toString(); !V.isEmpty())
                Asunto = V;
            if (const QString V = P.value(QStringLiteral("Cuerpo")).toString(); !V.isEmpty())
                Cuerpo = V;
            if (const QString V = P.value(QStringLiteral("PrefijoDocumento")).toString(); !V.isEmpty())
                Prefijo = V;
        }
    }
    const QDateTime Fecha = Cesta.value(QStringLiteral("Fecha")).toDateTime();
    // The marks a subject or body may use. The document number is the basket's, not that of the
    // order made from it: an accepted basket 1520 reads "Confirmación de su Pedido Web (Cesta)
    // N.1520". A Fecha that does not convert to a date is shown as stored.
    const QList<QPair<QString, QString>> Variables = {
        {QStringLiteral("$NumeroDocumento$"), Numero},
        {QStringLiteral("$FechaDocumento$"), Fecha.isValid() ? Fecha.date().toString(QStringLiteral("dd/MM/yyyy"))
                                                             : Texto(Cesta.value(QStringLiteral("Fecha")))},
        {QStringLiteral("$TipoDocumento$"), QStringLiteral("Pedido Web (Cesta)")},
        {QStringLiteral("$PersonaContacto$"), D.PersonaContacto},
        {QStringLiteral("$EmpresaCliente$"), D.EmpresaCliente},
    };
    // Runs after the template has been chosen, so built-in and template texts are filled alike.
    // Inside the loop Texto is the string being changed and hides the helper function of that
    // name.
    for (QString *Texto : {&Asunto, &Cuerpo})
        for (const auto &[Marca, Valor] : Variables)
            Texto->replace(Marca, Valor);

    // Stays empty for a rejection and for an accepted basket with no order found; the mail then
    // goes without an attachment.
    QString Adjunto;
    if (Aceptada) {
        // The order made from the basket; an older one made by hand carries
        // the basket number in SuPedido. The newest answers when several do.
        QString Pedido = Texto(bd::Valor(
            QStringLiteral(
                "SELECT TOP 1 NumeroRegistro FROM PEDIDO WHERE NumeroRegistroWeb = ? ORDER BY NumeroRegistro DESC"),
            {NumeroRegistro}));
        // Second attempt, for orders not linked by NumeroRegistroWeb. SuPedido is compared with
        // the basket number as text, and the customer is part of the condition because another
        // customer's order could carry the same reference.
        if (Pedido.isEmpty())
            Pedido =
                Texto(bd::Valor(QStringLiteral("SELECT TOP 1 NumeroRegistro FROM PEDIDO WHERE CodigoCliente = ? AND "
                                               "SuPedido = ? ORDER BY NumeroRegistro DESC"),
                                {Cliente, Numero}));
        if (!Pedido.isEmpty()) {
            // Without the right to the listing the whole reply is abandoned, not just its
            // attachment.
            if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                                       QStringLiteral("Listado de Pedidos")))
                return;
            ModuloDatos->MensajeProgreso({}, QStringLiteral("Correo Electrónico"),
                                         QStringLiteral("Imprimiendo Pedido en formato PDF..."));
            // The same shared preset EnviarPedidoPorEMail uses: one order, one customer and a date
            // span wide enough not to filter. It must be complete before ConfirmacionPedidoEnPDF
            // prints.
            NumeroPedidoConfirmacionDesde = NumeroPedidoConfirmacionHasta = Pedido.toInt();
            ClientePedidoConfirmacionDesde = ClientePedidoConfirmacionHasta = Cliente;
            FechaPedidoConfirmacionDesde = QDate(1980, 1, 1);
            FechaPedidoConfirmacionHasta = QDate(3000, 1, 1);
            ImpresionDirectaListado = false;
            try {
                // The prefix and order number form the file name: "Pedido" and order 8123 give
                // "Pedido_8123.pdf". From here on this method owns the file.
                Adjunto = ConfirmacionPedidoEnPDF(Prefijo + u'_' + Pedido + QStringLiteral(".pdf"));
            } catch (const std::exception &E) {
                // Without its confirmation the reply is not sent; it can be resent later.
                MensajeAviso(TextoExcepcion(E));
                return;
            }
            ModuloDatos->MensajeProgreso({}, QStringLiteral("Correo Electrónico"),
                                         QStringLiteral("Enviando correo electrónico..."));
        }
    }
    // Declared once the PDF exists and before the send, so the file is disposed of even if the
    // send throws. Adjunto is captured by reference and must outlive this guard. The kind of
    // client is passed along because it decides how BorrarAdjuntoEnviado is called.
    const auto Borrado = OnScopeExit([&] {
        if (!Adjunto.isEmpty())
            BorrarAdjuntoEnviado(Adjunto, EsSMTP);
    });
    // The decision is recorded whatever the send does; its failure is told, not retried.
    QString Error;
    // EnviarEMail can fail by filling Error or by throwing; both end up in Error, so there is one
    // warning for either.
    try {
        EnviarEMail(Configuracion, Para, Asunto, Cuerpo, Adjunto, Error, {}, {});
    } catch (const std::exception &E) {
        Error = TextoExcepcion(E);
    }
    if (!Error.isEmpty())
        MensajeAviso(Error);
}

} // namespace qvn
