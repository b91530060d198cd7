// What an article costs a customer: the article and its rate, the group
// terms, the customer-article terms, the dated rate, the bands and the
// currency, each edge of the lookup as a case.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

#include <genew/modulo/ModuloDatos.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class PreciosClienteTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PARAGENE"), QStringLiteral("ARTICULO"), QStringLiteral("TARIFA"),
                              QStringLiteral("CLIENTE"), QStringLiteral("MONEDA"), QStringLiteral("CLIEARTI"),
                              QStringLiteral("CLIEARTR"), QStringLiteral("GACLIART"), QStringLiteral("GACLIARR"),
                              QStringLiteral("GRANALIS"), QStringLiteral("GRANTAB"), QStringLiteral("DESARTIC"),
                              QStringLiteral("AGENTE"), QStringLiteral("COMISION")}));
        Empresa("INSERT INTO PARAGENE (IdRegistro, NumeroDtosLineaVenta, CodigoMonedaBase, PerfilesCategoriasGA) "
                "VALUES (1, 3, 1, 'Cliente=ZONA·Articulo=FAMILIA')");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2), (2, 'USD', 2, "
                "2), (3, 'CER', 0, 2)");
        almacen.reset();
        modulo.reset();
        Modulo();
        almacen = std::make_unique<TMDAlmacen>();
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, Tarifa, DtoLinea1, DtoLinea2, DtoLinea3, CodigoMoneda, Idioma) "
                "VALUES (1, 'Uno', 1, 5, 0, 0, 1, ''), (2, 'Dos', 2, 0, 0, 0, 2, 'EN'), (3, 'Tres', 1, 0, 0, 0, 3, "
                "'')");
        for (const char *codigo : {"A", "B", "N", "G1", "G2", "E", "R", "S", "T", "D", "D2", "V", "W", "O'NEIL"}) {
            const QString articulo = QString::fromUtf8(codigo);
            Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, DtoLinea1, DtoLinea2, DtoLinea3, "
                                   "Comision) VALUES (?, ?, 0, 0, 0, 0)"),
                    {articulo, articulo});
            Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES (?, 1, 10), "
                                   "(?, 2, 16)"),
                    {articulo, articulo});
        }
        Empresa("UPDATE ARTICULO SET DtoLinea1 = 3 WHERE Codigo = 'B'");
        Empresa("UPDATE ARTICULO SET DtoLinea2 = 2 WHERE Codigo IN ('G1', 'G2')");
        Empresa("INSERT INTO GRANALIS (Codigo, CategoriaGrupo) VALUES ('Z1', 'ZONA'), ('F1', 'FAMILIA'), ('F2', "
                "'FAMILIA')");
        Empresa("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('CLIENTE', '1', 'Z1'), "
                "('ARTICULO', 'G1', 'F1'), ('ARTICULO', 'G2', 'F2')");
        Empresa("INSERT INTO GACLIART (GrupoAnalisisCliente, GrupoAnalisisArticulo, PrecioVenta, DtoLinea1, DtoLinea2, "
                "DtoLinea3) VALUES ('Z1', 'F1', 0, 7, 0, 0), ('Z1', 'F2', 9, 0, 0, 0), ('', '', 0, 0, 0, 4)");
        Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta, DtoLinea1, EsPrecioNeto) VALUES (1, "
                "'B', 12, 0, ''), (1, 'N', 12, 10, 'SI'), (2, 'N', 12, 10, 'SI'), (1, 'D2', 11, 0, ''), (2, 'D2', 11, "
                "0, '')");
        // Bands of a customer's article or of a pair of groups (GACLIARR); W: an open band, a later line of
        // April, another customer's band of the same line.
        const QDateTime siempre = Momento(1900, 1, 1), nunca = Momento(9940, 12, 31);
        const struct
        {
            bool grupos;
            const char *clave;
            int linea;
            QDateTime desde, hasta;
            const char *desdeCantidad, *hastaCantidad, *precio, *dto2;
        } bandas[] = {
            {false, "1, 'N'", 1, siempre, nunca, "0", "999999999", "99", "0"},
            {false, "1, 'R'", 1, siempre, nunca, "0", "999999999", "20", "0"},
            {false, "1, 'R'", 2, siempre, nunca, "0", "999999999", "21", "0"},
            {false, "1, 'S'", 1, siempre, nunca, "0", "999999999", "0", "4"},
            {false, "1, 'D'", 1, Momento(2024, 3, 1), Momento(2024, 3, 31), "0", "999999999", "30", "0"},
            {false, "1, 'V'", 1, siempre, nunca, "100", "10", "55", "0"},
            {true, "'Z1', 'F2'", 1, siempre, nunca, "5", "10", "8", "0"},
            {true, "'Z1', 'F1'", 1, siempre, nunca, "0", "999999999", "77", "0"},
            {false, "1, 'W'", 1, siempre, nunca, "0", "999999999", "40", "0"},
            {false, "1, 'W'", 2, Momento(2024, 4, 1), Momento(2024, 4, 30), "0", "999999999", "41", "0"},
            {false, "2, 'W'", 1, siempre, nunca, "0", "999999999", "42", "0"},
        };
        for (const auto &b : bandas)
            Empresa(QStringLiteral("INSERT INTO ") +
                        (b.grupos ? QStringLiteral("GACLIARR (GrupoAnalisisCliente, GrupoAnalisisArticulo")
                                  : QStringLiteral("CLIEARTR (CodigoCliente, CodigoArticulo")) +
                        QStringLiteral(", Linea, DesdeFecha, HastaFecha, DesdeCantidad, HastaCantidad, PrecioVenta, "
                                       "DtoLinea2) VALUES (") +
                        QString::fromUtf8(b.clave) + QStringLiteral(", ?, ?, ?, ?, ?, ?, ?)"),
                    {b.linea, b.desde, b.hasta, D(b.desdeCantidad).ToVariant(), D(b.hastaCantidad).ToVariant(),
                     D(b.precio).ToVariant(), D(b.dto2).ToVariant()});
        // A band without dates is never valid.
        Empresa("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeCantidad, HastaCantidad, "
                "PrecioVenta) VALUES (1, 'W', 5, 0, 999999999, 45)");
        // Rate 1 of D2 is dated March; rate 2 is customer 2's and has no dates.
        Empresa(QStringLiteral("UPDATE TARIFA SET Precio = 15, DesdeFecha = ?, HastaFecha = ? WHERE CodigoArticulo = "
                               "'D2' AND NumeroTarifa = 1"),
                {Momento(2024, 3, 1), Momento(2024, 3, 31)});
    }
    QString Rango(int Cliente, const char *Articulo, const char *Cantidad = "1", const char *Cambio = "1",
                  const QDateTime &Fecha = Momento(2024, 3, 31, 10, 30))
    {
        return TextoValores(almacen->MirarEspecificacionRangoCliente(Cliente, QString::fromUtf8(Articulo), Fecha,
                                                                     D(Cantidad), D(Cambio)));
    }
    QString Nombres(int Cliente, const char *Articulo, const char *Campos)
    {
        return TextoValores(
            almacen->MirarEspecificacionCliente(Cliente, QString::fromUtf8(Articulo), QString::fromUtf8(Campos)));
    }
};

} // namespace

