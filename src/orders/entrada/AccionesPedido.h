// What the order form's actions do to the stored order, without a window:
// a duplicate's resets, the refusals of promotions and of a card-payment
// request, the reading of a payment's state, and the state or delivery
// date given to every line. Each write is one unit of work joining the
// caller's.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace qvn::accionespedido {

// The copy of a duplicated order: its lines "Pendiente" at the new date,
// without work order or quotation; its header "Pendiente" at the new date,
// without payment request or payment, with the payment method and the
// freight's taxes given. Raises SqlError (the caller's unit of work undoes it).
void ReiniciarCopia(int Numero, const QDate &Fecha, int CodigoFPago, const Decimal &PorcentajeIVAPortes,
                    const Decimal &PorcentajeRgoPortes);

// Why promotions cannot be applied to the order; empty when they can.
QString RechazoPromociones(int Numero);

// Whether a card payment may be asked for the order: its payment method is
// the gateway's and no note ships it. Repetido: a request was sent already.
struct TSolicitudPago
{
    bool Procede = false;
    bool Repetida = false;
};
TSolicitudPago SolicitudPagoTPV(int Numero, int CodigoFPagoTPV);

// The gateway's answer about an order's payment (name=value lines): its
// lines, "Estado" read "Aprobada" for a finished payment whose response
// code is present and below 100, and then the payment's date and time.
struct TSituacionPago
{
    QString Texto;
    bool Aprobada = false;
    QDateTime FechaPago;
};
TSituacionPago LeerSituacionPago(const QString &Respuesta);

// The states a line takes by hand.
const QStringList &EstadosLinea();
// Every line of the order not "Terminado" takes Estado, and the order its
// state from them: "" when done, else the reason, nothing changed.
QString CambiarEstadoLineas(int Numero, const QString &Estado);
// Every line of the order, generated ones included, takes the delivery date
// (an empty one: the empty date): "" when done, else the reason.
QString CambiarFechaEntregaLineas(int Numero, const QDateTime &Fecha);

// What the manufacturing-order launch receives from an order line.
struct TLanzamientoOrden
{
    QString Descripcion;
    QString NumeroPedido; // "order/line"
    QString CodigoArticulo;
    int CodigoCliente = 0;
    Decimal Cantidad;
    QDateTime FechaEntrega;
    QString Version;
    QString Observaciones;
};
// Why a line cannot launch a manufacturing order ("Previsto", or no article
// but a document reference); empty when it can.
QString RechazoLanzamientoOrden(const QString &Estado, const QString &CodigoArticulo);
// A line that names a manufacturing order already asks whether to launch
// another; false when the answer is "NO".
bool ContinuarConOrdenExistente(int NumeroOrden);
// The launch's remarks: "Su Pedido N. " with the customer's order and line,
// then the line's remarks or, without them, the remarks of the article's
// route of that version (no route: its remarks are looked up under the
// empty code), without a final line break.
QString ObservacionesLanzamiento(const QString &SuPedido, const QString &SuLineaPedido,
                                 const QString &ObservacionesLinea, const QString &CodigoArticulo,
                                 const QString &CodigoRuta);
// The launch form, until the production module installs it: receives the
// line's values and lets the user complete the launch.
std::function<void(const TLanzamientoOrden &Datos)> &GanchoLanzamientoOrden();

} // namespace qvn::accionespedido
