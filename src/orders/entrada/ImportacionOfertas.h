// The rules of bringing quotation lines into an order, without a window: the
// state a marked quotation line is proposed, whether the marked lines are
// less than one whole quotation, the customer's offered lines to choose
// from, and the quotation header's values an order copies.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qvn::importacionofertas {

// A marked quotation line: the quantity to order and the state the
// quotation line takes ("Denegada": no order line, the state all the same).
struct TLineaElegida
{
    int NumeroOferta = 0;
    int Linea = 0;
    Decimal Cantidad;
    QString Estado;
};

// "Aceptada" when what the line still has to accept is at most Cantidad
// (within 0.00001), else "Ofertada".
QString EstadoPropuesto(const Decimal &PendienteAceptar, const Decimal &Cantidad);

// Whether the lines are less than one whole quotation: they span more than
// one, or do not count every line of theirs (in any state), or their
// quantities do not sum to its total. False for no lines.
bool EsOfertaParcial(const QList<TLineaElegida> &Lineas);

// The customer's quotations in state "Ofertada", by number.
QList<QVariantMap> OfertasCliente(int CodigoCliente);
// A quotation's lines in state "Ofertada", by line.
QList<QVariantMap> LineasOfertadas(int NumeroOferta);

// The quotation header's columns an order copies, under the order's names
// (its "SuReferencia" is the order's "SuPedido").
const QList<QPair<QString, QString>> &CamposCabecera();

} // namespace qvn::importacionofertas