TEST_F(PreciosClienteTest, LayersOfNamedValues)
{
    const struct
    {
        int cliente;
        const char *articulo, *campos, *esperado;
    } casos[] = {
        // The article's discounts are 0: the customer's take their place, whatever the case of their names.
        {1, "A", "DtoLinea1;DtoLinea2;DtoLinea3", "5|0|0"},
        {1, "A", "dtoLINEA1;DTOLINEA2", "5|0"},
        // The customer's agreed price sets every discount.
        {1, "B", "PrecioVenta;DtoLinea1;DtoLinea2;DtoLinea3", "12|0|0|0"},
        // A net price leaves no discount.
        {1, "N", "DtoLinea1;DtoLinea2;DtoLinea3", "0|0|0"},
        // Group terms: price 0 with a discount adds it; a price resets the discounts.
        {1, "G1", "PrecioVenta;DtoLinea1;DtoLinea2;DtoLinea3", "10|7|2|0"},
        {1, "G2", "PrecioVenta;DtoLinea1;DtoLinea2;DtoLinea3", "9|0|0|0"},
        // A name the group terms lack ends their layer.
        {1, "G2", "Descripcion;PrecioVenta", "G2|10"},
        // No group on either side: the terms of the empty codes.
        {2, "E", "DtoLinea3", "4"},
        // An unknown customer: rate 1, rate number 0, the article's discounts, no terms.
        {9, "B", "PrecioVenta;Tarifa;DtoLinea1", "10|0|3"},
        {2, "A", "PrecioVenta;Tarifa", "16|2"},
        {1, "A", "NoEsColumna;Descripcion", "|A"},
        {1, "O'NEIL", "Descripcion", "O'NEIL"},
        {1, "' OR '1'='1", "Descripcion", "Null"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Nombres(c.cliente, c.articulo, c.campos), QString::fromUtf8(c.esperado))
            << c.cliente << " " << c.articulo << " " << c.campos;
}

TEST_F(PreciosClienteTest, PriceOfAQuantityOnADay)
{
    const struct
    {
        int cliente;
        const char *articulo, *cantidad, *cambio;
        QDateTime fecha;
        const char *esperado;
    } casos[] = {
        {1, "B", "1", "1", Momento(2024, 3, 31, 10, 30), "12|0|0|0|0"},
        // A net price: divided by the rate, bands and dated rates ignored.
        {1, "N", "1", "2", Momento(2024, 3, 31, 10, 30), "6|0|0|0|0"},
        // ... and a rate of 0 takes the customer's currency's there too.
        {2, "N", "1", "0", Momento(2024, 3, 31, 10, 30), "6|0|0|0|0"},
        // Two bands match: the higher line, whose price resets the discounts.
        {1, "R", "1", "1", Momento(2024, 3, 31, 10, 30), "21|0|0|0|0"},
        // A band without a price adds its discount only.
        {1, "S", "1", "1", Momento(2024, 3, 31, 10, 30), "10|5|4|0|0"},
        // A band's last day counts whole, whatever the line's time of day.
        {1, "D", "1", "1", Momento(2024, 3, 31, 10, 30), "30|0|0|0|0"},
        {1, "D", "1", "1", Momento(2024, 4, 1, 0, 0), "10|5|0|0|0"},
        // A band from 100 to 10 never matches.
        {1, "V", "50", "1", Momento(2024, 3, 31, 10, 30), "10|5|0|0|0"},
        // The dated rate: the customer's own one only.
        {1, "D2", "1", "1", Momento(2024, 3, 1, 10, 30), "15|0|0|0|0"},
        {1, "D2", "1", "1", Momento(2024, 3, 31, 10, 30), "15|0|0|0|0"},
        {1, "D2", "1", "1", Momento(2024, 4, 1, 10, 30), "11|0|0|0|0"},
        {2, "D2", "1", "1", Momento(2024, 3, 31, 10, 30), "11|0|0|0|0"},
        // The highest line valid on the day, of the customer's own bands; a band without dates never is.
        {1, "W", "1", "1", Momento(2024, 3, 31, 10, 30), "40|0|0|0|0"},
        {1, "W", "1", "1", Momento(2024, 4, 30, 18, 0), "41|0|0|0|0"},
        {1, "W", "1", "1", Momento(2024, 5, 1, 0, 0), "40|0|0|0|0"},
        {2, "W", "1", "1", Momento(2024, 4, 15, 10, 30), "42|0|0|0|0"},
        // Group bands by quantity: 5 to 10 inside; each pair of groups its own.
        {1, "G2", "5", "1", Momento(2024, 3, 31, 10, 30), "8|0|0|0|0"},
        {1, "G2", "11", "1", Momento(2024, 3, 31, 10, 30), "9|0|0|0|0"},
        {1, "G1", "1", "1", Momento(2024, 3, 31, 10, 30), "77|0|0|0|0"},
        // Rate 0: the customer's currency's, and 1 when that is 0 too (both
        // customers without a group take the empty groups' third discount).
        {2, "A", "1", "0", Momento(2024, 3, 31, 10, 30), "8|0|0|4|0"},
        {3, "A", "1", "0", Momento(2024, 3, 31, 10, 30), "10|0|0|4|0"},
        {1, "A", "1", "3", Momento(2024, 3, 31, 10, 30), "3.3333333333|5|0|0|0"},
        {1, "X", "1", "1", Momento(2024, 3, 31, 10, 30), "Null"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Rango(c.cliente, c.articulo, c.cantidad, c.cambio, c.fecha), QString::fromUtf8(c.esperado))
            << c.cliente << " " << c.articulo << " " << c.cantidad << " " << c.cambio << " "
            << c.fecha.toString().toStdString();
}

// A line priced again reads the terms and the price of its quantity together: each as it is read alone.
TEST_F(PreciosClienteTest, TheTermsReadWithThePriceAreThoseReadAlone)
{
    // Customers 1 and 3 have the empty language; customer 4 rate 2, its own second and third discounts (no
    // group terms for A in its group) and a language.
    Empresa("INSERT INTO DESARTIC (CodigoArticulo, Idioma, Descripcion, DescripcionAmpliada) VALUES ('A', 'EN', "
            "'Screw', 'Long screw'), ('B', '', 'Propia', 'Sin idioma')");
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, Tarifa, DtoLinea1, DtoLinea2, DtoLinea3, CodigoMoneda, Idioma) "
            "VALUES (4, 'Cuatro', 2, 0, 6, 7, 1, 'EN')");
    Empresa("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('CLIENTE', '4', 'Z1')");
    const struct
    {
        int cliente;
        const char *articulo, *cantidad, *cambio, *campos;
    } casos[] = {
        {1, "A", "1", "1", "Descripcion;DtoLinea1;DtoLinea2;DtoLinea3"},
        {2, "A", "1", "0", "Descripcion;DescripcionAmpliada;Tarifa"},
        {1, "B", "1", "2", "PrecioVenta;DtoLinea1;Descripcion"},
        {1, "N", "1", "2", "Descripcion;DtoLinea1;DtoLinea2;DtoLinea3"},
        {1, "G1", "1", "1", "PrecioVenta;DtoLinea1;DtoLinea2;DtoLinea3"},
        {1, "G2", "5", "1", "Descripcion;PrecioVenta"},
        {1, "W", "1", "1", "Descripcion;PrecioVenta"},
        {2, "W", "1", "1", "DtoLinea1;Descripcion"},
        {1, "R", "1", "1", "NoEsColumna;Descripcion"},
        {2, "E", "1", "1", "DtoLinea3;Descripcion"},
        {9, "B", "1", "1", "PrecioVenta;Tarifa;DtoLinea1"},
        {4, "A", "1", "1", "DtoLinea1;DtoLinea2;DtoLinea3;Tarifa;Descripcion"},
        {1, "O'NEIL", "1", "1", "Descripcion"},
        {1, "X", "1", "1", "Descripcion"},
    };
    const QDateTime dia = Momento(2024, 3, 31, 10, 30);
    const auto juntos = [&](const auto &c) {
        QVariant terminos;
        const QVariant rango =
            almacen->MirarEspecificacionRangoCliente(c.cliente, QString::fromUtf8(c.articulo), dia, D(c.cantidad),
                                                     D(c.cambio), QString::fromUtf8(c.campos), terminos);
        return TextoValores(terminos) + u' ' + TextoValores(rango);
    };
    QStringList solos;
    for (const auto &c : casos) {
        solos << Nombres(c.cliente, c.articulo, c.campos) + u' ' +
                     Rango(c.cliente, c.articulo, c.cantidad, c.cambio, dia);
        EXPECT_EQ(juntos(c), solos.back()) << c.cliente << " " << c.articulo;
    }
    // The same as a document's lines priced one after another.
    TMDAlmacen::TPreciosDocumento precios(*almacen);
    for (int i = 0; i < std::ssize(casos); ++i)
        EXPECT_EQ(juntos(casos[i]), solos[i]) << casos[i].cliente << " " << casos[i].articulo;
}

