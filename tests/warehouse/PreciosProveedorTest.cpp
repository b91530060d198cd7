// What an article or a subcontracted operation costs bought from a supplier:
// the article's base, the supplier's terms over it, the bands, the
// references to production-order operations and work-order units, each
// edge of the lookup as a case.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

#include <genew/modulo/ModuloDatos.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// The base data here is set so that each layer of the price lookup can be told apart by its
// number. Nombres and Rango ask the warehouse and flatten the answer to one text with "|" between
// the values, where "Null" is an answer with no values at all and an empty slot is a value that
// was not found.
class PreciosProveedorTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first. A failed ASSERT_TRUE leaves SetUp at once, and GoogleTest
        // then skips the test body, so no case runs on half-made tables.
        AlmacenFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAGENE"), QStringLiteral("PARAALMA"),
                                      QStringLiteral("ARTICULO"), QStringLiteral("PROVEEDR"), QStringLiteral("MONEDA"),
                                      QStringLiteral("DESARTIC"), QStringLiteral("MOVIMTO")}));
        Empresa("INSERT INTO PARAGENE (IdRegistro, NumeroDtosLineaCompra, CodigoMonedaBase, CantidadUdAltCompra) "
                "VALUES (1, 3, 1, 'SI')");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2), (2, 'USD', 2, "
                "2)");
        // The module and the warehouse are made again only now that PARAGENE and MONEDA have their
        // rows. The old warehouse is dropped before the old module, and the new one is built after
        // the new module.
        almacen.reset();
        modulo.reset();
        Modulo();
        almacen = std::make_unique<TMDAlmacen>();
        Parametros();
        // Supplier 2 differs from supplier 1 in language, discount and currency, so a value taken
        // from the wrong supplier shows in the result.
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre, Idioma, DtoLinea1, DtoLinea2, DtoLinea3, CodigoMoneda) VALUES "
                "(1, 'Uno', '', 0, 0, 0, 1), (2, 'Dos', 'EN', 6, 0, 0, 2)");
        // PrecioCompra is 0 in every article, so a price can only come from terms, bands or past
        // purchases. Only P has a discount of its own (2), and only C has a purchase unit with a
        // factor (12).
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, DescripcionAmpliada, DtoLinea1, DtoLinea2, DtoLinea3, "
                "UnidadAlternativaCompra, FactorConversionCompra, PrecioCompra) VALUES "
                "('A', 'Tornillo', 'Acero', 0, 0, 0, '', 0, 0), ('C', 'Caja', '', 0, 0, 0, 'CAJ', 12, 0), "
                "('P', 'Pieza', 'Larga', 2, 0, 0, '', 0, 0), ('O''NEIL', 'Comilla', '', 0, 0, 0, '', 0, 0), "
                "('K', 'Componente', 'Del plano', 0, 0, 0, '', 0, 0)");
        Empresa("INSERT INTO DESARTIC (CodigoArticulo, Idioma, Descripcion, DescripcionAmpliada) VALUES ('A', 'EN', "
                "'Screw', 'Steel')");
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PROVARTI"), QStringLiteral("PROVARTR")}));
        // Supplier 1 has no terms for A or C. Its terms for P carry a discount but price 0, which
        // leaves the price to the last purchase.
        Empresa(
            "INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo, PrecioCompra, DtoLinea1, DtoLinea2, DtoLinea3, "
            "DescripcionAmpliada, CodigoAlternativo) VALUES (1, 'P', 0, 5, 0, 0, '+Cortada', 'X-9'), (1, 'O''NEIL', "
            "7, 0, 0, 0, '', ''), (2, 'A', 4, 0, 0, 0, '', '')");
        // The supplier's last purchases: gross 1.5 for C and 2.25 for P.
        for (const auto &[articulo, precio] : {std::pair{"C", "1.5"}, std::pair{"P", "2.25"}}) {
            TDatosMovimiento m =
                Mov(QStringLiteral("EC"), D("10"), D(precio), D("0"), Dia(2), Hora(9), QString::fromLatin1(articulo));
            // Ties the purchase to supplier 1, whose last price the lookups for C and P expect.
            m.CodigoCuenta = 1;
            Post(m);
        }
    }
    QString Nombres(int Proveedor, const char *Articulo, const char *Campos, const char *Cambio = "1")
    {
        return TextoValores(almacen->MirarEspecificacionProveedor(Proveedor, QString::fromUtf8(Articulo),
                                                                  QString::fromUtf8(Campos), D(Cambio)));
    }
    // The result is always price|discount 1|discount 2|discount 3. The default day is the last one
    // of the dated band used below, at an hour past midnight.
    QString Rango(int Proveedor, const char *Articulo, const char *Cantidad = "1", const char *Cambio = "1",
                  const QDateTime &Fecha = Momento(2024, 3, 31, 10, 30))
    {
        return TextoValores(almacen->MirarEspecificacionRangoProveedor(Proveedor, QString::fromUtf8(Articulo), Fecha,
                                                                       D(Cantidad), D(Cambio)));
    }
    // Bands are written only for supplier 1 and article A, a pair with no PROVARTI row, so a band
    // has to work without terms beneath it.
    void Banda(int Linea, const QDateTime &Desde, const QDateTime &Hasta, const char *DesdeCantidad,
               const char *HastaCantidad, const char *Precio, const char *Dto1)
    {
        Empresa(QStringLiteral("INSERT INTO PROVARTR (CodigoProveedor, CodigoArticulo, Linea, DesdeFecha, HastaFecha, "
                               "DesdeCantidad, HastaCantidad, PrecioCompra, DtoLinea1, DtoLinea2, DtoLinea3) VALUES "
                               "(1, 'A', ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                {Linea, Desde, Hasta, D(DesdeCantidad).ToVariant(), D(HastaCantidad).ToVariant(), D(Precio).ToVariant(),
                 D(Dto1).ToVariant()});
    }
    // Only the tests on operations call this, and they must do so before their first lookup.
    // PROVOPE and PROVOPER stay empty, so a test sees the prices without terms until it inserts
    // some.
    void Operaciones()
    {
        Empresa("CREATE TABLE ORDEN (Numero INTEGER, Version VARCHAR(20), NumeroLote VARCHAR(20))");
        Empresa("CREATE TABLE OORDEN (NumeroOrden INTEGER, NumeroSecuencia INTEGER, TipoOperacion VARCHAR(10), "
                "Tarifa FLOAT, CodigoComponente VARCHAR(30), DescripcionAmpliada TEXT, Descripcion VARCHAR(40), "
                "TiempoPreparacionPrev FLOAT, TiempoEjecucionPrev FLOAT, FactorConversionCompra FLOAT)");
        Empresa("CREATE TABLE OPERCION (CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), NumeroOperacion INTEGER, "
                "Precio FLOAT, Descripcion VARCHAR(40), DescripcionAmpliada TEXT, TiempoPreparacionPrev FLOAT, "
                "TiempoEjecucionPrev FLOAT)");
        Empresa("CREATE TABLE PROVOPE (CodigoProveedor INTEGER, CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), "
                "NumeroOperacion INTEGER, Precio FLOAT, DescripcionAmpliada TEXT)");
        Empresa("CREATE TABLE PROVOPER (CodigoProveedor INTEGER, CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), "
                "NumeroOperacion INTEGER, Linea INTEGER, DesdeFecha DATETIME, HastaFecha DATETIME, DesdeCantidad "
                "FLOAT, HastaCantidad FLOAT, Precio FLOAT, TiempoPreparacionPrev FLOAT, TiempoEjecucionPrev FLOAT)");
        Empresa("CREATE TABLE UDADCOM (NumeroOrden INTEGER, Unidad VARCHAR(20), Precio FLOAT, Descripcion "
                "VARCHAR(40))");
        // Order 120 has a version and the batch 'Auto', order 121 no version and a real batch. The
        // expected headers show "Ver: V2" for the first, with no mention of 'Auto', and "Lote:
        // L-5" for the second.
        Empresa("INSERT INTO ORDEN VALUES (120, 'V2', 'Auto'), (121, '', 'L-5')");
        Empresa("INSERT INTO OORDEN VALUES (120, 30, 'Externa', 40, 'K', 'Pintar', 'Pintura', 1, 2, 0), "
                "(120, 40, 'Interna', 50, 'K', 'Montar', 'Montaje', 0, 0, 0), "
                "(121, 10, 'Externa', 30, 'K', 'Cromar', 'Cromado', 0.5, 3, 0)");
        // The same component's operation outside any order, with price and times unlike those of
        // the orders, so the source of a value can be read from the result.
        Empresa("INSERT INTO OPERCION VALUES ('K', 'R1', 10, 20, 'Cromado', 'Cromo duro', 0.25, 1)");
        Empresa("INSERT INTO UDADCOM VALUES (77, 'U1', 3.5, 'Unidad uno')");
    }
};

} // namespace

