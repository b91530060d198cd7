// The order-state service (global instance MDCommonComercial): the quantity
// shipped on an order line, a line's state after its deliveries change, the
// order's state recomputed from its lines, and a state text for display. It
// shows nothing and raises nothing: each operation returns its result and
// leaves any error in MsgCallBack. It works on the company connection of the
// form framework, inside any transaction the caller holds, so a caller's
// rollback undoes its state changes too. It also registers the database
// objects it calls: fnZembro_CantidadEnviadaPedido and spZembro_SetEstadoPedido.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QString>
#include <QStringList>
#include <memory>

namespace qvn {

namespace sql {
class Connection;
}

inline const QString EstadoPrevisto = QStringLiteral("Previsto");
inline const QString EstadoPendiente = QStringLiteral("Pendiente");
inline const QString EstadoTerminado = QStringLiteral("Terminado");
inline const QString EstadoAnulado = QStringLiteral("Anulado");
// The answer of ActualizarSituacionPedido that asks the caller to confirm.
inline const QString MsgReintentar = QStringLiteral("Reintentar");
inline const QString AccionTerminadoAPendiente = QStringLiteral("Terminado>Pendiente");

// The order's state its user lines' states give (no eco-tax line among them): blank states do not count;
// of the rest, all cancelled: "Anulado"; of the others, all delivered: "Terminado", all forecast:
// "Previsto"; anything else "Pendiente". Empty when no line counts: the order keeps its own.
QString EstadoSegunLineas(const QStringList &Estados);

// Registers the database function and procedure of the order states (once).
void RegistrarFuncionesEstadoPedido();

class TMDCommonComercial : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDCommonComercial(TComponent *AOwner = nullptr);
    ~TMDCommonComercial() override;

    // "ON": works on the company connection of the framework (ConnStr, when
    // not empty, names the connection; "Database" by default); "OFF": none.
    void SetConnection(const QString &Status, const QString &ConnStr);
    void SetMsgCallBack(const QString &M);
    const QString &MsgCallBack() const { return msgCallBack_; }

    Decimal CantidadEnviadaPedidoExacta(int NumeroRegistro, int Linea);
    double CantidadEnviadaPedido(int NumeroRegistro, int Linea);
    bool AsignaEstadoPedido(int NumeroRegistro);
    // The state EstadoSegunLineas gave of the lines the caller has just read, as AsignaEstadoPedido writes it.
    bool AsignaEstadoPedido(int NumeroRegistro, const QString &Estado);
    QString EstadoGlobalPedido(int NumeroRegistro, bool ServirPrevistoPorCantidad);
    bool ActualizarSituacionPedido(int NumeroRegistro, int Linea, const QString &Accion);

private:
    // The connection, or nullptr with MsgCallBack saying why.
    sql::Connection *Conexion();
    // Runs Cuerpo on the connection: MsgCallBack cleared first, a database
    // error appended to it instead of raised, and Defecto answered then.
    template <class R, class F> R Operacion(const R &Defecto, F Cuerpo);

    std::shared_ptr<sql::Connection> conexion_;
    QString msgCallBack_;
};

extern TMDCommonComercial *MDCommonComercial;

} // namespace qvn
