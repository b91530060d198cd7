// The article behind any code a user or partner types, EAN-13 check digits,
// and quantities between the stock unit and the alternative units.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>
#include <support/datos/BusquedaGrabada.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class CodigosUnidadesTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("PARAGENE"), QStringLiteral("ARTICULO"),
                              QStringLiteral("CLIENTE"), QStringLiteral("CLIEARTI")}));
        Empresa("INSERT INTO PARAGENE (IdRegistro, CantidadUdAltVenta, CantidadUdAltCompra) VALUES (1, 'SI', 'NO')");
        almacen.reset();
        modulo.reset();
        Modulo();
        almacen = std::make_unique<TMDAlmacen>();
        Empresa("INSERT INTO ARTICULO (Codigo, CodigoAlternativo, CodigoEAN, NumeroPlano, UnidadMedida, "
                "UnidadAlternativaCompra, FactorConversionCompra, UnidadAlternativaVenta, FactorConversionVenta, "
                "TarifasUdAltVenta) VALUES "
                "('B-2', 'ALT', '5901234123457', 'PL-9', 'UD', 'CJ', 24, 'PQ', 12, 'NO'), "
                "('A-1', 'ALT', '5901234123457', '', 'KG', '', 0, '', 0, ''), "
                "('O''NEIL', '', '', '', '', '', 0, '', 0, '')");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno'), (2, 'Dos')");
        Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (1, 'B-2', 'C-77')");
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PROVARTI")}));
        Empresa("INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo, CodigoAlternativo) VALUES (4, 'O''NEIL', "
                "'P-1')");
        Empresa("CREATE TABLE OORDEN (NumeroOrden INT, NumeroSecuencia INT, FactorConversionCompra FLOAT)");
        Empresa("INSERT INTO OORDEN VALUES (120, 30, 2.5), (120, 40, 0), (120, 50, NULL)");
    }
    QString Resuelto(int Cliente, const QString &Codigo, bool *Existe = nullptr)
    {
        QString articulo = QStringLiteral("sin tocar");
        const bool existe = Cliente < 0    ? almacen->ExisteCodigoArticulo(Codigo, articulo)
                            : Cliente >= 4 ? almacen->ExisteCodigoProveedorArticulo(Cliente, Codigo, articulo)
                                           : almacen->ExisteCodigoClienteArticulo(Cliente, Codigo, articulo);
        if (Existe)
            *Existe = existe;
        EXPECT_EQ(existe, !articulo.isEmpty()) << Codigo.toStdString();
        return articulo;
    }
};

} // namespace