// A document's lines read each line's rows as they are when the line is priced, and what they share as it
// is when the document's pricing began: the next document reads it again.
TEST_F(PreciosClienteTest, ADocumentsLinesFollowTheirRowsAndTheNextDocumentWhatTheyShare)
{
    const QDateTime dia = Momento(2024, 3, 31, 10, 30);
    const auto linea = [&](int Cliente, const char *Articulo) {
        QVariant terminos;
        const QVariant rango = almacen->MirarEspecificacionRangoCliente(
            Cliente, QString::fromUtf8(Articulo), dia, D("1"), D("1"), QStringLiteral("Descripcion"), terminos);
        return TextoValores(rango) + u' ' + TextoValores(terminos);
    };
    {
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        EXPECT_EQ(linea(1, "A"), QStringLiteral("10|5|0|0|0 A"));
        EXPECT_EQ(linea(1, "G2"), QStringLiteral("9|0|0|0|0 G2"));
        // Between two lines: the article's rate, its terms for the customer.
        Empresa("UPDATE TARIFA SET Precio = 13 WHERE CodigoArticulo = 'A' AND NumeroTarifa = 1");
        Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, Descripcion) VALUES (1, 'G2', 'Propia')");
        EXPECT_EQ(linea(1, "A"), QStringLiteral("13|5|0|0|0 A"));
        EXPECT_EQ(linea(1, "G2"), QStringLiteral("9|0|0|0|0 Propia"));
    }
    // Between two documents: the customer's group, whether the articles' category has any, the agent's
    // commission, the currency's decimals.
    Empresa("UPDATE GRANTAB SET GrupoAnalisis = 'Z2' WHERE NombreTabla = 'CLIENTE' AND ClaveTabla = '1'");
    Empresa("INSERT INTO GRANALIS (Codigo, CategoriaGrupo) VALUES ('Z2', 'ZONA')");
    Empresa("INSERT INTO GACLIART (GrupoAnalisisCliente, GrupoAnalisisArticulo, PrecioVenta) VALUES ('Z2', '', 7), "
            "('Z2', 'S1', 6)");
    Empresa("UPDATE PARAGENE SET PerfilesCategoriasGA = 'Cliente=ZONA·Articulo=SIN'");
    TModuloDatos::RefrescarTabla(modulo->ParamGenerales);
    Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (4, 'Cuatro')");
    Empresa("INSERT INTO COMISION (CodigoAgente, NumeroComision, Comision) VALUES (4, 1, 3)");
    {
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        EXPECT_EQ(linea(1, "A"), QStringLiteral("7|0|0|0|0 A"));
        EXPECT_EQ(linea(1, "G2"), QStringLiteral("7|0|0|0|0 Propia"));
        EXPECT_EQ(almacen->ComisionVenta(1, 4, QVariant()).Normalized().ToString(), QStringLiteral("3"));
        EXPECT_EQ(almacen->CalculaImporteLinea(D("1"), D("1.237"), {}, {}, {}, 1).ToString(), QStringLiteral("1.24"));
    }
    Empresa("UPDATE MONEDA SET Decimales = 1 WHERE Codigo = 1");
    Empresa("INSERT INTO GRANALIS (Codigo, CategoriaGrupo) VALUES ('S1', 'SIN')");
    Empresa("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('ARTICULO', 'A', 'S1')");
    Empresa("UPDATE COMISION SET Comision = 2");
    TMDAlmacen::TPreciosDocumento precios(*almacen);
    EXPECT_EQ(linea(1, "A"), QStringLiteral("6|0|0|0|0 A"));
    EXPECT_EQ(almacen->ComisionVenta(1, 4, QVariant()).Normalized().ToString(), QStringLiteral("2"));
    EXPECT_EQ(almacen->CalculaImporteLinea(D("1"), D("1.237"), {}, {}, {}, 1).ToString(), QStringLiteral("1.2"));
}

