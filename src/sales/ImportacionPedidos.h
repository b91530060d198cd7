// The rules of importing customer order lines into a delivery note, without
// a window: the batch list an order line is served from, its quantity cut
// into one delivery-note line per batch, the header a new note copies from
// its first order (with the selected orders' weights and freight summed),
// and the values of each delivery-note line. The note form (its order
// import) asks for them and posts what they give through its own datasets.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace qvn::importacionpedidos {

// One delivery-note line's share of an order line.
struct TTramo
{
    QString Lote;
    QString Almacen;
    Decimal Cantidad;
};

// A quantity of a batch list, in the user's number format ("1.000" is a
// thousand, "2,5" two and a half; StrToDecimal); 0 when it is no number.
Decimal CantidadLista(const QString &Texto);

// Cantidad served from Lista (CR LF lines of batch;quantity;expiry;warehouse,
// quantities in the user's number format): each entry taken whole while it
// fits, the last one cut and its rest left first in Lista; an entry without
// warehouse takes AlmacenSalida. Without batch control, or for a quantity of
// 0 or less, one share without batch. Convertir turns a listed quantity into
// the sale unit. An empty list serves nothing.
QList<TTramo> RepartirLotes(QString &Lista, const Decimal &Cantidad, bool ControlLotes, const QString &AlmacenSalida,
                            const std::function<Decimal(const Decimal &)> &Convertir);

// The header columns a new note copies from its order under the same name.
const QStringList &ColumnasCabeceraPedido();

// The six figures of the selected orders added up, each order once.
struct TSumasPedidos
{
    Decimal PesoNeto, PesoBruto, Volumen, NumeroBultos, ImportePortes, ImporteEmbalaje;
    bool VariosPedidos = false;
};
TSumasPedidos SumarPedidos(const QList<int> &Pedidos);

// The advance a new note carries from its order: the order's, unless an
// earlier note of that order already carried one.
Decimal AnticipoPedido(int NumeroRegistro, const Decimal &AnticipoDelPedido);

} // namespace qvn::importacionpedidos
