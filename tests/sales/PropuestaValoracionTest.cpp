// A work order's valuation proposal, without a window: the margin and price
// rules of its grid, the lines of an order with a price of its own
// (quantities only) and of one without (costed and priced by the default
// margins: materials at their average cost, labour at the hours' average or
// the default rate, expenses, outside work by unit amount), and a company
// without the work-order tables.
#include "VentasFixture.h"

#include <support/ImprimirQString.h>

#include <sales/PropuestaValoracion.h>

using namespace qvn;
using namespace qvn::test;
namespace pv = qvn::propuestavaloracion;

namespace {

// Sets up a customer on tariff 1 and two articles that differ on purpose: A-001 has a cost of 8
// and no tariff price, while B-002 has a tariff price of 3 and no cost. Each pricing path can then
// be told from the other by its figures.
class PropuestaValoracionTest : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("CLIENTE"), QStringLiteral("TARIFA")}, QStringLiteral("NO"));
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, Tarifa) VALUES (7, 'Siete', 1, 1)");
        Empresa("UPDATE ARTICULO SET PrecioStandard = 8 WHERE Codigo = 'A-001'");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('B-002', 'Tuerca')");
        Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('B-002', 1, 3)");
        // The general parameters are replaced by one row with a different margin for materials
        // (25), labour (10) and outside work (50), so a line priced with the wrong margin shows
        // up.
        Empresa("DELETE FROM PARAGENE");
        Empresa("INSERT INTO PARAGENE (IdRegistro, MargenBeneficioMaterial, MargenBeneficioManoObra, "
                "MargenBeneficioExternos) VALUES (1, 25, 10, 50)");
        // The row was changed directly in the database, so the module's parameters have to be read
        // again before a proposal uses them.
        Modulo().ParamGenerales->Refresh();
    }
    // Called by the tests that need work orders and not by SetUp, because the last test depends on
    // these tables being absent.
    void TablasOrdenes()
    {
        for (const char *tabla :
             {"CREATE TABLE ORDENF (NumeroOrden INT, CodigoArticulo VARCHAR(30), Descripcion VARCHAR(40), "
              "DescripcionAmpliada TEXT, Cantidad FLOAT, PrecioVenta FLOAT, PrecioKilometro FLOAT, Situacion "
              "VARCHAR(20), FechaFinal DATETIME, NumeroAlbaran TEXT)",
              "CREATE TABLE PARTMATF (NumeroOrden INT, CodigoArticulo VARCHAR(30), Descripcion VARCHAR(40), Cantidad "
              "FLOAT)",
              "CREATE TABLE PARTEF (NumeroOrden INT, Tiempo FLOAT, Importe FLOAT, ImporteGastos FLOAT, Kilometros "
              "FLOAT)",
              "CREATE TABLE LENTRADA (Destino VARCHAR(30), Descripcion VARCHAR(40), DescripcionAmpliada TEXT, "
              "Cantidad FLOAT, Importe FLOAT)",
              "CREATE TABLE PARAFABR (TarifaPTrabajoEnAlbaran VARCHAR(20), PrecioHoraMO FLOAT, IncluirGastosEnCostes "
              "VARCHAR(2))"})
            Empresa(QString::fromUtf8(tabla));
        // Order 15 has no sale price, so its lines are costed; order 16 has a price of 100 and
        // takes the other path.
        Empresa("INSERT INTO ORDENF VALUES (15, '', 'Reparación bomba', 'Cambio de juntas', 1, 0, 0.5, 'Abierta', "
                "NULL, ''), (16, 'A-001', 'Montaje', '', 2, 100, 0, 'Abierta', NULL, '')");
        // Order 15 uses the same screw in two parts, 3 and 1, to be gathered into a single line of
        // 4. The tape has no article code.
        Empresa("INSERT INTO PARTMATF VALUES (15, 'A-001', 'Tornillo', 3), (15, 'A-001', 'Tornillo', 1), (15, '', "
                "'Cinta', 2), (16, 'A-001', 'Tornillo', 5)");
        Empresa("INSERT INTO PARTEF VALUES (15, 1.5, 45, 5, 10), (15, 2, 80, 0, 0), (16, 1, 30, 0, 0)");
        // The order number is embedded in the destination text. The second row belongs to order
        // 150, whose number begins with 15, and must not be picked up for order 15.
        Empresa("INSERT INTO LENTRADA VALUES ('UE:15/1', 'Torneado', 'Pieza 3', 2, 40), ('UE:150/1', 'Otra', '', "
                "1, 99)");
        Empresa("INSERT INTO PARAFABR VALUES ('', 30, 'SI')");
    }
    // Each line as description|extended|quantity|cost|margin|price|amount.
    static QStringList Texto(const QList<pv::TLineaPropuesta> &Lineas)
    {
        QStringList filas;
        // Trailing zeros are dropped, so 10 and 10.00 read the same and the comparisons depend on
        // the value alone.
        const auto n = [](const Decimal &D) { return D.Normalized().ToString(); };
        for (const pv::TLineaPropuesta &l : Lineas)
            filas << QStringList{l.Descripcion,
                                 QString(l.DescripcionAmpliada).replace(QStringLiteral("\r\n"), QStringLiteral("·")),
                                 n(l.Cantidad),
                                 n(l.PrecioCoste),
                                 n(l.PorcentajeMargen),
                                 n(l.PrecioVenta),
                                 n(l.Importe)}
                         .join(u'|');
        return filas;
    }
    pv::TDestino destino{7, QDateTime(QDate(2025, 6, 2), QTime(0, 0)), 1, Decimal(1)};
};

} // namespace