// Whether a customer has any band of its own and its language any text is as it was when the document's
// pricing began: the next document reads it again, and joins the band and the text it finds.
TEST_F(PreciosClienteTest, TheNextDocumentReadsWhetherTheCustomerHasBandsAndTextsAgain)
{
    const auto linea = [&] {
        QVariant terminos;
        const QVariant rango =
            almacen->MirarEspecificacionRangoCliente(3, QStringLiteral("A"), Momento(2024, 3, 31, 10, 30), D("1"),
                                                     D("1"), QStringLiteral("Descripcion"), terminos);
        return TextoValores(rango) + u' ' + TextoValores(terminos);
    };
    {
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        EXPECT_EQ(linea(), QStringLiteral("10|0|0|4|0 A"));
        Empresa(QStringLiteral("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeFecha, HastaFecha, "
                               "DesdeCantidad, HastaCantidad, PrecioVenta) VALUES (3, 'A', 1, ?, ?, 0, 10, 8)"),
                {Momento(1900, 1, 1), Momento(9940, 12, 31)});
        Empresa("INSERT INTO DESARTIC (CodigoArticulo, Idioma, Descripcion) VALUES ('A', '', 'Tornillo')");
        EXPECT_EQ(linea(), QStringLiteral("10|0|0|4|0 A"));
    }
    {
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        EXPECT_EQ(linea(), QStringLiteral("8|0|0|0|0 Tornillo"));
    }
    // As a line outside a document reads them.
    EXPECT_EQ(linea(), QStringLiteral("8|0|0|0|0 Tornillo"));
}

