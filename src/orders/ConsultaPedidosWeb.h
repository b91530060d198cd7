// The web orders list without a window: the statement of the baskets in the
// ranges and situations chosen (the site's state and, for decided ones, the
// latest event), the row filter by global state, and the colour a global
// state is shown in.
#pragma once

#include <QColor>
#include <QString>

namespace qvn {

// The situation boxes: the site's five states and this program's two decisions.
struct TSituacionesPedidoWeb
{
    bool NoValidados = true, Validados = true, PendientePago = true, Pagado = true, ErrorPago = true;
    bool Rechazados = false, Aceptados = false;
    bool Alguna() const
    {
        return NoValidados || Validados || PendientePago || Pagado || ErrorPago || Rechazados || Aceptados;
    }
};

struct TRangosPedidosWeb
{
    QString DesdeFecha, HastaFecha;
    QString DesdeCliente = QStringLiteral("0"), HastaCliente = QStringLiteral("999999999");
    QString DesdeRegistro = QStringLiteral("0"), HastaRegistro = QStringLiteral("999999999");
    QString DesdeAgente = QStringLiteral("0"), HastaAgente = QStringLiteral("9999");
    QString DesdeResponsable = QStringLiteral("0"), HastaResponsable = QStringLiteral("9999");
    // "Fecha", "Cliente", "Agente", "Responsable"; anything else by number.
    QString Orden = QStringLiteral("Fecha");
};

// The latest decision of the basket of the row, blanks trimmed.
QString EventoPedidoWeb();
// The global state of a basket: its latest event when that is "Aceptado" or
// "Rechazado" (blanks ignored), else the site's state.
QString EstadoGlobalSegunEvento(const QString &Estado, QString Evento);
// The situation condition: "No Validado" by its box, the other site states
// undecided or with the decisions whose boxes are checked.
QString CondicionSituacionPedidoWeb(const TSituacionesPedidoWeb &Situaciones);
// The baskets of the ranges, as a condition on PEDIWEB.
QString CondicionRangosPedidosWeb(const TRangosPedidosWeb &Rangos);
// The statement: every basket column and the latest decision as "Gestionado".
QString SentenciaPedidosWeb(const TRangosPedidosWeb &Rangos, const TSituacionesPedidoWeb &Situaciones);
// Whether a basket of that global state stays in the list.
bool PedidoWebVisible(const QString &EstadoGlobal, const TSituacionesPedidoWeb &Situaciones);
// Green for "Aceptado", red for "Rechazado", grey for "No Validado", blue for
// the states waiting for payment when ConPago; invalid (the default colour) otherwise.
QColor ColorEstadoPedidoWeb(const QString &EstadoGlobal, bool ConPago);

} // namespace qvn
