/*
 * Builds the SQL that lists web orders and interprets the state of each row. An order has its own
 * Estado, but its latest event may override it: EventoPedidoWeb supplies that event as the column
 * Gestionado, and EstadoGlobalSegunEvento merges the two into a global state. PedidoWebVisible and
 * ColorEstadoPedidoWeb work on such a global state, not on the bare Estado. The same ticked
 * situations shape both the SQL condition and the visibility test, so a new state has to be added
 * to both.
 */
#include "ConsultaPedidosWeb.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>

#include <QStringList>

namespace qvn {

// The newest event wins, by date and then by time. An order without events yields NULL, which
// CondicionSituacionPedidoWeb takes as not yet decided.
QString EventoPedidoWeb()
{
    // The cast pads the action to 20 characters; the key is text, and other
    // records' events share the table, so the number is compared as text.
    return QStringLiteral("(SELECT TOP 1 RTRIM(CAST(ParametrosAccion AS CHAR(20))) FROM EVENTO WHERE "
                          "ClaveParametrosAccion = CAST(PEDIWEB.NumeroRegistro AS VARCHAR(40)) ORDER BY FECHA DESC, "
                          "HORA DESC)");
}

// Spaces are removed because the stored action may come padded. "Validado" with event "Aceptado"
// becomes "Aceptado"; with an empty or different event it stays "Validado".
QString EstadoGlobalSegunEvento(const QString &Estado, QString Evento)
{
    Evento.remove(u' ');
    return Evento == u"Aceptado" || Evento == u"Rechazado" ? Evento : Estado;
}

// Unvalidated orders are matched by Estado alone, whatever their events. The impossible "(1 = 2)"
// stands in when they are not ticked, so that the text is a complete condition to which an OR can
// be added.
QString CondicionSituacionPedidoWeb(const TSituacionesPedidoWeb &S)
{
    QString condicion = S.NoValidados ? QStringLiteral("(Estado = ") + Entrecomillar(QStringLiteral("No Validado")) +
                                            QStringLiteral(")")
                                      : QStringLiteral("(1 = 2)");
    QStringList estados;
    const std::pair<bool, const char *> casillas[] = {{S.Validados, "Validado"},
                                                      {S.PendientePago, "Pendiente Pago"},
                                                      {S.Pagado, "Pagado"},
                                                      {S.ErrorPago, "Error Pago"}};
    for (const auto &[marcada, estado] : casillas)
        if (marcada)
            estados << Entrecomillar(QString::fromLatin1(estado));
    // Aceptados and Rechazados only widen the search within the ticked states, so without one of
    // those four they add nothing.
    if (estados.isEmpty())
        return condicion;
    const QString ev = EventoPedidoWeb();
    // Undecided orders of the ticked states are always included; accepted and rejected ones join
    // only when ticked.
    QString decididos = QStringLiteral("(") + ev + QStringLiteral(" IS NULL )");
    if (S.Aceptados)
        decididos +=
            QStringLiteral(" OR (") + ev + QStringLiteral(" = ") + Entrecomillar(QStringLiteral("Aceptado")) + u')';
    if (S.Rechazados)
        decididos +=
            QStringLiteral(" OR (") + ev + QStringLiteral(" = ") + Entrecomillar(QStringLiteral("Rechazado")) + u')';
    return condicion + QStringLiteral(" OR ((Estado IN (") + estados.join(u',') + QStringLiteral(")) AND (") +
           decididos + QStringLiteral("))");
}

// All five ranges must hold at once; each passes the column's field type along with its limits.
QString CondicionRangosPedidosWeb(const TRangosPedidosWeb &R)
{
    return QStringList{
        CondicionRangoSQL(QStringLiteral("NumeroRegistro"), R.DesdeRegistro, R.HastaRegistro,
                          QStringLiteral("ftInteger")),
        CondicionRangoSQL(QStringLiteral("CodigoCliente"), R.DesdeCliente, R.HastaCliente, QStringLiteral("ftInteger")),
        CondicionRangoSQL(QStringLiteral("CodigoAgente"), R.DesdeAgente, R.HastaAgente, QStringLiteral("ftInteger")),
        CondicionRangoSQL(QStringLiteral("CodigoResponsableCuenta"), R.DesdeResponsable, R.HastaResponsable,
                          QStringLiteral("ftInteger")),
        CondicionRangoSQL(QStringLiteral("Fecha"), R.DesdeFecha, R.HastaFecha, QStringLiteral("ftDateTime")),
    }
        .join(QStringLiteral(" AND "));
}

// NumeroRegistro closes every ordering, so orders of the same date keep a fixed sequence, newest
// number first. The order text is picked from constants, and an unknown Orden falls back to the
// number alone.
QString SentenciaPedidosWeb(const TRangosPedidosWeb &R, const TSituacionesPedidoWeb &S)
{
    const QString orden = R.Orden == u"Fecha"         ? QStringLiteral("Fecha DESC, NumeroRegistro DESC")
                          : R.Orden == u"Cliente"     ? QStringLiteral("CodigoCliente, Fecha DESC, NumeroRegistro DESC")
                          : R.Orden == u"Agente"      ? QStringLiteral("CodigoAgente, Fecha DESC, NumeroRegistro DESC")
                          : R.Orden == u"Responsable" ? QStringLiteral("CodigoResponsableCuenta, Fecha DESC, "
                                                                       "NumeroRegistro DESC")
                                                      : QStringLiteral("NumeroRegistro DESC");
    // The situation condition has an OR at its top level, so its parentheses are needed: without
    // them AND would bind first and the ranges would not limit its second half.
    return QStringLiteral("SELECT *, ") + EventoPedidoWeb() + QStringLiteral(" AS Gestionado  FROM PEDIWEB   WHERE ") +
           CondicionRangosPedidosWeb(R) + QStringLiteral(" AND   (") + CondicionSituacionPedidoWeb(S) +
           QStringLiteral(")  ORDER BY ") + orden;
}

// A validated order that was later accepted is judged by the Aceptados tick, not by Validados. A
// state outside the table is hidden.
bool PedidoWebVisible(const QString &EstadoGlobal, const TSituacionesPedidoWeb &S)
{
    const std::pair<const char *, bool> situaciones[] = {
        {"No Validado", S.NoValidados}, {"Validado", S.Validados},           {"Aceptado", S.Aceptados},
        {"Rechazado", S.Rechazados},    {"Pendiente Pago", S.PendientePago}, {"Pagado", S.Pagado},
        {"Error Pago", S.ErrorPago},
    };
    for (const auto &[estado, marcada] : situaciones)
        if (EstadoGlobal == QLatin1String(estado))
            return marcada;
    return false;
}

// "Validado", unknown states and, without ConPago, the three payment states give an invalid
// QColor, meaning no colour of their own.
QColor ColorEstadoPedidoWeb(const QString &EstadoGlobal, bool ConPago)
{
    if (EstadoGlobal == u"Aceptado")
        return QColor(0, 128, 0);
    if (EstadoGlobal == u"Rechazado")
        return QColor(255, 0, 0);
    if (EstadoGlobal == u"No Validado")
        return QColor(128, 128, 128);
    if (ConPago && (EstadoGlobal == u"Pendiente Pago" || EstadoGlobal == u"Pagado" || EstadoGlobal == u"Error Pago"))
        return QColor(0, 0, 255);
    return {};
}

} // namespace qvn