// The customer's row (its rate, discounts and language) and the default categories are read once a document:
// the next document reads them as they are then.
TEST_F(PreciosClienteTest, TheNextDocumentReadsTheCustomerAndTheCategoriesAgain)
{
    Empresa("INSERT INTO DESARTIC (CodigoArticulo, Idioma, Descripcion) VALUES ('A', 'EN', 'Screw')");
    // A line of G1 (in a group of the default categories) and one of A with its text.
    const auto documento = [&] {
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        QStringList lineas;
        for (const QString &articulo : {QStringLiteral("G1"), QStringLiteral("A")}) {
            QVariant terminos;
            lineas << TextoValores(almacen->MirarEspecificacionRangoCliente(
                1, articulo, Momento(2024, 3, 31, 10, 30), D("1"), D("1"), QStringLiteral("Descripcion"), terminos));
            lineas << TextoValores(terminos);
        }
        return lineas.join(u' ');
    };
    EXPECT_EQ(documento(), QStringLiteral("77|0|0|0|0 G1 10|5|0|0|0 A"));
    Empresa("UPDATE CLIENTE SET Tarifa = 2, DtoLinea1 = 6, Idioma = 'EN' WHERE Codigo = 1");
    Empresa("UPDATE PARAGENE SET PerfilesCategoriasGA = 'Cliente=ZONA·Articulo=SIN'");
    TModuloDatos::RefrescarTabla(modulo->ParamGenerales);
    EXPECT_EQ(documento(), QStringLiteral("16|0|2|0|0 G1 16|6|0|0|0 Screw"));
}

