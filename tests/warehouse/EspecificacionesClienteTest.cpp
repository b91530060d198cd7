// The customer-article and group terms as every reader and writer keeps
// them: which rows hold terms, how bands are numbered and filled.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <warehouse/EspecificacionesCliente.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// A company with one article, A, and one customer, 1, on which the rules are checked twice:
// through the SQL expression that Hay puts into a SELECT, and through the functions that take a
// value or an open band row. If SetUp cannot make the tables it ends there, and the test body is
// skipped.
class EspecificacionesClienteTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAGENE"), QStringLiteral("ARTICULO"), QStringLiteral("CLIENTE"),
                                      QStringLiteral("CLIEARTI"), QStringLiteral("CLIEARTR"),
                                      QStringLiteral("GACLIART"), QStringLiteral("GACLIARR")}));
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Artículo A')");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')");
    }
    // The E handed to the expression and the alias after the table name must be the same. No WHERE
    // picks a row, so the tests keep a single row in the table they ask about.
    QString Hay(const QString &Tabla, bool Grupo)
    {
        return EscalarEmpresa(QStringLiteral("SELECT ") + SentenciaHayEspecificacion(QStringLiteral("E"), Grupo) +
                              QStringLiteral(" FROM ") + Tabla + QStringLiteral(" E"))
            .toString();
    }
};

} // namespace

TEST_F(EspecificacionesClienteTest, ARowHoldsTermsByItsPricingAndTexts)
{
    // Packaging, EDI settings and the certificate do not count; a Null never does.
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, ConfiguracionEDI, InstruccionesEmbalaje, "
            "EmitirCertificadoCalidad, CantidadPorEnvase) VALUES (1, 'A', 'NumeroLote=Sin Simbolo', 'Con film', 'SI', "
            "12)");
    EXPECT_EQ(Hay(QStringLiteral("CLIEARTI"), false), QStringLiteral("NO"));
    // ... while the lookup still reads them.
    EXPECT_EQ(almacen
                  ->MirarEspecificacionCliente(1, QStringLiteral("A"),
                                               QStringLiteral("ConfiguracionEDI:NumeroLote;InstruccionesEmbalaje"))
                  .toList(),
              QVariantList({QStringLiteral("Sin Simbolo"), QStringLiteral("Con film")}));

    // One assignment at a time on an otherwise empty row, so that an SI can come from that column
    // alone. The text NO counts because it is not blank, and a discount of -2 although it is
    // negative, while a price of 0.000001 passes for zero.
    const struct
    {
        const char *asignacion, *hay;
    } casos[] = {
        {"Descripcion = 'Propia'", "SI"},
        {"DescripcionAmpliada = 'Larga'", "SI"},
        {"CodigoAlternativo = 'C-1'", "SI"},
        {"NumeroPlano = 'P'", "SI"},
        {"Version = 'V'", "SI"},
        {"CuentaVentas = '700'", "SI"},
        {"RangosPorLoteOptimo = 'NO'", "SI"},
        {"EsPrecioNeto = 'NO'", "SI"},
        {"PrecioVenta = 0.5", "SI"},
        {"DtoLinea1 = -2", "SI"},
        {"DtoLinea2 = 1", "SI"},
        {"DtoLinea3 = 1", "SI"},
        {"Comision = 1", "SI"},
        {"PrecioVenta = 0.000001", "NO"},
        {"Descripcion = ''", "NO"},
        {"Descripcion = NULL, PrecioVenta = NULL", "NO"},
    };
    for (const auto &c : casos) {
        Empresa(QStringLiteral("UPDATE CLIEARTI SET ") + QString::fromLatin1(c.asignacion));
        EXPECT_EQ(Hay(QStringLiteral("CLIEARTI"), false), QString::fromLatin1(c.hay)) << c.asignacion;
        // Back to blanks and zeros for the next case. The EDI, packaging and certificate columns
        // stay filled, so the NO answers hold with those present.
        Empresa("UPDATE CLIEARTI SET Descripcion = '', DescripcionAmpliada = '', CodigoAlternativo = '', NumeroPlano "
                "= '', Version = '', CuentaVentas = '', RangosPorLoteOptimo = '', EsPrecioNeto = '', PrecioVenta = "
                "0, DtoLinea1 = 0, DtoLinea2 = 0, DtoLinea3 = 0, Comision = 0");
    }

    // A group row: "NO" is a value.
    Empresa("INSERT INTO GACLIART (GrupoAnalisisCliente, GrupoAnalisisArticulo, RangosPorLoteOptimo) VALUES ('G1', "
            "'G2', 'NO')");
    // The two group codes are filled as well, but they are not terms: once the single term is
    // blanked below, the answer turns to NO.
    EXPECT_EQ(Hay(QStringLiteral("GACLIART"), true), QStringLiteral("SI"));
    Empresa("UPDATE GACLIART SET RangosPorLoteOptimo = ''");
    EXPECT_EQ(Hay(QStringLiteral("GACLIART"), true), QStringLiteral("NO"));
}

