// What a sales line asks the warehouse module: the VAT and surcharge of the
// effective modality, freight's, the commission type, the customer's price
// and discounts by layer, range and currency, and the exact line amount.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

#include <genew/modulo/ModuloDatos.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Each test starts from one small company: article A with VAT type 2 and alternative type 3, two
// rates, and two customers whose modality, rate, discount and currency all differ. The expected
// figures below come straight from these rows, so changing one of them here shifts results in
// several tests.
class PreciosVentaTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("PARAGENE"), QStringLiteral("ARTICULO"),
                              QStringLiteral("TARIFA"), QStringLiteral("CLIENTE"), QStringLiteral("MONEDA")}));
        // Types 1, 2 and 3 pair 21 with 5.2, 10 with 1.4 and 4 with 0.5, so an expected rate and
        // surcharge show which type was picked. Freight is given type 1, which differs from both
        // types of article A.
        Empresa("INSERT INTO PARAGENE (IdRegistro, TipoIVAPortesVenta, NumeroDtosLineaVenta, CodigoMonedaBase, IVA1, "
                "IVA2, IVA3, Recargo1, Recargo2, Recargo3) VALUES (1, 1, 3, 1, 21, 10, 4, 5.2, 1.4, 0.5)");
        Empresa(
            "INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2), (2, 'USD', 2, 2)");
        // The modules again, now that the company's parameters exist.
        almacen.reset();
        // The warehouse module is released before this one and created again after it, so it does
        // not live across the replacement of modulo.
        modulo.reset();
        Modulo();
        almacen = std::make_unique<TMDAlmacen>();
        // The doubled quote stores the code O'NEIL, so each lookup of that article has to carry a
        // quote through to its query. Its VAT types are 0, which charge nothing whatever the
        // modality.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, TipoIVAAlternativo, DtoLinea1, TipoComision) "
                "VALUES ('A', 'Artículo A', 2, 3, 0, ''), ('O''NEIL', 'Cero', 0, 0, 0, 'Importe Fijo')");
        Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 1, 10), ('A', 2, 12)");
        // Customer 1 pays surcharge, buys at rate 2 with a discount of 5 and is billed in currency
        // 2. Customer 2 is exempt and stays on rate 1 in the base currency.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, ModalidadIVA, Tarifa, DtoLinea1, CodigoMoneda) VALUES (1, 'Uno', "
                "'Normal+Rgo', 2, 5, 2), (2, 'Dos', 'Sin IVA', 1, 0, 1)");
    }
    // Flattens a returned list into text such as 6|5|0|0|0. Numbers are normalised first, so 6.00
    // and 6 compare equal, while strings pass through unchanged. An invalid variant gives an empty
    // text.
    static QString Texto(const QVariant &Valor)
    {
        QStringList partes;
        for (const QVariant &v : Valor.toList())
            partes << (v.typeId() == QMetaType::QString
                           ? v.toString()
                           : Decimal::FromVariant(v).value_or(Decimal()).Normalized().ToString());
        return partes.join(u'|');
    }
};

} // namespace