TEST_F(CodigosUnidadesTest, EveryKnownCodeResolvesToTheLowestArticle)
{
    // A partner's code that is another article's own code: the partner's terms come first.
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (1, 'O''NEIL', 'A-1')");
    const struct
    {
        int socio; // -1 none, 1-2 a customer, 4 a supplier
        const char *codigo, *articulo;
    } casos[] = {
        {-1, "B-2", "B-2"},
        {-1, "PL-9", "B-2"},
        // Shared by two articles: the lower code, on every run.
        {-1, "ALT", "A-1"},
        {-1, "5901234123457", "A-1"},
        {-1, "O'NEIL", "O'NEIL"},
        {-1, "' OR '1'='1", ""},
        {-1, "", ""},
        {1, "C-77", "B-2"},
        {1, "B-2", "B-2"},
        {1, "PL-9", "B-2"},
        {1, "A-1", "O'NEIL"},
        {2, "A-1", "A-1"},
        {2, "ALT", "A-1"},
        {2, "C-77", ""},
        {4, "P-1", "O'NEIL"},
        {4, "C-77", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Resuelto(c.socio, QString::fromUtf8(c.codigo)), QString::fromUtf8(c.articulo))
            << c.socio << " " << c.codigo;
}

// A code on several of a partner's terms rows, as the article's code on one and the partner's own on others,
// gives the lowest of those articles as the terms' collation orders them (case and accents aside), and never
// an article of another partner's terms.
TEST_F(CodigosUnidadesTest, ACodeOnSeveralTermsRowsGivesTheLowestOfTheirArticles)
{
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES "
            "(2, 'B-1', NULL), (2, 'a-2', 'B-1'), (2, 'D-4', 'Q'), (2, 'c-5', 'Q'), (2, 'B-8', 'R'), "
            "(2, '\u00c1-7', 'R'), (2, 'G-1', NULL), (2, 'H-1', 'G-1'), (2, 'K-1', NULL), (3, '0-1', 'Q')");
    Empresa("INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo, CodigoAlternativo) VALUES (4, 'M-1', 'p-1'), "
            "(5, 'A-0', 'P-1'), (4, 'N-1', NULL)");
    const struct
    {
        int socio; // 1-3 a customer, 4-5 a supplier
        const char *codigo, *articulo;
    } casos[] = {
        // The article's code on one row, the customer's on a lower one.
        {2, "B-1", "a-2"},
        {2, "b-1", "a-2"},
        // The article's code on the lower one.
        {2, "G-1", "G-1"},
        // Only the customer's own code, on two rows each.
        {2, "q", "c-5"},
        {2, "R", "\u00c1-7"},
        // Only the article's code, whatever the case of what is typed.
        {2, "d-4", "D-4"},
        {2, "K-1", "K-1"},
        // On no row of the customer's (a row without the customer's code matches none): the article's own code.
        {2, "Z-0", ""},
        {2, "A-1", "A-1"},
        // Each partner's terms its own; a supplier's too.
        {3, "Q", "0-1"},
        {3, "B-1", ""},
        {4, "P-1", "M-1"},
        {4, "N-1", "N-1"},
        {5, "P-1", "A-0"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Resuelto(c.socio, QString::fromUtf8(c.codigo)), QString::fromUtf8(c.articulo))
            << c.socio << " " << c.codigo;
}

// Asked alone, or by a document's lines one after another while its prices are open.
class CodigosDocumentoTest : public CodigosUnidadesTest, public testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(SueltoYEnDocumento, CodigosDocumentoTest, testing::Bool());

// A customer's text gives with the article it names (by the customer's terms or by its own code) the article's
// columns as they stand when asked, those of the list asked each time; terms naming no stored article, or a
// code found only among the alternative ones, give none, and a column the article's table lacks leaves out its row.
TEST_P(CodigosDocumentoTest, TheArticleACodeNamesReadsItsRowWithIt)
{
    std::optional<TMDAlmacen::TPreciosDocumento> precios;
    if (GetParam())
        precios.emplace(*almacen);
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (1, 'O''NEIL', 'A-1'), "
            "(2, 'Z-9', 'C-88')");
    const QString unidades = QStringLiteral("UnidadAlternativaVenta, UnidadMedida, FactorConversionVenta");
    const QString compra = QStringLiteral("UnidadAlternativaCompra, FactorConversionCompra");
    const QString ausente = QStringLiteral("UnidadMedida, ColumnaQueNoHay");
    const struct
    {
        const char *antes;
        int cliente;
        const char *codigo;
        const QString &columnas;
        const char *articulo, *fila;
    } casos[] = {
        {"", 2, "b-2", unidades, "B-2", "PQ|UD|12"},
        {"", 2, "b-2", compra, "B-2", "CJ|24"},
        {"", 2, "A-1", unidades, "A-1", "|KG|0"},
        {"UPDATE ARTICULO SET UnidadMedida = 'M2' WHERE Codigo = 'A-1'", 2, "A-1", unidades, "A-1", "|M2|0"},
        {"", 1, "C-77", unidades, "B-2", "PQ|UD|12"},
        {"UPDATE ARTICULO SET UnidadMedida = 'M3' WHERE Codigo = 'B-2'", 1, "C-77", unidades, "B-2", "PQ|M3|12"},
        {"", 1, "C-77", compra, "B-2", "CJ|24"},
        // A column the article's table lacks: the customer's terms still name it, without its row.
        {"", 1, "C-77", ausente, "B-2", nullptr},
        // The customer's terms before the article whose own code it is.
        {"", 1, "A-1", unidades, "O'NEIL", "||0"},
        {"", 2, "C-88", unidades, "Z-9", nullptr},
        {"", 2, "ALT", unidades, "A-1", nullptr},
        {"", 2, "C-77", unidades, "", nullptr},
        // Terms given meanwhile come first.
        {"INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (2, 'B-2', 'A-1')", 2, "A-1",
         unidades, "B-2", "PQ|M3|12"},
    };
    for (const auto &c : casos) {
        if (*c.antes)
            Empresa(QString::fromUtf8(c.antes));
        QString articulo;
        std::optional<QVariantList> fila = QVariantList{QStringLiteral("previa")};
        EXPECT_EQ(
            almacen->ExisteCodigoClienteArticulo(c.cliente, QString::fromUtf8(c.codigo), articulo, c.columnas, &fila),
            *c.articulo != 0)
            << c.codigo;
        EXPECT_EQ(articulo, QString::fromUtf8(c.articulo)) << c.codigo;
        QStringList valores;
        for (const QVariant &v : fila.value_or(QVariantList()))
            valores << (v.typeId() == QMetaType::QString
                            ? v.toString()
                            : Decimal::FromVariant(v).value_or(Decimal()).Normalized().ToString());
        EXPECT_EQ(fila.has_value(), c.fila != nullptr) << c.codigo;
        EXPECT_EQ(valores.join(u'|'), QString::fromUtf8(c.fila ? c.fila : "")) << c.codigo;
    }
}