TEST_F(PropuestaValoracionTest, AMarginSetsThePriceAndAPriceTheMargin)
{
    // Each row gives either a margin or a price, with nullptr for the other. Cost 8 at 25 % gives
    // 10, and three units make 30; in reverse, a price of 12 over a cost of 8 is a margin of 50 %.
    // With no cost there is nothing to divide by, so a typed price leaves the margin at 0.
    const struct
    {
        const char *coste, *margen, *precio; // the margin typed when no price is given
        const char *margenFinal, *precioFinal, *importe;
    } casos[] = {
        {"8", "25", nullptr, "25", "10", "30"}, {"8", nullptr, "12", "50", "12", "36"},
        {"0", "25", nullptr, "25", "0", "0"}, // no cost: the margin alone
        {"0", nullptr, "12", "0", "12", "36"},  {"7", "10", nullptr, "10", "7.7", "23.1"},
    };
    for (const auto &c : casos) {
        pv::TLineaPropuesta l;
        l.Cantidad = Decimal(3);
        l.PrecioCoste = Decimal::FromString(QString::fromLatin1(c.coste));
        // The pointer that is set picks the direction: from margin to price, or from price to
        // margin. Both calls also recompute the amount.
        if (c.margen)
            pv::AsignarMargen(l, Decimal::FromString(QString::fromLatin1(c.margen)), 1);
        else
            pv::AsignarPrecioVenta(l, Decimal::FromString(QString::fromLatin1(c.precio)), 1);
        EXPECT_EQ(QStringList({l.PorcentajeMargen.Normalized().ToString(), l.PrecioVenta.Normalized().ToString(),
                               l.Importe.Normalized().ToString()}),
                  QStringList({QString::fromLatin1(c.margenFinal), QString::fromLatin1(c.precioFinal),
                               QString::fromLatin1(c.importe)}))
            << c.coste << ' ' << (c.margen ? c.margen : c.precio);
    }
    // A discount is applied when the amount is recomputed.
    pv::TLineaPropuesta l;
    // The discount is set before the margin because assigning the margin is what recomputes the
    // amount: 8 plus 25 % is 10, five units make 50, and 10 % off leaves 45.
    l.Cantidad = Decimal(5);
    l.PrecioCoste = Decimal(8);
    l.Dto1 = Decimal(10);
    pv::AsignarMargen(l, Decimal(25), 1);
    EXPECT_EQ(l.Importe.Normalized().ToString(), QStringLiteral("45"));
}

