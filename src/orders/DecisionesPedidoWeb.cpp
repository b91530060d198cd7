/*
 * Takes the decisions on a web basket and makes the checks that come before them. Accepting and
 * rejecting run through one template: it opens a transaction, reads the basket's global state
 * again, runs the step of that decision, records the new state and commits, and the reply is
 * mailed after that. Deleting keeps a transaction of its own and sends no reply. The rights test
 * and the series question are separate calls for the caller to make first, since no decision
 * repeats them.
 */
#include "DecisionesPedidoWeb.h"

#include "MDPedidos.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>

namespace qvn {

namespace {

// Decision is read as Latin-1, so a participle passed here must keep to plain ASCII letters.
QString Error(int NumeroRegistro, const char *Decision)
{
    return QStringLiteral("Ha ocurrido un error con el Pedido Web (Cesta) N. ") + QString::number(NumeroRegistro) +
           QStringLiteral(" y no ha podido ser ") + QLatin1String(Decision) + QStringLiteral(". Inténtelo de nuevo");
}

// One decision in its own transaction; Decidir runs inside it once the
// basket is read again as still undecided.
template <typename Accion>
TDecisionPedidoWeb Decidir(int NumeroRegistro, const QString &Estado, const char *Participio, Accion Paso)
{
    if (!MDPedidos)
        return TDecisionPedidoWeb::Omitida;
    TTransaccion Transaccion = TTransaccion::AvisandoOtraEnCurso();
    if (!Transaccion.Iniciada())
        return TDecisionPedidoWeb::Omitida;
    // Another workstation may have decided since the list was read.
    const bool Hecho = PedidoWebDecidible(MDPedidos->EstadoGlobalPedidoWeb(NumeroRegistro)) && Paso() &&
                       MDPedidos->ModificarEstadoPedidoWeb(NumeroRegistro, Estado);
    // The conditions above stop at the first that fails, so a basket decided elsewhere runs
    // neither Paso nor the state change. TransaccionConError also counts as a failure when every
    // step answered true. The undo comes before the message, so the transaction is not held open
    // while the notice is shown.
    if (!Hecho || TransaccionConError) {
        Transaccion.Deshacer();
        MensajeInformacion(Error(NumeroRegistro, Participio));
        return TDecisionPedidoWeb::Fallida;
    }
    if (!Transaccion.Finalizar())
        return TDecisionPedidoWeb::Fallida;
    // Sent only past the commit, so that no sender is told of a decision that was then undone.
    MDPedidos->EnviarContestacionPedidoWebPorEMail(NumeroRegistro, Estado);
    return TDecisionPedidoWeb::Hecha;
}

} // namespace

const QString ProgramaGestionPedidosWeb = QStringLiteral("Gestión de Pedidos Web (Cestas)");
const QString ProgramaModificacionPedidosWeb = QStringLiteral("Modificación de Pedidos Web");

bool DecisionPedidoWebAutorizada(const QString &Programa)
{
    // Only read-only access refuses; every other access type the module answers lets the decision
    // go on.
    if (!ModuloDatos || ModuloDatos->TipoAccesoPrograma(SesionAplicacion.CodigoUsuario, Programa,
                                                        QStringLiteral("Silenciosa")) != AccesoSoloLectura)
        return true;
    MensajeAviso(QStringLiteral("¡Ud. no tiene autorización para realizar modificaciones!"));
    return false;
}

// Exact comparison: case and blanks count. "Aceptado" and "Rechazado" are not among the four,
// which is what stops a second decision on the same basket.
bool PedidoWebDecidible(const QString &EstadoGlobal)
{
    return EstadoGlobal == u"Validado" || EstadoGlobal == u"Pendiente Pago" || EstadoGlobal == u"Pagado" ||
           EstadoGlobal == u"Error Pago";
}

bool PedirSeriePedidoWeb(int &CodigoSerie)
{
    // Zero from the start, so that the return for orders without series leaves a defined value.
    CodigoSerie = 0;
    if (!ModuloDatos || EjecutarSentenciaSQL(QStringLiteral("SELECT Series FROM PARAPEDI"), ConexionDatabase,
                                             QStringLiteral("Silenciosa"))
                                .trimmed() != u"SI")
        return true;
    QString Serie;
    MensajePedirTexto(QStringLiteral("Introduzca la Serie:"), Serie);
    Serie = Serie.trimmed();
    // An empty answer ends without a warning, unlike an unknown series.
    if (Serie.isEmpty())
        return false;
    bool Numero = false;
    CodigoSerie = Serie.toInt(&Numero);
    // The parsed number is looked up, not the text typed: " 07 " becomes 7 and is searched as "7".
    // Text such as "A1" does not parse and gets the same warning as a series that does not exist.
    if (!Numero || !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("SERIE"), QString::number(CodigoSerie))) {
        MensajeAviso(QStringLiteral("¡No existe la Serie!"));
        return false;
    }
    return true;
}

TDecisionPedidoWeb AceptarPedidoWeb(int CodigoSerie, int NumeroRegistro)
{
    // The order test runs again inside the transfer, in the transaction.
    return Decidir(NumeroRegistro, QStringLiteral("Aceptado"), "registrado",
                   [&] { return MDPedidos->TraspasarPedidoWeb(CodigoSerie, NumeroRegistro); });
}

// Rejecting has no work besides the new state, so its step just answers true.
TDecisionPedidoWeb RechazarPedidoWeb(int NumeroRegistro)
{
    return Decidir(NumeroRegistro, QStringLiteral("Rechazado"), "rechazado", [] { return true; });
}

// The basket's state is not read here; the caller decides which baskets may be deleted.
bool EliminarPedidoWeb(int NumeroRegistro)
{
    TTransaccion Transaccion;
    if (!Transaccion.Iniciada())
        return false;
    const QString Numero = QString::number(NumeroRegistro);
    // Lines and events go before the basket they refer to.
    const struct
    {
        QString Sentencia;
        const char *Aviso;
    } Pasos[] = {
        {QStringLiteral("DELETE FROM LPEDIWEB WHERE NumeroRegistro = ") + Numero,
         "¡No se han podido eliminar las íneas de la Cesta! Motivo: "},
        {QStringLiteral("DELETE FROM EVENTO WHERE ClaveParametrosAccion= ") + ValorSQL(Numero),
         "¡El registro de Evento no ha sido eliminado! Motivo: "},
        {QStringLiteral("DELETE FROM PEDIWEB WHERE NumeroRegistro = ") + Numero,
         "¡ Se ha producido un error eliminando el registro ! Motivo: "},
    };
    bool Correcto = true;
    // The loop goes on after a failure so that each failing statement shows its own reason; an
    // empty answer means the statement succeeded.
    for (const auto &Paso : Pasos) {
        const QString Respuesta = EjecutarSentenciaSQL(Paso.Sentencia, ConexionDatabase, QStringLiteral("Silenciosa"));
        if (!Respuesta.isEmpty()) {
            MensajeAviso(QString::fromUtf8(Paso.Aviso) + Respuesta);
            Correcto = false;
        }
    }
    // A failed step leaves the unit of work to be undone as it ends.
    return Correcto && Transaccion.Finalizar();
}

} // namespace qvn