// Documents priced one after another, each asking by customer and by supplier with one column list and then
// another, read the row of the columns each asks as it stands: a lookup kept by one document's prices serves
// none after them.
TEST_F(CodigosUnidadesTest, EachDocumentsLookupsReadTheColumnsTheyAsk)
{
    const QString unidades = QStringLiteral("UnidadAlternativaVenta, UnidadMedida");
    const QString compra = QStringLiteral("UnidadAlternativaCompra, FactorConversionCompra");
    const struct
    {
        const char *medida;
        const QString &columnas;
        const char *fila;
    } casos[] = {{"UD", unidades, "PQ|UD"},
                 {"UD", compra, "CJ|24"},
                 {"M2", unidades, "PQ|M2"},
                 {"M3", unidades, "PQ|M3"},
                 {"M3", compra, "CJ|24"}};
    for (int documento = 0; documento < 2; ++documento)
        for (const auto &c : casos) {
            TMDAlmacen::TPreciosDocumento precios(*almacen);
            Empresa(QStringLiteral("UPDATE ARTICULO SET UnidadMedida = '%1' WHERE Codigo = 'B-2'")
                        .arg(QLatin1String(c.medida)));
            for (int linea = 0; linea < 2; ++linea) {
                QString articulo;
                std::optional<QVariantList> fila;
                EXPECT_TRUE(
                    almacen->ExisteCodigoClienteArticulo(1, QStringLiteral("C-77"), articulo, c.columnas, &fila));
                QStringList valores;
                for (const QVariant &v : fila.value_or(QVariantList()))
                    valores << (v.typeId() == QMetaType::QString
                                    ? v.toString()
                                    : Decimal::FromVariant(v).value_or(Decimal()).Normalized().ToString());
                EXPECT_EQ(valores.join(u'|'), QString::fromLatin1(c.fila)) << documento << ' ' << c.fila;
                EXPECT_EQ(Resuelto(4, QStringLiteral("P-1")), QStringLiteral("O'NEIL"));
            }
        }
}

TEST_F(CodigosUnidadesTest, PartnerZeroOrNoCodeAsksTheUser)
{
    BusquedaGrabada busqueda;
    bool existe = true;
    // Customer 0 and the search cancelled: nothing.
    EXPECT_EQ(Resuelto(0, QStringLiteral("C-77"), &existe), QString());
    EXPECT_FALSE(existe);
    // Customer 1 chosen: its own code resolves.
    busqueda.Elegido = QStringLiteral("1");
    EXPECT_EQ(Resuelto(0, QStringLiteral("C-77")), QStringLiteral("B-2"));
    // No code: the customer's terms are offered; the last key column is the article.
    busqueda.Elegido = QStringLiteral("B-2");
    EXPECT_EQ(Resuelto(1, QString()), QStringLiteral("B-2"));
    busqueda.Elegido.clear();
    EXPECT_EQ(Resuelto(1, QString(), &existe), QString());
    EXPECT_FALSE(existe);
    EXPECT_EQ(busqueda.Llamadas, (QStringList{"CLIENTE=", "CLIENTE=", "CLIEARTI=", "CLIEARTI="}));
}

