// The data a web order (basket) confirmation prints, written into the print
// engine's two tables in the way of the order confirmation: one header row
// per basket of the ranges (names, letterhead, copies, responsibility and,
// when valued, the discounts and the basket's totals) and its lines numbered
// from 1 (composed description, customer's codes and, when valued, the real
// and the theoretical prices of the customer's agreed prices). The column
// names are the vocabulary of the "Cesta" print formats. No widgets.
#pragma once

#include "ConfirmacionPedido.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace qvn {

// The structure texts of the header table ("Tabla Temporal 1", 49 columns)
// and of the lines table ("Tabla Temporal 2", 25 columns).
const QString &EstructuraCabeceraConfirmacionWeb();
const QString &EstructuraLineasConfirmacionWeb();

// What a basket line would cost by the customer's agreed prices.
struct TPrecioTeorico
{
    Decimal Precio, Dto1, Dto2, Dto3, Importe;
};
// None when the customer has no agreed price for the article.
std::optional<TPrecioTeorico> PrecioTeoricoLineaWeb(int CodigoCliente, const QString &CodigoArticulo,
                                                    const QDateTime &Fecha, const Decimal &Cantidad,
                                                    const Decimal &Cambio, int CodigoMoneda);

class TConfirmacionPedidoWeb
{
public:
    // Temporal and LTemporal are open on their structure texts.
    TConfirmacionPedidoWeb(TQVNTable &Temporal, TQVNTable &LTemporal, bool Valoradas);

    // Polled before each basket; true stops the fill (the preview's cancel).
    std::function<bool()> Cancelado;

    // Empties both tables and writes each basket of the ranges with its
    // lines: the baskets written.
    int Rellenar(const TRangosConfirmacion &Rangos);

private:
    void RellenarCabecera(TInsercionTabla &Cabecera, const QVariantMap &Cesta);
    void RellenarLineas(TInsercionTabla &Detalle, const QVariantMap &Cesta, const TRangosConfirmacion &Rangos);

    TQVNTable &Temporal;
    TQVNTable &LTemporal;
    bool Valoradas;
    QString Composicion;           // PARAPEDI.CfgDescripcionPedido or the default
    QStringList SinEspecificacion; // the lines' conditions, to empty their theoretical columns
    TCodigosArticuloConfirmacion Codigos;
};

} // namespace qvn
