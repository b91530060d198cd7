/*
 * Matches the quantities of a delivery against pending order lines and reads those lines from the
 * database. EsPedidoParcial joins the pieces: it reads an order's lines with
 * LineasPendientesPedido, asks Ganchos() what each still has to ship and lets EstadoLinea decide
 * whether the chosen quantity ends it. The one piece of shared state is the hook table behind
 * Ganchos(). LineasPendientesCliente bypasses it and has the database work out the pending
 * quantity, so replacing a hook does not change that column.
 */
#include "SeleccionPedidos.h"

#include "ImportacionPedidos.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <orders/MDCommonComercial.h>
#include <warehouse/MDAlmacen.h>

#include <QRegularExpression>

namespace qvn::seleccionpedidos {

using namespace ventas;

namespace {

// A quantity short of the pending one by no more than this still ends the line.
const Decimal Tolerancia = Decimal::FromString(QStringLiteral("0.00001"));

} // namespace

QString EstadoLinea(const Decimal &Pendiente, const Decimal &Cantidad)
{
    return Pendiente <= Cantidad + Tolerancia ? EstadoTerminado : EstadoPendiente;
}

// Pendientes {5, 0, 10} with Cantidad 8 gives {0, 5} and {2, 3}. What the candidates cannot absorb
// is dropped without notice: with Cantidad 20 the takes add up to 15, so a caller that cares must
// compare the sum. A zero or negative Cantidad gives an empty list.
QList<TToma> RepartirCantidad(const QList<Decimal> &Pendientes, Decimal Cantidad)
{
    QList<TToma> tomas;
    for (int i = 0; i < Pendientes.size() && Cantidad.Sign() > 0; ++i) {
        const Decimal &pendiente = Pendientes[i];
        if (pendiente.Sign() <= 0)
            continue;
        // Taking the smaller of the two keeps Cantidad from going below zero, which is what ends
        // the loop.
        const Decimal toma = pendiente >= Cantidad ? Cantidad : pendiente;
        tomas.append({i, toma});
        Cantidad = Cantidad - toma;
    }
    return tomas;
}

QStringList LineasOrdenTrabajo(const QString &NumeroPedido)
{
    QString texto = NumeroPedido;
    // Blanks go before the split, so an item made only of blanks becomes empty and is skipped:
    // "15/1, ,17/2" gives two items.
    texto.remove(QRegularExpression(QStringLiteral("\\s")));
    return texto.split(u',', Qt::SkipEmptyParts);
}

QString PedidoDeLinea(const QString &Item)
{
    // An item without "/" comes back whole.
    return Item.section(u'/', 0, 0);
}

Decimal CantidadLotes(const QString &DatosLotes)
{
    Decimal total;
    // Only the CR LF pair separates lines; a lone LF stays inside its field. "L1;4" and "L2;6" on
    // two lines total 10.
    for (const QString &linea : DatosLotes.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        total = total + importacionpedidos::CantidadLista(linea.section(u';', 1, 1));
    return total;
}

Decimal NumeroTecleado(const QString &Texto)
{
    return TMDFacturacion::NumeroDeTexto(Texto);
}

bool EsPedidoParcial(const QList<TLineaElegida> &Lineas)
{
    if (Lineas.isEmpty())
        return false;
    const int pedido = Lineas.first().NumeroRegistro;
    QMap<int, Decimal> elegidas;
    for (const TLineaElegida &l : Lineas) {
        if (l.NumeroRegistro != pedido)
            return true;
        // The same order line may be chosen more than once, so its quantities are added before
        // comparing: 4 and 6 against 10 pending take the whole line.
        elegidas[l.Linea] = elegidas.value(l.Linea) + l.Cantidad;
    }
    for (const QVariantMap &linea : LineasPendientesPedido(pedido)) {
        const int numero = linea.value(QStringLiteral("Linea")).toInt();
        // The contains test is needed on its own: a line nobody chose but with 0 pending would
        // pass EstadoLinea as finished.
        if (!elegidas.contains(numero) ||
            EstadoLinea(Ganchos().CantidadPteEnviarPedido(pedido, numero), elegidas.value(numero)) != EstadoTerminado)
            return true;
    }
    return false;
}

QList<QVariantMap> LineasPendientesPedido(int NumeroRegistro)
{
    return bd::Filas(
        QStringLiteral("SELECT NumeroRegistro, Linea, CodigoArticulo, Descripcion, FechaEntrega, Estado, "
                       "SuLineaPedido, Version, NumeroOrden FROM LPEDIDO WHERE NumeroRegistro = ? AND Estado "
                       "= 'Pendiente' ORDER BY Linea"),
        {NumeroRegistro});
}

QList<QVariantMap> LineasPendientesCliente(int CodigoCliente)
{
    // The warehouse's own figure, as its member answers it for one line.
    const QString pendiente = MDAlmacen
                                  ? QStringLiteral("dbo.fnZembro_CantidadPteEnviarPedido(L.NumeroRegistro, L.Linea)")
                                  : QStringLiteral("0");
    // The spliced text is one of two fixed fragments; the customer code is bound.
    return bd::Filas(
        QStringLiteral("SELECT L.NumeroRegistro, L.Linea, L.CodigoArticulo, L.Descripcion, L.FechaEntrega, "
                       "L.Estado, L.SuLineaPedido, L.Version, L.NumeroOrden, ") +
            pendiente +
            QStringLiteral(" AS CantidadPendiente FROM LPEDIDO L JOIN PEDIDO P ON P.NumeroRegistro = "
                           "L.NumeroRegistro WHERE P.Estado = 'Pendiente' AND P.CodigoCliente = ? AND L.Estado = "
                           "'Pendiente' ORDER BY L.NumeroRegistro, L.Linea"),
        {CodigoCliente});
}

QList<QVariantMap> LineasPendientesArticulo(const QString &CodigoArticulo, const QString &Version, int CodigoCliente)
{
    // ISNULL lets a line with a NULL Version be compared as '', since NULL = ? matches no row. The
    // order's own state is not checked here, unlike in LineasPendientesCliente.
    return bd::Filas(
        QStringLiteral("SELECT NumeroRegistro, Linea, CodigoArticulo, Descripcion, FechaEntrega, NumeroOrden "
                       "FROM LPEDIDO WHERE CodigoArticulo = ? AND Estado = 'Pendiente' AND ISNULL(Version, "
                       "'') = ? AND CodigoCliente = ? ORDER BY FechaEntrega, NumeroRegistro, Linea"),
        {CodigoArticulo, Version, CodigoCliente});
}

TGanchosSeleccionPedidos &Ganchos()
{
    // Built on the first call and shared from then on; an assignment through the returned
    // reference affects later callers until it is put back. The lambdas follow the field order of
    // the struct, and the first two have the same signature, so swapping them would still compile.
    // Each looks at MDAlmacen when called, not when the table is built.
    static TGanchosSeleccionPedidos ganchos{
        [](int NumeroRegistro, int Linea) {
            return MDAlmacen ? MDAlmacen->CantidadPteEnviarPedido(NumeroRegistro, Linea) : Decimal();
        },
        [](int NumeroRegistro, int Linea) {
            return MDAlmacen ? MDAlmacen->CantidadEnviadaPedido(NumeroRegistro, Linea) : Decimal();
        },
        [](const QString &CodigoArticulo, int CodigoCliente) {
            return MDAlmacen ? MDAlmacen->CantidadPteEnviar(CodigoArticulo, QStringLiteral("CodigoCliente = ") +
                                                                                QString::number(CodigoCliente))
                             : Decimal();
        },
        [](const QString &CodigoAlmacen, const QString &CodigoArticulo, const QString &LotesDefecto,
           const Decimal &Cantidad, const QString &TipoUnidad, const QString &Version) {
            return MDAlmacen ? MDAlmacen->ListaNumerosLote(CodigoAlmacen, CodigoArticulo, LotesDefecto, Cantidad,
                                                           TipoUnidad, Version)
                             : QString();
        },
        [](int NumeroOrden) { return MDAlmacen ? MDAlmacen->ListaNumerosLoteOF(NumeroOrden) : QString(); },
    };
    return ganchos;
}

} // namespace qvn::seleccionpedidos
