// A purchase order line made from a supplier offer line, with a new order
// header when no order is named.
#include "MDOfProveedor.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/AccesoEmpresa.h>
#include <platform/data/DatabaseError.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>

#include <optional>

namespace qvn {

namespace {

// How many numbers a new order header tries when others take them meanwhile.
constexpr int IntentosNumeroPedidoOferta = 100;

// The same list names the target columns of the header INSERT and the columns selected from
// OFERTAP, which keeps the two in step. A column added here must therefore exist under the same
// name in both PEDIDOC and OFERTAP.
const QString CamposCabeceraPedidoOferta = QStringLiteral(
    "CodigoProveedor, DtoComercial, DtoPPago, RgoFinanciacion, CodigoTransporte, CodigoFPago, Nombre, RazonSocial, "
    "Direccion, CodigoPostal, Poblacion, Provincia, Pais, CodigoMoneda, CodigoDireccionRecepcion");

} // namespace

void TMDOfProveedor::GeneraPedidoComprasOfertaProveedor(const QString &DatosOferta, int &NumeroPedido, int &LineaPedido)
{
    // Cleared before anything can return, so that each early exit reads as nothing written.
    NumeroPedido = 0;
    LineaPedido = 0;
    // Empty or non-numeric text converts to 0, which for the order number means a new order.
    const int PedidoDado = ValorParametro(QStringLiteral("NumeroPedido"), DatosOferta).trimmed().toInt();
    const int NumeroOferta = ValorParametro(QStringLiteral("NumeroOferta"), DatosOferta).trimmed().toInt();
    const int LineaOferta = ValorParametro(QStringLiteral("LineaOferta"), DatosOferta).trimmed().toInt();
    const std::optional<Decimal> Cantidad =
        NumeroValido(ValorParametro(QStringLiteral("Cantidad"), DatosOferta), QStringLiteral("Cantidad"));
    const auto Conexion = ConexionEmpresa();
    if (!Cantidad || !Conexion)
        return;
    try {
        // A line that is not there makes no order either: a header alone is no order.
        const QVariantMap Oferta = bd::Fila(QStringLiteral("SELECT TipoPortes, ") + CamposCabeceraPedidoOferta +
                                                QStringLiteral(" FROM OFERTAP WHERE NumeroOferta = ?"),
                                            {NumeroOferta});
        // Both the offer and its line are confirmed before the transaction starts. The INSERT ...
        // SELECT statements below would otherwise match no row and insert nothing without raising
        // an error.
        if (Oferta.isEmpty() ||
            !bd::Valor(QStringLiteral("SELECT 1 FROM LOFERTAP WHERE NumeroOferta = ? AND Linea = ?"),
                       {NumeroOferta, LineaOferta})
                 .isValid())
            return;
        // The offer's own carriage terms win; the purchasing parameters fill in only when they are
        // blank.
        QString Portes = Oferta.value(QStringLiteral("TipoPortes")).toString().trimmed();
        if (Portes.isEmpty())
            Portes = bd::Valor(QStringLiteral("SELECT TOP 1 TipoPortes FROM PARACCOM"), {}, bd::SiHayTabla())
                         .toString()
                         .trimmed();
        QVariant Cambio = bd::Valor(QStringLiteral("SELECT Cambio FROM MONEDA WHERE Codigo = ?"),
                                    {Oferta.value(QStringLiteral("CodigoMoneda"))});
        // A currency that is not found, or has no rate, is taken at 1.
        if (Cambio.isNull() || !Cambio.isValid())
            Cambio = 1;
        const bool Ampliada =
            ModuloDatos &&
            ModuloDatos->CampoParamGenerales(QStringLiteral("IncorporarDAmpliadaCompra")).trimmed() == u"SI";
        // Midnight of the current day, so the order header and its line carry the same date
        // without a time.
        const QDateTime Hoy(Clock::Today(), QTime(0, 0));

        // The lookups above are done first, which keeps the transaction down to the numbering and
        // the writes.
        TTransaccion Transaccion;
        if (!Transaccion.Iniciada())
            return;
        int Pedido = PedidoDado;
        try {
            if (Pedido == 0) {
                // On an empty table MAX is null and converts to 0, so the first order is number 1.
                Pedido = bd::Valor(QStringLiteral("SELECT MAX(NumeroPedido) FROM PEDIDOC")).toInt() + 1;
                // If the highest order is 41, 42 is tried first, then 43 if 42 was taken
                // meanwhile, up to 141 at the hundredth attempt. Only a primary key clash is
                // retried; other errors, and a clash on the last attempt, go to the outer handler,
                // which undoes the transaction.
                for (int Intento = 0;; ++Intento) {
                    try {
                        bd::Ejecutar(
                            QStringLiteral("INSERT INTO PEDIDOC (NumeroPedido, Fecha, ") + CamposCabeceraPedidoOferta +
                                QStringLiteral(", TipoPortes, Cambio, Estado) SELECT ?, ?, ") +
                                CamposCabeceraPedidoOferta +
                                QStringLiteral(", ?, ?, ? FROM OFERTAP WHERE NumeroOferta = ?"),
                            {Pedido, Hoy, Portes, Cambio, EstadoOfProveedor::Pendiente, NumeroOferta}, *Conexion);
                        break;
                    } catch (const std::exception &E) {
                        // Another station stored this number meanwhile: the next one, a bounded number of times.
                        if (ClaveViolada(E) != TClaveViolada::Primaria || Intento + 1 >= IntentosNumeroPedidoOferta)
                            throw;
                        ++Pedido;
                    }
                }
            }
            // A new order has no lines, so its first is 1; an existing order gets the number after
            // its highest, and gaps are not reused.
            const int Linea =
                bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM LPEDIDOC WHERE NumeroPedido = ?"), {Pedido}).toInt() +
                1;
            // Article, price, discounts and taxes are copied from the offer line inside the
            // database; the quantity is the one given by the caller. NumeroOferta and LineaOferta
            // are stored in the new line and link it back to its source.
            bd::Ejecutar(
                QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, Fecha, CodigoProveedor, CodigoArticulo, "
                               "PorcentajeIVA, PorcentajeRgo, Descripcion, DescripcionAmpliada, Version, Precio, Dto1, "
                               "Dto2, Dto3, Importe, FechaEntrega, Cantidad, NumeroOferta, LineaOferta, Estado) "
                               "SELECT ?, ?, ?, O.CodigoProveedor, L.CodigoArticulo, L.PorcentajeIVA, "
                               "L.PorcentajeRgo, L.Descripcion, ") +
                    (Ampliada ? QStringLiteral("L.DescripcionAmpliada") : QStringLiteral("''")) +
                    QStringLiteral(", L.Version, L.Precio, L.Dto1, L.Dto2, L.Dto3, L.Importe, L.FechaEntrega, ?, "
                                   "L.NumeroOferta, L.Linea, ? FROM LOFERTAP L JOIN OFERTAP O ON O.NumeroOferta = "
                                   "L.NumeroOferta WHERE L.NumeroOferta = ? AND L.Linea = ?"),
                {Pedido, Linea, Hoy, Cantidad->ToVariant(), EstadoOfProveedor::Pendiente, NumeroOferta, LineaOferta},
                *Conexion);
            // The offer line is accepted in the same transaction, so it cannot be marked without
            // its order line existing. The offer's global state is not recomputed here.
            bd::Ejecutar(QStringLiteral("UPDATE LOFERTAP SET Estado = ? WHERE NumeroOferta = ? AND Linea = ?"),
                         {EstadoOfProveedor::Aceptada, NumeroOferta, LineaOferta}, *Conexion);
            // The caller's numbers are filled only after the commit succeeds, so they never name
            // an order that was rolled back.
            if (!Transaccion.Finalizar())
                return;
            NumeroPedido = Pedido;
            LineaPedido = Linea;
        } catch (const std::exception &E) {
            // A failure in any of the three writes undoes them all, including a header just
            // created, and the answers stay 0.
            Transaccion.Deshacer();
            MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.") +
                         QStringLiteral("\r\n") + QString::fromUtf8(E.what()));
        }
    } catch (const sql::SqlError &E) {
        // Reached by SQL errors outside the inner block, such as a failed lookup, when nothing has
        // been written yet.
        MensajeAviso(QString::fromUtf8(E.what()));
    }
}

} // namespace qvn