TEST_F(PropuestaValoracionTest, AnOrderWithoutAPriceIsCostedAndPricedByTheDefaultMargins)
{
    TablasOrdenes();
    // The headings carry zero quantities and amounts. Labour's unit cost is rounded to six
    // decimals, 125 / 3.5 = 35.714286, yet the amount still comes to 137.5. Expenses take the
    // labour margin, 10 + 10 % = 11. Outside work divides its amount by its quantity, 40 / 2 = 20,
    // and its 50 % margin gives 30 each.
    EXPECT_EQ(Texto(pv::CalcularPropuesta(15, {}, destino)),
              (QStringList{
                  QStringLiteral("Reparación bomba|OT:15·Cambio de juntas|1|0|0|0|0"),
                  QStringLiteral("-Lista de Materiales de la Orden Nº 15: ||0|0|0|0|0"),
                  // No article: no cost, and no range terms price it.
                  QStringLiteral("Cinta||2|0|0|0|0"),
                  QStringLiteral("Tornillo|C.Artículo: A-001|4|8|25|10|40"),
                  // 125.00 over 3.5 hours, 10 % on top: 137.50.
                  QStringLiteral("-Mano de Obra de la Orden Nº 15||3.5|35.714286|10|39.285715|137.5"),
                  // 5.00 of expenses and 10 km at 0.50.
                  QStringLiteral("-Gastos de la Orden Nº 15||1|10|10|11|11"),
                  QStringLiteral("-Lista de Trabajos de la Orden Nº 15: ||0|0|0|0|0"),
                  QStringLiteral("Torneado|Pieza 3|2|20|50|30|60"),
              }));

    // Labour billed at the default rate; materials at sale prices come from the customer's terms only.
    Empresa("UPDATE PARAFABR SET TarifaPTrabajoEnAlbaran = 'Por Defecto', IncluirGastosEnCostes = 'NO'");
    // The tape becomes an article with a tariff price, so the next proposal has one material with
    // customer terms and one without.
    Empresa("UPDATE PARTMATF SET CodigoArticulo = 'B-002', Descripcion = 'Tuerca' WHERE Descripcion = 'Cinta'");
    pv::TOpciones opciones;
    opciones.IncluirTrabajosExternos = false;
    opciones.UtilizarPrecioVenta = true;
    // The order's own line and the materials heading are skipped. The screw has no tariff price,
    // so it stays at 0 in spite of its cost of 8, as the default margin does not step in. Tuerca
    // takes 3 from tariff 1. Labour is 30 plus 10 %, 33 an hour, for 3.5 hours. The expenses line
    // and the outside work with its heading are gone.
    EXPECT_EQ(Texto(pv::CalcularPropuesta(15, opciones, destino)).mid(2),
              (QStringList{QStringLiteral("Tornillo|C.Artículo: A-001|4|8|0|0|0"),
                           QStringLiteral("Tuerca|C.Artículo: B-002|2|0|0|3|6"),
                           QStringLiteral("-Mano de Obra de la Orden Nº 15||3.5|30|10|33|115.5")}));

    // Parts of no time cost nothing.
    Empresa("UPDATE PARAFABR SET TarifaPTrabajoEnAlbaran = ''");
    // The parts keep their amounts of 45 and 80 and lose only their hours, so the average has a
    // zero divisor; the cost must come out as 0.
    Empresa("UPDATE PARTEF SET Tiempo = 0");
    opciones.IncluirMateriales = false;
    // With materials left out, labour follows directly after the order's line. Using value(1)
    // gives an empty text if that line is missing, so the test fails instead of reading past the
    // list's end.
    EXPECT_EQ(Texto(pv::CalcularPropuesta(15, opciones, destino)).value(1),
              QStringLiteral("-Mano de Obra de la Orden Nº 15||0|0|10|0|0"));
}

TEST_F(PropuestaValoracionTest, AnOrderWithItsOwnPriceCarriesQuantitiesOnly)
{
    TablasOrdenes();
    // The order's 2 units at 100 already make the 200, so the screws and the hour of labour are
    // listed without cost, margin or price; pricing them too would charge the work twice. The
    // article's cost of 8 must not appear either.
    EXPECT_EQ(Texto(pv::CalcularPropuesta(16, {}, destino)),
              (QStringList{QStringLiteral("Montaje|OT:16·|2|0|0|100|200"),
                           QStringLiteral("-Lista de Materiales de la Orden Nº 16: ||0|0|0|0|0"),
                           QStringLiteral("Tornillo|C.Artículo: A-001|5|0|0|0|0"),
                           QStringLiteral("-Mano de Obra de la Orden Nº 16||1|0|0|0|0")}));
}

TEST_F(PropuestaValoracionTest, ACompanyWithoutWorkOrdersHasNoProposal)
{
    // The tables were never created here, so the calculation has to return an empty list and not
    // fail on the first query.
    EXPECT_TRUE(pv::CalcularPropuesta(15, {}, destino).isEmpty());
}
