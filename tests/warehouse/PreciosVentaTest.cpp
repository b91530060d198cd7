// What a sales line asks the warehouse module: the VAT and surcharge of the
// effective modality, freight's, the commission type, the customer's price
// and discounts by layer, range and currency, and the exact line amount.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

#include <genew/modulo/ModuloDatos.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class PreciosVentaTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("PARAGENE"), QStringLiteral("ARTICULO"),
                              QStringLiteral("TARIFA"), QStringLiteral("CLIENTE"), QStringLiteral("MONEDA")}));
        Empresa("INSERT INTO PARAGENE (IdRegistro, TipoIVAPortesVenta, NumeroDtosLineaVenta, CodigoMonedaBase, IVA1, "
                "IVA2, IVA3, Recargo1, Recargo2, Recargo3) VALUES (1, 1, 3, 1, 21, 10, 4, 5.2, 1.4, 0.5)");
        Empresa(
            "INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2), (2, 'USD', 2, 2)");
        // The modules again, now that the company's parameters exist.
        almacen.reset();
        modulo.reset();
        Modulo();
        almacen = std::make_unique<TMDAlmacen>();
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, TipoIVAAlternativo, DtoLinea1, TipoComision) "
                "VALUES ('A', 'Artículo A', 2, 3, 0, ''), ('O''NEIL', 'Cero', 0, 0, 0, 'Importe Fijo')");
        Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 1, 10), ('A', 2, 12)");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, ModalidadIVA, Tarifa, DtoLinea1, CodigoMoneda) VALUES (1, 'Uno', "
                "'Normal+Rgo', 2, 5, 2), (2, 'Dos', 'Sin IVA', 1, 0, 1)");
    }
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
    const struct
    {
        int cliente;
        const char *articulo, *serie, *iva, *rgo;
    } casos[] = {
        {1, "A", "S/Cuenta", "10", "1.4"},       {1, "A", "IVA Incluido", "10", "0"}, {1, "A", "", "10", "1.4"},
        {1, "O'NEIL", "Normal", "0", "0"},       {1, "X", "Alternativo", "10", "0"},  {2, "A", "", "0", "0"},
        {1, "A", "Alternativo+Rgo", "4", "0.5"},
    };
    for (const auto &c : casos) {
        const QString articulo = QString::fromUtf8(c.articulo), serie = QString::fromUtf8(c.serie);
        EXPECT_EQ(almacen->PorcentajeIVAVenta(c.cliente, articulo, serie).Normalized().ToString(), c.iva)
            << c.articulo << c.serie;
        EXPECT_EQ(almacen->PorcentajeRgoVenta(c.cliente, articulo, serie).Normalized().ToString(), c.rgo)
            << c.articulo << c.serie;
    }
    // Freight takes the general freight type, never the alternative one.
    EXPECT_EQ(almacen->PorcentajeIVAPortes(1, QStringLiteral("Alternativo+Rgo")).Normalized().ToString(), "21");
    EXPECT_EQ(almacen->PorcentajeRgoPortes(1, {}).Normalized().ToString(), "5.2");
    EXPECT_EQ(almacen->PorcentajeIVAPortes(2, QStringLiteral("S/Cuenta")).Normalized().ToString(), "0");
    EXPECT_EQ(almacen->TipoComisionVenta(QStringLiteral("A")), QStringLiteral("Porcentaje"));
    EXPECT_EQ(almacen->TipoComisionVenta(QStringLiteral("O'NEIL")), QStringLiteral("Importe Fijo"));
}

TEST_F(PreciosVentaTest, ThePriceComesFromTheCustomersRateInItsCurrency)
{
    const QDateTime dia(QDate(2025, 3, 31), QTime(10, 30));
    // Customer 1: rate 2 (12.00) in a currency at 2, its own discount 5.
    EXPECT_EQ(Texto(almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A"), dia, D("3"), Decimal())),
              QStringLiteral("6|5|0|0|0"));
    EXPECT_EQ(Texto(almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A"), dia, D("3"), D("4"))),
              QStringLiteral("3|5|0|0|0"));
    // An unknown customer takes rate 1; an unknown article nothing.
    EXPECT_EQ(Texto(almacen->MirarEspecificacionRangoCliente(9, QStringLiteral("A"), dia, D("3"), D("1"))),
              QStringLiteral("10|0|0|0|0"));
    EXPECT_FALSE(
        almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("' OR '1'='1"), dia, D("1"), D("1")).isValid());
    // The names end at the first empty one.
    EXPECT_EQ(Texto(almacen->MirarEspecificacionCliente(1, QStringLiteral("A"),
                                                        QStringLiteral("Descripcion;Tarifa;;PrecioVenta"))),
              QStringLiteral("Artículo A|2"));
}

TEST_F(PreciosVentaTest, LineAmountsRoundAfterEveryDiscount)
{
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