TEST_F(PreciosClienteTest, TheNumberOfDiscountsInUseAndTheOriginalCurrency)
{
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, DtoLinea1, DtoLinea2, DtoLinea3) VALUES (1, 'T', 1, "
            "2, 3)");
    EXPECT_EQ(Rango(1, "T"), QStringLiteral("10|1|2|3|0"));
    Empresa("UPDATE PARAGENE SET NumeroDtosLineaVenta = 1, TarifaEnMonedaOriginal = 'SI'");
    TModuloDatos::RefrescarTabla(modulo->ParamGenerales);
    EXPECT_EQ(Rango(1, "T", "1", "2"), QStringLiteral("10|1|0|0|0"));
    EXPECT_EQ(Rango(1, "N", "1", "2"), QStringLiteral("12|0|0|0|0"));
    Empresa("UPDATE PARAGENE SET NumeroDtosLineaVenta = 2");
    TModuloDatos::RefrescarTabla(modulo->ParamGenerales);
    EXPECT_EQ(Rango(1, "T"), QStringLiteral("10|1|2|0|0"));
}

// Without groups in the articles' category, a document reads the terms of each pair of groups and whether it
// has a band once: the lines of each customer take their own group's terms, and a band still by the line's
// quantity, as a line priced alone does.
TEST_F(PreciosClienteTest, WithoutArticleGroupsEachCustomersGroupGivesItsTermsAndBands)
{
    Empresa("UPDATE PARAGENE SET PerfilesCategoriasGA = 'Cliente=ZONA·Articulo=SIN'");
    TModuloDatos::RefrescarTabla(modulo->ParamGenerales);
    Empresa("INSERT INTO GACLIART (GrupoAnalisisCliente, GrupoAnalisisArticulo, PrecioVenta, DtoLinea1, DtoLinea2, "
            "DtoLinea3) VALUES ('Z1', '', 0, 7, 0, 0)");
    Empresa(QStringLiteral("INSERT INTO GACLIARR (GrupoAnalisisCliente, GrupoAnalisisArticulo, Linea, DesdeFecha, "
                           "HastaFecha, DesdeCantidad, HastaCantidad, PrecioVenta) VALUES ('Z1', '', 1, ?, ?, 5, 10, "
                           "8)"),
            {Momento(1900, 1, 1), Momento(9940, 12, 31)});
    const struct
    {
        int cliente;
        const char *articulo, *cantidad, *esperado;
    } casos[] = {
        // Customer 1's group: its discount, and its band from 5 to 10.
        {1, "A", "1", "10|7|0|0|0 A"},
        {1, "A", "5", "8|0|0|0|0 A"},
        // Customers without a group: the empty groups' third discount, never group Z1's band.
        {2, "A", "5", "8|0|0|4|0 A"},
        {3, "E", "5", "10|0|0|4|0 E"},
        {1, "E", "11", "10|7|0|0|0 E"},
        {1, "B", "11", "12|0|0|0|0 B"},
    };
    const auto linea = [&](const auto &c) {
        QVariant terminos;
        const QVariant rango = almacen->MirarEspecificacionRangoCliente(
            c.cliente, QString::fromUtf8(c.articulo), Momento(2024, 3, 31, 10, 30), D(c.cantidad), D("0"),
            QStringLiteral("Descripcion;DtoLinea1"), terminos);
        return TextoValores(rango) + u' ' + TextoValores(terminos).section(u'|', 0, 0);
    };
    for (const auto &c : casos)
        EXPECT_EQ(linea(c), QString::fromUtf8(c.esperado)) << c.cliente << " " << c.articulo << " " << c.cantidad;
    {
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        for (const auto &c : casos)
            EXPECT_EQ(linea(c), QString::fromUtf8(c.esperado)) << c.cliente << " " << c.articulo << " " << c.cantidad;
    }
    // Lines of customers without a group, whose pair has no band, before those of customer 1's pair.
    TMDAlmacen::TPreciosDocumento precios(*almacen);
    for (const int i : {2, 3, 1, 0, 4, 5})
        EXPECT_EQ(linea(casos[i]), QString::fromUtf8(casos[i].esperado)) << i;
}