TEST_F(PreciosVentaTest, RatesFollowTheEffectiveModality)
{
    // Customer 1 is Normal+Rgo, so "S/Cuenta" and the empty series fall back to that and give 10
    // with 1.4, while a series with a modality of its own replaces it: "IVA Incluido" drops the
    // surcharge and "Alternativo+Rgo" moves article A to type 3, 4 with 0.5. Article X has no row,
    // and under "Alternativo" it is charged as type 2.
    const struct
    {
        int cliente;
        const char *articulo, *serie, *iva, *rgo;
    } casos[] = {
        {1, "A", "S/Cuenta", "10", "1.4"},       {1, "A", "IVA Incluido", "10", "0"}, {1, "A", "", "10", "1.4"},
        {1, "O'NEIL", "Normal", "0", "0"},       {1, "X", "Alternativo", "10", "0"},  {2, "A", "", "0", "0"},
        {1, "A", "Alternativo+Rgo", "4", "0.5"},
    };
    const auto texto = [](const std::pair<Decimal, Decimal> &Tasas) {
        return Tasas.first.Normalized().ToString() + u'|' + Tasas.second.Normalized().ToString();
    };
    // The article's types as a caller that read its row gives them.
    const auto tipos = [](const QString &Articulo) {
        auto consulta =
            Conexion(QStringLiteral("Database"))
                ->Prepare(QStringLiteral("SELECT TipoIVA, TipoIVAAlternativo FROM ARTICULO WHERE Codigo = ?"));
        consulta->Bind(0, Articulo);
        consulta->Execute();
        // Stays empty for an article without a row, such as X. The overload that takes types must
        // then reach the same rates as the one that looks the code up.
        std::optional<TMDAlmacen::TTiposIVA> fila;
        if (consulta->Next())
            fila = TMDAlmacen::TTiposIVA{consulta->Value(0).toInt(), consulta->Value(1).toInt()};
        return fila;
    };
    // Four routes have to agree on every case: the separate VAT and surcharge calls, the pair by
    // article code, and the pair by types already read.
    for (const auto &c : casos) {
        const QString articulo = QString::fromUtf8(c.articulo), serie = QString::fromUtf8(c.serie);
        const QString esperado = QString::fromUtf8(c.iva) + u'|' + QString::fromUtf8(c.rgo);
        EXPECT_EQ(almacen->PorcentajeIVAVenta(c.cliente, articulo, serie).Normalized().ToString(), c.iva)
            << c.articulo << c.serie;
        EXPECT_EQ(almacen->PorcentajeRgoVenta(c.cliente, articulo, serie).Normalized().ToString(), c.rgo)
            << c.articulo << c.serie;
        EXPECT_EQ(texto(almacen->PorcentajesVenta(c.cliente, articulo, serie)), esperado) << c.articulo << c.serie;
        EXPECT_EQ(texto(almacen->PorcentajesVenta(c.cliente, tipos(articulo), serie)), esperado)
            << c.articulo << c.serie;
    }
    // A document's lines, one after another: each customer's own modality, and the series' where it gives one.
    {
        // The cases go from customer 1 to customer 2 and back, so a modality kept for one customer
        // must not leak into another's line. The block ends this object before the customer's row
        // is updated further down.
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        for (const auto &c : casos)
            EXPECT_EQ(texto(almacen->PorcentajesVenta(c.cliente, tipos(QString::fromUtf8(c.articulo)),
                                                      QString::fromUtf8(c.serie))),
                      QString::fromUtf8(c.iva) + u'|' + QString::fromUtf8(c.rgo))
                << c.cliente << c.articulo << c.serie;
    }
    // Freight takes the general freight type, never the alternative one.
    EXPECT_EQ(almacen->PorcentajeIVAPortes(1, QStringLiteral("Alternativo+Rgo")).Normalized().ToString(), "21");
    // With no series the customer's Normal+Rgo applies, and freight's type 1 carries 5.2.
    EXPECT_EQ(almacen->PorcentajeRgoPortes(1, {}).Normalized().ToString(), "5.2");
    // "S/Cuenta" defers to customer 2, who is exempt, so freight is exempt too.
    EXPECT_EQ(almacen->PorcentajeIVAPortes(2, QStringLiteral("S/Cuenta")).Normalized().ToString(), "0");
    // Article A stores an empty commission type, which reads as a percentage.
    EXPECT_EQ(almacen->TipoComisionVenta(QStringLiteral("A")), QStringLiteral("Porcentaje"));
    EXPECT_EQ(almacen->TipoComisionVenta(QStringLiteral("O'NEIL")), QStringLiteral("Importe Fijo"));
    // This form takes the stored text itself instead of an article code; surrounding blanks are
    // dropped and an empty text again means a percentage.
    EXPECT_EQ(almacen->TipoComisionVentaArticulo(QStringLiteral(" Importe Fijo ")), QStringLiteral("Importe Fijo"));
    EXPECT_EQ(almacen->TipoComisionVentaArticulo({}), QStringLiteral("Porcentaje"));
    // The next document reads the customer's modality again.
    Empresa("UPDATE CLIENTE SET ModalidadIVA = 'Normal' WHERE Codigo = 1");
    TMDAlmacen::TPreciosDocumento precios(*almacen);
    // The surcharge falls from 1.4 to 0 while the VAT stays at 10, as only the "+Rgo" part of the
    // modality has gone.
    EXPECT_EQ(texto(almacen->PorcentajesVenta(1, tipos(QStringLiteral("A")), {})), QStringLiteral("10|0"));
}

