// The totals of purchase documents, one calculation for orders and goods
// receipts (and the invoices made from receipts): the lines' amounts grouped
// by VAT and surcharge rate, the header's discounts taken side by side or in
// cascade as the general parameter DtosCascadaCompra says, the financing
// surcharge (bearing VAT when IVARgoFinanciacionCompra is "SI"), a receipt's
// freight and packing after the discounts, up to ten rate groups answered
// (more are counted in the sums and reported as GruposIVA). The database
// functions fnZembro_CalculaTotalesPedidoProveedor and
// fnZembro_CalculaTotalesRegEntrada (number, options) answer them as
// name=value lines with "." decimals; "EnMonedaBase" converts each amount at
// the document's rate, "ExcluirAnulados" leaves cancelled lines out. The
// procedure spZembro_SetEstadoPedidoC sets an order's state from its lines.
#pragma once

#include <genew/core/SentenciasBD.h>
#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace qvn {

namespace sql {
class Connection;
}

inline constexpr int MaximoGruposIVACompra = 10;

struct TTotalesPedidoC
{
    Decimal ImporteDtoComercial;
    Decimal ImporteDtoEspecial;
    Decimal ImporteDtoPPago;
    Decimal ImporteRgoFinanciacion;
    Decimal BaseImponibleRgoFinanciacion;
    Decimal Subtotal;
    Decimal BaseImponible;
    Decimal Impuestos;
    Decimal TotalPedido;
    std::array<Decimal, MaximoGruposIVACompra> BaseImponibleIVA{};
    std::array<Decimal, MaximoGruposIVACompra> PorcentajeIVA{};
    std::array<Decimal, MaximoGruposIVACompra> PorcentajeRgo{};
    std::array<Decimal, MaximoGruposIVACompra> ImporteIVA{};
    std::array<Decimal, MaximoGruposIVACompra> ImporteRgo{};
    // Rate groups of the document; those past MaximoGruposIVACompra have no entry.
    int GruposIVA = 0;
};

struct TTotalesRegEntrada
{
    Decimal ImporteDtoComercial;
    Decimal ImporteDtoEspecial;
    Decimal ImporteDtoPPago;
    Decimal ImporteRgoFinanciacion;
    Decimal Subtotal;
    Decimal BaseImponible;
    Decimal Impuestos;
    Decimal TotalRegEntrada;
};

// The figures of a purchase invoice made from goods receipts: the lines of
// the receipts marked with the invoice, the discounts and surcharge of the
// last receipt, every receipt's packing and "En Factura" freight (never
// discounted), the three bases of the register in order of first appearance,
// and the total with the VAT the origin bears ("Intracomunitario" and
// "Plaza-Exenta" none, "Inversion SP" and "Intracomunitario SP" only that of
// bases 2 and 3) and no equivalence surcharge.
struct TTotalesFacturaC
{
    int CodigoMoneda = 0;
    int Decimales = 2;
    Decimal ImporteBruto, ImporteEmbalaje, ImportePortes, Cambio, DtoPPago, RgoFinanciacion, DtoComercial, DtoEspecial,
        PorcentajeIVAPortes, PorcentajeRgoPortes, ImporteDtoComercial, ImporteDtoEspecial, ImporteDtoPPago,
        ImporteRgoFinanciacion, ImporteAnticipo;
    std::array<Decimal, 3> PorcentajeIVA{}, PorcentajeRgo{}, BaseImponible{}, ImporteIVA{}, ImporteRgo{};
    Decimal TotalFactura;
    QString Origen;
    // AvisoBasesInsuficientes when the invoice cannot be registered: more
    // than three rates, or an untaxed surcharge with no base to hold it.
    QString Aviso;
};
TTotalesFacturaC TotalesFacturaC(const bd::TConexionSentencia &Conexion, const QList<qint64> &Registros,
                                 const QString &NumeroFactura, const QString &Origen);

// The functions' answers for an order or a receipt read on the connection;
// empty when there is no such document.
QString TextoTotalesPedidoC(sql::Connection &Conexion, qint64 NumeroPedido, const QString &Opciones);
QString TextoTotalesRegEntrada(sql::Connection &Conexion, qint64 NumeroRegistro, const QString &Opciones);
// An answer read back: a missing name, or a value that is not a number, gives 0.
TTotalesPedidoC LeerTotalesPedidoC(const QString &Texto);
TTotalesRegEntrada LeerTotalesRegEntrada(const QString &Texto);

// The header state the lines' states give: every line "Anulado" ->
// "Anulado"; every line "Terminado" or "Anulado", one at least "Terminado"
// -> "Terminado"; otherwise "Pendiente"; no lines -> empty (unchanged).
QString EstadoPedidoCSegunLineas(const QStringList &Estados);

// Registers the two functions and the procedure (once).
void RegistrarObjetosCompras();

} // namespace qvn