// The terms of a pair of groups and its bands are those of when the document's pricing began: the next
// document reads them again.
TEST_F(PreciosClienteTest, TheNextDocumentReadsTheGroupTermsAndBandsAgain)
{
    Empresa("UPDATE PARAGENE SET PerfilesCategoriasGA = 'Cliente=ZONA·Articulo=SIN'");
    TModuloDatos::RefrescarTabla(modulo->ParamGenerales);
    Empresa("INSERT INTO GACLIART (GrupoAnalisisCliente, GrupoAnalisisArticulo, PrecioVenta, DtoLinea1, DtoLinea2, "
            "DtoLinea3) VALUES ('Z1', '', 0, 7, 0, 0)");
    const auto linea = [&](const char *Articulo) {
        return TextoValores(almacen->MirarEspecificacionRangoCliente(1, QString::fromUtf8(Articulo),
                                                                     Momento(2024, 3, 31, 10, 30), D("5"), D("1")));
    };
    {
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        EXPECT_EQ(linea("A"), QStringLiteral("10|7|0|0|0"));
        Empresa("UPDATE GACLIART SET DtoLinea1 = 9 WHERE GrupoAnalisisCliente = 'Z1' AND GrupoAnalisisArticulo = ''");
        Empresa(QStringLiteral("INSERT INTO GACLIARR (GrupoAnalisisCliente, GrupoAnalisisArticulo, Linea, DesdeFecha, "
                               "HastaFecha, DesdeCantidad, HastaCantidad, PrecioVenta, DtoLinea2) VALUES ('Z1', '', 1, "
                               "?, ?, 0, 10, 0, 3)"),
                {Momento(1900, 1, 1), Momento(9940, 12, 31)});
        EXPECT_EQ(linea("E"), QStringLiteral("10|7|0|0|0"));
    }
    TMDAlmacen::TPreciosDocumento precios(*almacen);
    EXPECT_EQ(linea("E"), QStringLiteral("10|9|3|0|0"));
}