TEST_F(PreciosProveedorTest, TheArticleBaseAndTheSupplierTerms)
{
    // Each case asks for fields by name, separated by ";", and expects the values in that order.
    // The rate divides a price that comes from past purchases: C gives 12 x 1.5 = 18, and at rate
    // 2 it gives 9. A name without a column still keeps its empty slot, so the later values stay
    // in place.
    const struct
    {
        int proveedor;
        const char *articulo, *campos, *cambio, *resultado;
    } casos[] = {
        // No terms: the supplier's last gross price, per purchase unit (12 x 1.5).
        {1, "C", "PrecioCompra;DtoLinea1", "1", "18|0"},
        {1, "C", "PrecioCompra", "2", "9"},
        // Terms with price 0 and discount 5: the discount, and the last price.
        {1, "P", "PrecioCompra;DtoLinea1;DtoLinea2", "1", "2.25|5|0"},
        // "+" appends a line to the article's extended text.
        {1, "P", "DescripcionAmpliada", "1", "Larga\r\nCortada"},
        // The terms' price is the supplier's own currency's: not converted;
        // terms with a price give their discounts even at 0 (not the supplier's 6).
        {2, "A", "PrecioCompra;DtoLinea1", "2", "4|0"},
        // The supplier's language and its discounts; a name the terms have no
        // column for ("Descuento") is skipped and the layer goes on.
        {2, "A", "Descripcion;Descuento;DescripcionAmpliada", "1", "Screw||Steel"},
        {1, "P", "Descuento;CodigoAlternativo;UnidadAlternativaCompra", "1", "|X-9|"},
        {1, "O'NEIL", "PrecioCompra;Descripcion", "1", "7|Comilla"},
        {1, "NADA", "PrecioCompra", "1", "Null"},
        {1, "", "PrecioCompra", "1", "Null"},
        {1, "' OR '1'='1", "PrecioCompra", "1", "Null"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Nombres(c.proveedor, c.articulo, c.campos, c.cambio), c.resultado)
            << c.proveedor << " " << c.articulo << " " << c.campos;
}

TEST_F(PreciosProveedorTest, DefaultDiscountsFollowThePriority)
{
    // A has discount 0 and no terms with supplier 1, so the supplier's 8 is what remains.
    Empresa("UPDATE PROVEEDR SET DtoLinea1 = 8 WHERE Codigo = 1");
    // The article's first ("P" gives 2), the supplier's when the article has none.
    EXPECT_EQ(Nombres(1, "A", "DtoLinea1"), "8");
    // The terms' discount of 5 would decide before either default, so the row has to go before the
    // priority can be seen.
    Empresa("DELETE FROM PROVARTI WHERE CodigoArticulo = 'P'");
    EXPECT_EQ(Nombres(1, "P", "DtoLinea1"), "2");
    Empresa("UPDATE PARAGENE SET PrioridadDtosLineaCompra = 'Proveedor'");
    // The module keeps its own view of the parameters, so a change made by SQL has to be refreshed
    // before the next lookup.
    TModuloDatos::RefrescarTabla(modulo->ParamGenerales);
    EXPECT_EQ(Nombres(1, "P", "DtoLinea1"), "8");
    // Supplier 99 does not exist, so even with the supplier first the article's 2 is used.
    EXPECT_EQ(Nombres(99, "P", "DtoLinea1"), "2");
}

TEST_F(PreciosProveedorTest, TheHighestBandHoldingTheDayAndQuantityDecides)
{
    // The two bands overlap on purpose: band 1 holds nearly any day and quantity, band 2 only
    // March 2024 from 10 units up. Where both hold, the higher Linea wins.
    Banda(1, Momento(1900, 1, 1), Momento(9940, 12, 31), "0", "999999999", "3", "0");
    Banda(2, Momento(2024, 3, 1), Momento(2024, 3, 31), "10", "999999999", "2.5", "1");
    // A band's price is not converted; a band without one keeps the terms' price.
    EXPECT_EQ(Rango(2, "A", "5", "2"), "4|0|0|0");
    // Five units are below band 2's lower limit, so band 1 decides. Its 3 would be 1.5 if the rate
    // of 2 were applied.
    EXPECT_EQ(Rango(1, "A", "5", "2"), "3|0|0|0");
    // Both limits are inclusive: exactly 10 units qualify, and so does 10:30 on the closing day,
    // although HastaFecha carries no hour.
    EXPECT_EQ(Rango(1, "A", "10", "2", Momento(2024, 3, 31, 10, 30)), "2.5|1|0|0");
    EXPECT_EQ(Rango(1, "A", "10", "1", Momento(2024, 4, 1)), "3|0|0|0");
    EXPECT_EQ(Rango(1, "NADA"), "Null");
    // P has no bands, so the answer is the last purchase price with the three discounts of the
    // terms.
    Empresa("UPDATE PROVARTI SET DtoLinea2 = 4, DtoLinea3 = 3 WHERE CodigoArticulo = 'P'");
    EXPECT_EQ(Rango(1, "P"), "2.25|5|4|3");
    // NumeroDtosLineaCompra cuts the discounts from the right: those past the number come back as
    // 0, whatever the terms say.
    for (const auto &[numero, resultado] : {std::pair{2, "2.25|5|4|0"}, std::pair{1, "2.25|5|0|0"}}) {
        Empresa(QStringLiteral("UPDATE PARAGENE SET NumeroDtosLineaCompra = ?"), {numero});
        TModuloDatos::RefrescarTabla(modulo->ParamGenerales);
        EXPECT_EQ(Rango(1, "P"), resultado) << numero;
    }
}

TEST_F(PreciosProveedorTest, ReferencesToOperationsAndUnits)
{
    Operaciones();
    // "OF:" is followed by order/sequence and "UC:" by order/unit. The rate applies here: 40 at
    // rate 2 gives 20. A reference that finds nothing gives one empty value per field, not the
    // "Null" of an unknown article.
    const struct
    {
        const char *articulo, *campos, *cambio, *resultado;
    } casos[] = {
        {"OF:120/30", "PrecioCompra;Descripcion;DescripcionAmpliada", "2",
         "20|Pintura|Artículo: K - Componente\r\nPintar"},
        // An operation made in the house is not bought: nothing.
        {"OF:120/40", "PrecioCompra;Descripcion;DescripcionAmpliada", "1", "||"},
        {"OF:999/1", "PrecioCompra", "1", ""},
        {"UC:77/U1", "PrecioCompra;Descripcion", "1", "3.5|Unidad uno"},
        {"UC:77/U2", "PrecioCompra;Descripcion", "1", "|"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Nombres(1, c.articulo, c.campos, c.cambio), c.resultado) << c.articulo;
}

TEST_F(PreciosProveedorTest, SubcontractedOperations)
{
    Operaciones();
    // After the requested fields the answer carries one more value, SI or NO. Order and sequence 0
    // mean no production order, and the data then comes from OPERCION.
    const auto operacion = [&](int Orden, int Secuencia, const char *Campos) {
        return TextoValores(almacen->MirarEspecificacionOperacion(1, QStringLiteral("K"), QStringLiteral("R1"), 10,
                                                                  Orden, Secuencia, QString::fromUtf8(Campos), 0));
    };
    // The values are price, SI or NO, preparation time and execution time.
    const auto rango = [&](int Orden, int Secuencia, const char *Cantidad, const char *Cambio) {
        return TextoValores(almacen->MirarEspecificacionRangoOperacion(1, QStringLiteral("K"), QStringLiteral("R1"), 10,
                                                                       Orden, Secuencia, Momento(2024, 3, 31, 10, 30),
                                                                       D(Cantidad), D(Cambio), 0));
    };
    EXPECT_EQ(operacion(120, 30, "Precio;DescripcionAmpliada"),
              "40|Artículo: K - Componente, Ver: V2\r\nDel plano\r\nPintar|NO");
    // An empty name between two ";" is dropped without leaving a slot, unlike an unknown name such
    // as "Descuento".
    EXPECT_EQ(operacion(121, 10, "DescripcionAmpliada;;Descripcion"),
              "Artículo: K - Componente, Lote: L-5\r\nDel plano\r\nCromar|Cromado|NO");
    EXPECT_EQ(operacion(0, 0, "Precio;Descripcion"), "20|Cromado|NO");
    // No terms: the operation's price at the exchange rate (0: the supplier's currency's).
    EXPECT_EQ(rango(121, 10, "1", "2"), "15|NO|0.5|3");
    EXPECT_EQ(rango(0, 0, "1", "0"), "20|NO|0.25|1");

    // Terms: their price is not converted; their text goes after the
    // operation's when it begins with "+"; a band's price is "SI".
    Empresa("INSERT INTO PROVOPE VALUES (1, 'K', 'R1', 10, 26, '+Con certificado')");
    // With terms present, the heading no longer carries the batch or the component's extended
    // text.
    EXPECT_EQ(operacion(121, 10, "Precio;DescripcionAmpliada;Descuento"),
              "26|Artículo: K - Componente\r\nCromar\r\nCon certificado||SI");
    // Without an order the text is the one in OPERCION, and the terms' addition does not appear.
    EXPECT_EQ(operacion(0, 0, "DescripcionAmpliada"), "Artículo: K - Componente\r\nCromo duro|NO");
    // The 26 of the terms is left as it is at rate 2, and the times still come from the order's
    // operation.
    EXPECT_EQ(rango(121, 10, "1", "2"), "26|NO|0.5|3");
    Empresa(QStringLiteral("INSERT INTO PROVOPER VALUES (1, 'K', 'R1', 10, 1, ?, ?, 0, 100, 24, 0, 0), "
                           "(1, 'K', 'R1', 10, 2, ?, ?, 50, 100, 22, 0.1, 2)"),
            {Momento(1900, 1, 1), Momento(9940, 12, 31), Momento(2024, 3, 1), Momento(2024, 3, 31)});
    // Ten units fit only band 1. Its times are 0, so the order's 0.5 and 3 stand.
    EXPECT_EQ(rango(121, 10, "10", "2"), "24|SI|0.5|3");
    EXPECT_EQ(rango(121, 10, "50", "2"), "22|SI|0.1|2");
}