TEST_F(PreciosVentaTest, ThePriceComesFromTheCustomersRateInItsCurrency)
{
    const QDateTime dia(QDate(2025, 3, 31), QTime(10, 30));
    // Customer 1: rate 2 (12.00) in a currency at 2, its own discount 5.
    EXPECT_EQ(Texto(almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A"), dia, D("3"), Decimal())),
              QStringLiteral("6|5|0|0|0"));
    // A non-zero exchange rate in the call wins over the currency's own: 12 / 4 = 3. The zero
    // passed above falls back to the 2 stored for currency 2, hence 12 / 2 = 6.
    EXPECT_EQ(Texto(almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A"), dia, D("3"), D("4"))),
              QStringLiteral("3|5|0|0|0"));
    // An unknown customer takes rate 1; an unknown article nothing.
    EXPECT_EQ(Texto(almacen->MirarEspecificacionRangoCliente(9, QStringLiteral("A"), dia, D("3"), D("1"))),
              QStringLiteral("10|0|0|0|0"));
    // The quotes have to stay part of the code being looked up. No article has that code, so the
    // result is an invalid variant, which a caller can tell from a price of zero.
    EXPECT_FALSE(
        almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("' OR '1'='1"), dia, D("1"), D("1")).isValid());
    // The names end at the first empty one.
    EXPECT_EQ(Texto(almacen->MirarEspecificacionCliente(1, QStringLiteral("A"),
                                                        QStringLiteral("Descripcion;Tarifa;;PrecioVenta"))),
              QStringLiteral("Artículo A|2"));
}

TEST_F(PreciosVentaTest, LineAmountsRoundAfterEveryDiscount)
{
    // The first case depends on the rounding order: 3 x 10.005 = 30.015 becomes 30.02, and less 10
    // % it is 27.018, so 27.02. Rounding only at the end would give 27.0135, so 27.01. The
    // negative quantity must mirror it exactly, which needs halves rounded away from zero. In the
    // last case 99.99 halves to 49.995, becomes 50.00 and halves again to 25.
    const struct
    {
        const char *cantidad, *precio, *dto1, *dto2, *importe;
    } casos[] = {
        {"3", "10.005", "10", "0", "27.02"},
        {"-3", "10.005", "10", "0", "-27.02"},
        {"10", "10", "0", "0", "100"},
        {"1", "99.99", "50", "50", "25"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(almacen->CalculaImporteLinea(D(c.cantidad), D(c.precio), D(c.dto1), D(c.dto2), Decimal(), 1)
                      .Normalized()
                      .ToString(),
                  c.importe)
            << c.cantidad << " x " << c.precio;
}

TEST_F(PreciosVentaTest, PurchaseRatesFollowTheSupplierOrTheSeries)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PROVEEDR")}));
    Empresa("INSERT INTO PROVEEDR (Codigo, Nombre, ModalidadIVA) VALUES (1, 'Normal', 'Normal'), (2, 'Rgo', "
            "'Normal+Rgo'), (3, 'Sin', 'Sin IVA')");
    // An empty series or "S/Cuenta" leaves the supplier's modality in force. Supplier 9 has no
    // row, so nothing is charged even though article A exists.
    const struct
    {
        int proveedor;
        const char *articulo, *serie, *iva, *rgo;
    } casos[] = {
        // An existing article: its types, as on a sale.
        {1, "A", "", "10", "0"},
        {2, "A", "S/Cuenta", "10", "1.4"},
        {1, "A", "Alternativo+Rgo", "4", "0.5"},
        {3, "A", "", "0", "0"},
        // No article of its own: types 1 and 2, "IVA Incluido" charges nothing.
        {1, "OF:120/30", "Alternativo+Rgo", "10", "1.4"},
        {1, "UC:7/U1", "", "21", "0"},
        {2, "UE:7/U1", "", "21", "5.2"},
        {1, "X", "Alternativo", "10", "0"},
        {1, "X", "IVA Incluido", "0", "0"},
        {9, "A", "", "0", "0"},
    };
    for (const auto &c : casos) {
        const QString articulo = QString::fromUtf8(c.articulo), serie = QString::fromUtf8(c.serie);
        EXPECT_EQ(almacen->PorcentajeIVACompra(c.proveedor, articulo, serie).Normalized().ToString(), c.iva)
            << c.proveedor << c.articulo << c.serie;
        EXPECT_EQ(almacen->PorcentajeRgoCompra(c.proveedor, articulo, serie).Normalized().ToString(), c.rgo)
            << c.proveedor << c.articulo << c.serie;
    }
    // On a sale an unknown article under "IVA Incluido" takes type 1.
    EXPECT_EQ(
        almacen->PorcentajeIVAVenta(1, QStringLiteral("X"), QStringLiteral("IVA Incluido")).Normalized().ToString(),
        "21");
}

TEST_F(PreciosVentaTest, ASaleLeavesFromTheArticlesWarehouseElseTheDefault)
{
    Empresa("UPDATE ARTICULO SET CodigoAlmacen = 'NORTE' WHERE Codigo = 'A'");
    Empresa("DELETE FROM PARAALMA");
    Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, AlmacenSalida) VALUES (1, 'SI', 'CEN')");
    // The rows were written straight to the table, so the module's Parametros must be refreshed
    // before the next call; the same is done after the second change.
    TModuloDatos::RefrescarTabla(almacen->Parametros);
    EXPECT_EQ(almacen->CodigoAlmacenSalida(1, QStringLiteral("A")), QStringLiteral("NORTE"));
    // An article without a warehouse and a code without any row both end at the default exit
    // warehouse.
    EXPECT_EQ(almacen->CodigoAlmacenSalida(1, QStringLiteral("O'NEIL")), QStringLiteral("CEN"));
    EXPECT_EQ(almacen->CodigoAlmacenSalida(1, QStringLiteral("X")), QStringLiteral("CEN"));
    Empresa("UPDATE PARAALMA SET ControlAlmacenes = 'NO'");
    TModuloDatos::RefrescarTabla(almacen->Parametros);
    // With warehouse control off the result is empty, although article A still names NORTE.
    EXPECT_EQ(almacen->CodigoAlmacenSalida(1, QStringLiteral("A")), QString());
}

TEST_F(PreciosVentaTest, TheAgentsCommissionForTheCustomersRateUnlessTheTermsGiveOne)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("AGENTE"), QStringLiteral("COMISION"), QStringLiteral("CLIEARTR")}));
    Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (1, 'Agente')");
    // Commissions are keyed by agent and rate number, and customer 3 is on rate 3, so 1234.5 is
    // the expected one.
    Empresa("INSERT INTO COMISION (CodigoAgente, NumeroComision, Comision) VALUES (1, 1, 2), (1, 2, 3), (1, 3, "
            "1234.5)");
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, Tarifa) VALUES (3, 'Tres', 3)");
    const QDateTime dia(QDate(2024, 3, 31), QTime(10, 30));
    // Read as the column's value, not as display text.
    EXPECT_EQ(almacen->ComisionVenta(3, 1, QStringLiteral("A"), D("5"), dia).Normalized().ToString(), "1234.5");
    // Agent 2 has no commission rows, which gives zero.
    EXPECT_EQ(almacen->ComisionVenta(3, 2, QStringLiteral("A"), D("5"), dia).Normalized().ToString(), "0");
    // The terms end at midnight of 31 March and the sale is at 10:30 that day. They must still
    // apply, so the last day counts whole.
    Empresa(QStringLiteral("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeFecha, HastaFecha, "
                           "DesdeCantidad, HastaCantidad, Comision) VALUES (3, 'A', 1, ?, ?, 0, 10, 7)"),
            {QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(0, 0))});
    EXPECT_EQ(almacen->ComisionVenta(3, 1, QStringLiteral("A"), D("5"), dia).Normalized().ToString(), "7");
    // Quantity 11 lies outside the 0 to 10 range of the terms, so the agent's commission for the
    // rate returns.
    EXPECT_EQ(almacen->ComisionVenta(3, 1, QStringLiteral("A"), D("11"), dia).Normalized().ToString(), "1234.5");
}
