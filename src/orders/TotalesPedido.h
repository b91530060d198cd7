// The totals of a customer order, through the one tax-base calculation of the
// sales documents: the database function fnZembro_CalculaTotalesPedido
// (order number, options) answers them as name=value lines ("." decimals, no
// thousands separator), so that queries and listings reach them in SQL as the
// order module does. The order's user lines (below 9000) with an amount count
// ("ExcluirAnulados" leaves cancelled lines out), its eco-tax lines when the
// company has the tax, and the header's freight; an order of a series whose
// VAT modality is "IVA Incluido" has its amounts split. "EnMonedaBase"
// converts each amount at the order's rate; the total is then their sum.
#pragma once

#include <documentos/TotalesDocumento.h>
#include <platform/rtl/Decimal.h>

#include <QMap>
#include <QString>
#include <QVariantList>
#include <array>
#include <optional>

namespace qvn {

namespace sql {
class Connection;
}

// TTotalesPedido: the order's totals, exact. Rates 1 to 3 are filled; a
// fourth combination counts in the sums but has no entry.
struct TTotalesPedido
{
    Decimal ImporteDtoComercial;
    Decimal ImporteDtoEspecial;
    Decimal ImporteDtoPPago;
    Decimal ImporteRgoFinanciacion;
    Decimal Subtotal;
    Decimal BaseImponible;
    Decimal Impuestos;
    Decimal TotalPedido;
    Decimal PesoNeto;
    std::array<Decimal, 10> BaseImponibleIVA{};
    std::array<Decimal, 10> PorcentajeIVA{};
    std::array<Decimal, 10> ImporteIVA{};
    std::array<Decimal, 10> PorcentajeRgo{};
    std::array<Decimal, 10> ImporteRgo{};
    // The state its lines give (EstadoSegunLineas), read with them: only when cancelled lines are left out.
    std::optional<QString> EstadoLineas;
};

// The function's answer for an order read on the connection.
QString TextoTotalesPedido(sql::Connection &Conexion, int NumeroRegistro, const QString &Params);
// The answer read back; a missing key (or an error text) gives 0.
TTotalesPedido LeerTotalesPedido(const QString &Texto);
// The figures of that answer, as they are, for an order read on the
// connection; all 0 when there is no such order.
TTotalesPedido CalcularTotalesPedido(sql::Connection &Conexion, int NumeroRegistro, const QString &Params);

// The totals the function answers with the options Params, as its figures
// before they are written as text, for every order whose header (alias P)
// meets Condicion, the program's condition with its values bound in order:
// all read in one statement, by order. Without ConPesoNeto the lines'
// articles are not read and PesoNeto stays 0.
QMap<qint64, TTotalesPedido> TotalesPedidos(sql::Connection &Conexion, const QString &Condicion,
                                            const QVariantList &Valores, const QString &Params,
                                            bool ConPesoNeto = true);

// The total in the base currency the function answers ("EnMonedaBase"), and
// the sum of the lines with their taxes, of every order whose header (alias P)
// meets Condicion, the program's condition with its values bound in order:
// all read in one statement, by order, with the caller's own columns of each
// line.
QMap<qint64, TTotalEnMonedaBase> TotalesPedidosEnMonedaBase(sql::Connection &Conexion, const QString &Condicion,
                                                            const QVariantList &Valores, const TColumnasLinea &Propias);

// Registers fnZembro_CalculaTotalesPedido (once).
void RegistrarFuncionTotalesPedido();

} // namespace qvn