TEST_F(EspecificacionesClienteTest, ValuesPresentByKind)
{
    EXPECT_FALSE(ValorEspecificacionPresente(QVariant()));
    // A variant with a type but no value is absent, like the untyped one above.
    EXPECT_FALSE(ValorEspecificacionPresente(QVariant(QMetaType(QMetaType::Double))));
    EXPECT_FALSE(ValorEspecificacionPresente(QStringLiteral("  ")));
    EXPECT_TRUE(ValorEspecificacionPresente(QStringLiteral("NO")));
    // Zero has a tolerance: 0.00001 is still absent, 0.00002 is present.
    EXPECT_FALSE(ValorEspecificacionPresente(0.00001));
    EXPECT_TRUE(ValorEspecificacionPresente(-0.5));
    EXPECT_TRUE(ValorEspecificacionPresente(D("0.00002").ToVariant()));
    // 30/12/1899 at midnight is day zero of the TDateTime count, so it means an empty date.
    EXPECT_FALSE(ValorEspecificacionPresente(QDateTime(QDate(1899, 12, 30), QTime(0, 0))));
    EXPECT_TRUE(ValorEspecificacionPresente(QDateTime(QDate(2024, 3, 31), QTime(0, 0))));
}

TEST_F(EspecificacionesClienteTest, BandsAreNumberedPastTheHighestAndStartOpen)
{
    // The gap and the other customer's 9 tell the possible rules apart: counting rows would give
    // 3, the highest line of the whole table 10, and the highest of customer 1 with article A
    // gives 5 + 1 = 6.
    Empresa("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea) VALUES (1, 'A', 1), (1, 'A', 5), (2, 'A', "
            "9)");
    TQVNTable *bandas = TablaEmpresa(QStringLiteral("CLIEARTR"));
    bandas->Append();
    bandas->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(1);
    bandas->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("A"));
    // The row is not posted yet: customer and article are taken from its fields, so both must be
    // set first. Article B has no bands and starts at 1.
    EXPECT_EQ(NumeroBanda(bandas), 6);
    bandas->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("B"));
    EXPECT_EQ(NumeroBanda(bandas), 1);
    AsignarBandaPorDefecto(bandas);
    EXPECT_EQ(bandas->FieldByName(QStringLiteral("DesdeFecha"))->AsDateTime().date(), QDate(1900, 1, 1));
    EXPECT_EQ(bandas->FieldByName(QStringLiteral("HastaFecha"))->AsDateTime().date(), QDate(9940, 12, 31));
    EXPECT_EQ(bandas->FieldByName(QStringLiteral("HastaCantidad"))->AsString(), QStringLiteral("999999999"));
    // The row was there just to hold the fields; cancelling drops it unsaved.
    bandas->Cancel();
}