TEST_F(CodigosUnidadesTest, EANCheckDigits)
{
    const struct
    {
        const char *entrada, *salida;
    } casos[] = {
        {"400638133393", "4006381333931"},
        {"590123412345", "5901234123457"},
        {"5901234123450", "5901234123457"}, // a wrong 13th digit is corrected
        {"590123412345X", "5901234123457"},
        {"59012341234A", nullptr},
        {"12345", nullptr},
        {"59012341234567", nullptr},
    };
    for (const auto &c : casos) {
        QString nuevo = QStringLiteral("previo");
        EXPECT_EQ(TMDAlmacen::CodigoEAN(QString::fromLatin1(c.entrada), nuevo), c.salida != nullptr) << c.entrada;
        EXPECT_EQ(nuevo, c.salida ? QString::fromLatin1(c.salida) : QStringLiteral("previo")) << c.entrada;
    }
}

TEST_F(CodigosUnidadesTest, QuantitiesConvertBetweenUnits)
{
    const struct
    {
        const char *cantidad, *articulo, *modo, *resultado;
    } casos[] = {
        {"10", "B-2", "VentaAMedida", "120"},
        {"120", "B-2", "MedidaAVenta", "10"},
        {"48", "B-2", "MedidaACompra", "2"},
        {"2", "B-2", "CompraAMedida", "48"},
        {"10", "B-2", "Otro", "10"},
        {"10.005", "B-2", "MedidaAVenta", "0.83375"},
        // Factor 0 or no article: the input.
        {"10", "A-1", "VentaAMedida", "10"},
        {"10", "A-1", "MedidaAVenta", "10"},
        {"10", "X", "VentaAMedida", "10"},
        // A subcontracted operation converts to whole purchase units.
        {"3", "OF:120/30", "MedidaACompra", "8"},
        {"8", "OF:120/30", "CompraAMedida", "3"},
        {"3", "OF:120/30", "VentaAMedida", "3"},
        {"3", "OF:120/40", "CompraAMedida", "3"},
        {"3", "OF:120/50", "MedidaACompra", "3"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(
            almacen->ConvertirCantidad(D(c.cantidad), QString::fromLatin1(c.articulo), QString::fromLatin1(c.modo))
                .Normalized()
                .ToString(),
            c.resultado)
            << c.cantidad << " " << c.articulo << " " << c.modo;
}

TEST_F(CodigosUnidadesTest, UnitTextsAndAlternativeUnits)
{
    QString medida = QStringLiteral("x"), compra = QStringLiteral("x"), venta = QStringLiteral("x");
    almacen->TextosUnidades(QStringLiteral("B-2"), medida, compra, venta);
    EXPECT_EQ(QStringList({medida, compra, venta}), QStringList({"UD", "CJ", "PQ"}));
    almacen->TextosUnidades(QStringLiteral("X"), medida, compra, venta);
    EXPECT_EQ(QStringList({medida, compra, venta}), QStringList({"", "", ""}));

    // Sale quantities in the alternative unit are on, purchase ones off.
    EXPECT_TRUE(almacen->TieneUnidadAlternativa(QStringLiteral("B-2"), QStringLiteral("Venta")));
    EXPECT_FALSE(almacen->TieneUnidadAlternativa(QStringLiteral("B-2"), QStringLiteral("Compra")));
    EXPECT_FALSE(almacen->TieneUnidadAlternativa(QStringLiteral("A-1"), QStringLiteral("Venta")));
    EXPECT_TRUE(almacen->TieneUnidadAlternativa(QStringLiteral("OF:120/30"), QStringLiteral("Venta")));
    EXPECT_FALSE(almacen->TieneUnidadAlternativa(QStringLiteral("OF:120/40"), QStringLiteral("Compra")));
    Empresa("UPDATE PARAGENE SET CantidadUdAltVenta = 'NO'");
    TModuloDatos::RefrescarTabla(modulo->ParamGenerales);
    EXPECT_FALSE(almacen->TieneUnidadAlternativa(QStringLiteral("B-2"), QStringLiteral("Venta")));

    EXPECT_FALSE(almacen->TieneTarifasEnUnidadAlternativa(QStringLiteral("B-2"), QStringLiteral("Venta")));
    EXPECT_TRUE(almacen->TieneTarifasEnUnidadAlternativa(QStringLiteral("B-2"), QStringLiteral("Compra")));
    EXPECT_TRUE(almacen->TieneTarifasEnUnidadAlternativa(QStringLiteral("A-1"), QStringLiteral("Venta")));
    EXPECT_TRUE(almacen->TieneTarifasEnUnidadAlternativa(QStringLiteral("X"), QStringLiteral("Venta")));
}