// Each list of names asked for keeps its own statement while a document's prices are open: a list priced
// after another reads the columns it names, whichever was read before.
TEST_F(PreciosClienteTest, EachListOfNamesReadsItsOwnColumnsInADocument)
{
    Empresa("UPDATE ARTICULO SET DescripcionAmpliada = 'Larga', Version = 'V2' WHERE Codigo = 'A'");
    const char *listas[] = {
        "Descripcion", "Descripcion", "DescripcionAmpliada;Descripcion", "DescripcionAmpliada;Descripcion", "Version",
        "Version",     "Descripcion"};
    const char *esperados[] = {"A", "A", "Larga|A", "Larga|A", "V2", "V2", "A"};
    TMDAlmacen::TPreciosDocumento precios(*almacen);
    for (size_t i = 0; i < std::size(listas); ++i) {
        QVariant terminos;
        almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A"), Momento(2024, 3, 31, 10, 30), D("1"), D("1"),
                                                 QString::fromUtf8(listas[i]), terminos);
        EXPECT_EQ(TextoValores(terminos), QString::fromUtf8(esperados[i])) << i << " " << listas[i];
    }
}

// A column added to a table the joint read reads while a document's lines are priced: the next lines read
// each row's columns by their names as they are then, as lines priced alone do.
TEST_F(PreciosClienteTest, AColumnAddedDuringADocumentMovesNoValueOfTheNextLines)
{
    const QDateTime dia = Momento(2024, 3, 31, 10, 30);
    const auto linea = [&](int Cliente, const char *Articulo) {
        QVariant terminos;
        const QVariant rango =
            almacen->MirarEspecificacionRangoCliente(Cliente, QString::fromUtf8(Articulo), dia, D("1"), D("1"),
                                                     QStringLiteral("Descripcion;DtoLinea1"), terminos);
        return TextoValores(rango) + u' ' + TextoValores(terminos);
    };
    const struct
    {
        int cliente;
        const char *articulo;
    } lineas[] = {{1, "B"}, {1, "N"}, {1, "R"}, {1, "G1"}, {2, "D2"}, {1, "A"}};
    QStringList enDocumento;
    {
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        enDocumento << linea(1, "A");
        Empresa(QStringLiteral("ALTER TABLE ARTICULO ADD Marca VARCHAR(10)"));
        for (const auto &l : lineas)
            enDocumento << linea(l.cliente, l.articulo);
    }
    EXPECT_EQ(enDocumento.takeFirst(), linea(1, "A"));
    for (size_t i = 0; i < std::size(lineas); ++i)
        EXPECT_EQ(enDocumento[qsizetype(i)], linea(lineas[i].cliente, lineas[i].articulo)) << lineas[i].articulo;
}

// A name asked for becomes a column of the articles while a document's lines are priced: the next lines
// read it, as lines priced alone do.
TEST_F(PreciosClienteTest, ANameAskedForAddedAsAColumnDuringADocumentIsReadByTheNextLines)
{
    const auto linea = [&](const char *Articulo) {
        QVariant terminos;
        almacen->MirarEspecificacionRangoCliente(1, QString::fromUtf8(Articulo), Momento(2024, 3, 31, 10, 30), D("1"),
                                                 D("1"), QStringLiteral("Descripcion;Marca"), terminos);
        return TextoValores(terminos);
    };
    QStringList enDocumento;
    {
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        enDocumento << linea("A") << linea("B");
        Empresa(QStringLiteral("ALTER TABLE ARTICULO ADD Marca VARCHAR(10)"));
        Empresa("UPDATE ARTICULO SET Marca = 'M' || Codigo");
        enDocumento << linea("A") << linea("B");
    }
    EXPECT_EQ(enDocumento.join(u' '), QStringLiteral("A| B| A|MA B|MB"));
    EXPECT_EQ(linea("A") + u' ' + linea("B"), QStringLiteral("A|MA B|MB"));
}
