// A customer order from chosen quotation lines: one PEDIDO header from the
// quotation's header (its reference as "Su Pedido", the customer's CIF, the
// series' payment method and freight VAT when numbered by series), one
// LPEDIDO line per quotation line with the link back, and those quotation
// lines "Aceptada", all in one unit of work with the copies the user asked
// for (extended descriptions to the articles, attached documents to the order). The order number is the order
// module's next; a clash with a number another user stored meanwhile takes
// the next one, a bounded number of times.
#pragma once

#include <QList>
#include <QString>

namespace qvn {

struct TPedidoDesdeOferta
{
    int NumeroRegistro = 0; // the order written, 0 when none
    QString Motivo;         // why nothing was written
};

// A line that already has an order line: its number, 0 when none has.
int LineaConPedido(int NumeroOferta, const QList<int> &Lineas);

// What goes with the order, as the user answered once for the form.
struct TCopiasPedidoOferta
{
    bool DescripcionAmpliadaArticulo = false; // each line's extended description, when it has one, to its article
    bool DocumentacionElectronica = false;    // the quotation's attached documents to the order
};

// CodigoSerie -1 without numbering by series. The copies are part of the unit of work.
TPedidoDesdeOferta GenerarPedidoDesdeOferta(int NumeroOferta, const QList<int> &Lineas, int CodigoSerie = -1,
                                            const TCopiasPedidoOferta &Copias = {});

} // namespace qvn
