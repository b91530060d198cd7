/*
 * Works on stored orders through the bd helpers and reports back by value: a refusal or failure is
 * the Spanish text to show, and an empty string means go ahead. The two changes to all lines run
 * inside ventas::EnUnidadDeTrabajo, while ReiniciarCopia opens no unit itself and relies on its
 * caller's to keep its two updates together. The payment functions handle the request before the
 * gateway is used and the answer after it. For launching a manufacturing order there are separate
 * pieces to combine: a refusal, a confirmation, the remarks and a hook, which is the one piece of
 * changeable state kept here.
 */
#include "AccionesPedido.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNComponents.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>

namespace qvn::accionespedido {

namespace {

// The statement must take the order's number as its single parameter. Which columns it selects
// does not matter, only whether a row comes back.
bool HayFila(const QString &Sentencia, int Numero)
{
    return !bd::Fila(Sentencia, {Numero}).isEmpty();
}

} // namespace

void ReiniciarCopia(int Numero, const QDate &Fecha, int CodigoFPago, const Decimal &PorcentajeIVAPortes,
                    const Decimal &PorcentajeRgoPortes)
{
    // Midnight, so that lines and header get the same date without a time of day.
    const QDateTime fecha(Fecha, QTime(0, 0));
    // No filter on the state: lines that were "Terminado" or "Anulado" in the source start again
    // too. A NumeroOrden of 0 is what ContinuarConOrdenExistente takes as no order, so the copy
    // does not ask about the source's one.
    bd::Ejecutar(QStringLiteral("UPDATE LPEDIDO SET Estado = 'Pendiente', Fecha = ?, NumeroOrden = 0, "
                                "NumeroOferta = 0, LineaOferta = 0 WHERE NumeroRegistro = ?"),
                 {fecha, Numero});
    // The empty dates are bound as dates: a text would be read in the
    // configured date order and could leave the copy shown as paid.
    bd::Ejecutar(QStringLiteral("UPDATE PEDIDO SET Estado = 'Pendiente', Fecha = ?, FechaSolicitudTPVVirtual = ?, "
                                "FechaPagoTPVVirtual = ?, CodigoFPago = ?, PorcentajeIVAPortes = ?, "
                                "PorcentajeRgoPortes = ? WHERE NumeroRegistro = ?"),
                 {fecha, FechaVacia(), FechaVacia(), CodigoFPago, PorcentajeIVAPortes.ToVariant(),
                  PorcentajeRgoPortes.ToVariant(), Numero});
}

QString RechazoPromociones(int Numero)
{
    // The checks go one after another and the first that fails gives the message. MDPedidos is
    // tested before it is used, so without that module the order is refused rather than the call
    // failing.
    const QVariantMap pedido =
        bd::Fila(QStringLiteral("SELECT CodigoPromocion FROM PEDIDO WHERE NumeroRegistro = ?"), {Numero});
    // The global state as shown: " (Previsto)" follows it while lines are foreseen.
    if (pedido.isEmpty() || !MDPedidos || MDPedidos->EstadoGlobalPedido(Numero) != EstadoPendiente)
        return QStringLiteral("¡ No se pueden aplicar promociones a este pedido !");
    // One delivery note line is enough, which is why a partly served order is refused as well.
    if (HayFila(QStringLiteral("SELECT NumeroAlbaran FROM LALBARAN WHERE NumeroRegistro = ?"), Numero))
        return QStringLiteral("¡No se pueden aplicar promociones un pedido parcial o totalmente servido!");
    // A promotion may sit on a line or on the header, and either one blocks a second. The header's
    // code is trimmed, so blanks alone do not count as a promotion.
    if (HayFila(
            QStringLiteral("SELECT CodigoPromocion FROM LPEDIDO WHERE NumeroRegistro = ? AND CodigoPromocion <> ''"),
            Numero) ||
        !pedido.value(QStringLiteral("CodigoPromocion")).toString().trimmed().isEmpty())
        return QStringLiteral("¡Este pedido ya tiene promociones aplicadas!");
    return {};
}

TSolicitudPago SolicitudPagoTPV(int Numero, int CodigoFPagoTPV)
{
    const QVariantMap pedido = bd::Fila(
        QStringLiteral("SELECT CodigoFPago, FechaSolicitudTPVVirtual FROM PEDIDO WHERE NumeroRegistro = ?"), {Numero});
    // Both flags start false, and that is the answer for a missing order, another payment method
    // or an order with a delivery note. The caller can so tell "not applicable" from "already
    // requested".
    TSolicitudPago solicitud;
    if (pedido.isEmpty() || pedido.value(QStringLiteral("CodigoFPago")).toInt() != CodigoFPagoTPV ||
        HayFila(QStringLiteral("SELECT NumeroAlbaran FROM LALBARAN WHERE NumeroRegistro = ?"), Numero))
        return solicitud;
    const QDateTime pedida = pedido.value(QStringLiteral("FechaSolicitudTPVVirtual")).toDateTime();
    // Only a date after the empty one counts as a request. ReiniciarCopia writes the empty date,
    // so a duplicated order can be paid by card even if its source was already requested.
    solicitud.Repetida = pedida.isValid() && pedida > FechaVacia();
    solicitud.Procede = !solicitud.Repetida;
    return solicitud;
}

TSituacionPago LeerSituacionPago(const QString &Respuesta)
{
    TSituacionPago situacion;
    bool numero = false;
    // toInt gives 0 for text that is no number, and 0 lies in the approved range, hence the
    // separate flag. "0000" and "99" can be approved; "100", "-1" and an empty code cannot.
    const int codigo = ValorParametro(QStringLiteral("Código Respuesta"), Respuesta).trimmed().toInt(&numero);
    // A finished payment without a response code is not approved.
    situacion.Aprobada = ValorParametro(QStringLiteral("Estado"), Respuesta).trimmed() == u"Finalizado" && numero &&
                         codigo >= 0 && codigo < 100;
    QStringList lineas = LineasDeTexto(Respuesta);
    // The approval was worked out from Respuesta, so rewriting the copied lines cannot affect it.
    // A payment not approved keeps its lines as received and leaves FechaPago invalid.
    if (situacion.Aprobada) {
        for (QString &linea : lineas)
            if (linea.startsWith(QStringLiteral("Estado=")))
                linea = QStringLiteral("Estado=Aprobada");
        situacion.FechaPago = TextoAFechaHora(ValorParametro(QStringLiteral("Fecha"), Respuesta).trimmed() + u' ' +
                                              ValorParametro(QStringLiteral("Hora"), Respuesta).trimmed())
                                  .ToQDateTime();
    }
    situacion.Texto = TextoDeLineas(lineas);
    return situacion;
}

const QStringList &EstadosLinea()
{
    static const QStringList estados = {EstadoPrevisto, EstadoPendiente, EstadoTerminado, EstadoAnulado};
    return estados;
}

QString CambiarEstadoLineas(int Numero, const QString &Estado)
{
    // Checked before the unit of work opens. The comparison is exact, so a state in other case or
    // with blanks around it is refused.
    if (!EstadosLinea().contains(Estado))
        return QStringLiteral("¡ El Estado seleccionado no es Correcto !");
    return ventas::EnUnidadDeTrabajo([&] {
        bd::Ejecutar(QStringLiteral("UPDATE LPEDIDO SET Estado = ? WHERE NumeroRegistro = ? AND Estado <> 'Terminado'"),
                     {Estado, Numero});
        // Must follow the update, because the order's state is derived from the lines just
        // changed.
        if (MDCommonComercial && !MDCommonComercial->AsignaEstadoPedido(Numero))
            return QStringLiteral("¡ El estado del pedido no ha sido asignado !");
        return QString();
    });
}

QString CambiarFechaEntregaLineas(int Numero, const QDateTime &Fecha)
{
    return ventas::EnUnidadDeTrabajo([&] {
        // Unlike the change of state, this reaches "Terminado" lines too. An invalid date is
        // stored as the empty date, not as null.
        bd::Ejecutar(QStringLiteral("UPDATE LPEDIDO SET FechaEntrega = ? WHERE NumeroRegistro = ?"),
                     {Fecha.isValid() ? Fecha : FechaVacia(), Numero});
        return QString();
    });
}

bool ContinuarConOrdenExistente(int NumeroOrden)
{
    if (NumeroOrden == 0)
        return true;
    QString respuesta;
    // Only the exact answer "NO" stops the launch; whatever else comes back in respuesta
    // continues.
    MensajeConfirmacion(QStringLiteral("¡Ya existe una Orden de Fabricación con el Número: ") +
                            QString::number(NumeroOrden) +
                            QStringLiteral(" asociada a la línea!. ¿Desea continuar igualmente?"),
                        QStringLiteral("NO"), respuesta);
    return respuesta != u"NO";
}

QString RechazoLanzamientoOrden(const QString &Estado, const QString &CodigoArticulo)
{
    // The state goes first, so a foreseen line without an article gets the message about the
    // forecast.
    if (Estado.trimmed() == u"Previsto")
        return QStringLiteral("¡No puede lanzar una Orden de Fabricación de una previsión!");
    if (CodigoArticulo.trimmed().isEmpty() || !EsCodigoSinPrefijo(CodigoArticulo))
        return QStringLiteral("¡La línea del pedido debe contener un artículo!");
    return {};
}

QString ObservacionesLanzamiento(const QString &SuPedido, const QString &SuLineaPedido,
                                 const QString &ObservacionesLinea, const QString &CodigoArticulo,
                                 const QString &CodigoRuta)
{
    // Order "A12" and line "3" give "Su Pedido N. A12/3" and a line break, after which the remarks
    // follow.
    QString texto = QStringLiteral("Su Pedido N. ") + SuPedido + u'/' + SuLineaPedido + QStringLiteral("\r\n");
    if (!ObservacionesLinea.trimmed().isEmpty())
        texto += ObservacionesLinea;
    else
        try {
            texto += bd::Fila(QStringLiteral("SELECT Observaciones FROM RUTA WHERE CodigoArticulo = ? "
                                             "AND CodigoRuta = ?"),
                              {CodigoArticulo, CodigoRuta}, bd::SiHayTabla())
                         .value(QStringLiteral("Observaciones"))
                         .toString();
        } catch (const sql::SqlError &) {
            // Routes kept without remarks give none.
        }
    // Without remarks from line or route, the break after the heading is the last thing in the
    // text and goes too, leaving "Su Pedido N. A12/3".
    return QuitarSaltoFinal(texto);
}

std::function<void(const TLanzamientoOrden &Datos)> &GanchoLanzamientoOrden()
{
    // Returned by reference, so assigning to the result installs the form. Until then the function
    // is empty, and calling it would throw std::bad_function_call: test it first.
    static std::function<void(const TLanzamientoOrden &)> gancho;
    return gancho;
}

} // namespace qvn::accionespedido
