// The accounting parameters and register lookups the tax returns read: a
// company without accounting reads empty parameters and zero totals without
// an SQL error, and the lookups give what the registers hold.
#include <support/datos/ModuloFixture.h>

#include <accounting/MDContabilidad.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs TMDContabilidad against a company database that starts with the PARACONT table and no row
// inserted by this class. A test writes the rows or extra tables it needs through Empresa and then
// asks the module, so an answer has to come from what is stored at the time of the call. The
// module is built after the database and released before it. One test calls the static
// GetValorCampoFraRectificada, which needs no stored data.
class MDContabilidadTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // A failed ASSERT_TRUE here leaves SetUp at once, and GoogleTest then skips the test body
        // but still runs TearDown. The pointer is still null in that case, and resetting a null
        // unique_ptr does nothing.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARACONT")}));
        Modulo();
        contabilidad = std::make_unique<TMDContabilidad>();
    }
    void TearDown() override
    {
        // Teardown goes in the reverse order of SetUp: the module goes first, while what
        // ModuloFixture prepared for it is still there.
        contabilidad.reset();
        ModuloFixture::TearDown();
    }
    std::unique_ptr<TMDContabilidad> contabilidad;
};

TEST_F(MDContabilidadTest, SinContabilidadTodoSeLeeVacio)
{
    // The test assigns nothing to the global MDContabilidad, so building the module must be what
    // sets it. Code that reaches the module through the global relies on this.
    EXPECT_EQ(MDContabilidad, contabilidad.get());
    // QString compares a null and an empty string as equal, so these checks ask for no text and do
    // not tell the two apart.
    EXPECT_EQ(contabilidad->ParametrosRegimenIva(), QString());
    EXPECT_EQ(contabilidad->ParametrosCodigoCuentaHPAcreedIRPF(), QString());
    // The register is made empty on first use; without the journal there is nothing to describe.
    EXPECT_TRUE(contabilidad->CalculaTotalFacturaEmitida(QStringLiteral("2025"), QStringLiteral("7")).IsZero());
    EXPECT_EQ(contabilidad->GetDescripcionOperacion(QStringLiteral("2025"), QStringLiteral("1"),
                                                    QStringLiteral("Ventas"), 50),
              QString());
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Mostrados.value(0).Texto.toStdString();
}

TEST_F(MDContabilidadTest, LosParametrosSonLosDeLaFila)
{
    // The row is written after SetUp has built the module. The getters must therefore read
    // PARACONT when asked, not keep values taken at construction.
    Empresa(QStringLiteral("INSERT INTO PARACONT (IdRegistro, RegimenIva, CodigoCuentaHPAcreedIRPF, "
                           "CodigoCuentaHPDeudorIRPF, GrupoPrestacionServicios) VALUES (1, 'Recargo de Equivalencia', "
                           "'4751000000', '4730000000', '705')"));
    EXPECT_EQ(contabilidad->ParametrosRegimenIva(), u"Recargo de Equivalencia");
    EXPECT_EQ(contabilidad->ParametrosCodigoCuentaHPAcreedIRPF(), u"4751000000");
    EXPECT_EQ(contabilidad->ParametrosCodigoCuentaHPDeudorIRPF(), u"4730000000");
    EXPECT_EQ(contabilidad->ParametrosGrupoPrestacionServicios(), u"705");
}

TEST_F(MDContabilidadTest, PartesDeLaReferenciaRectificada)
{
    struct Caso
    {
        // Ejercicio is the fallback year, used when the reference carries no year of its own.
        const char *Campo, *Referencia, *Ejercicio, *Resultado;
    };
    // A reference is split at the slashes into year and number, and a third part is ignored:
    // "2024/12/7" gives 2024 and 12. Without a slash the whole text is the number, so "45" takes
    // the fallback year 2024. A number that is not numeric, such as "A-45", becomes "0". A field
    // name other than the two known ones gives the joined form "2024/45". An empty reference gives
    // an empty result, even though a fallback year is at hand.
    for (const Caso &c :
         {Caso{"Ejercicio", "2023/45", "2024", "2023"}, Caso{"Ejercicio", "45", "2024", "2024"},
          Caso{"NumeroFacturaRectificada", "2023/45", "2024", "45"},
          Caso{"NumeroFacturaRectificada", "45", "2024", "45"}, Caso{"NumeroFacturaRectificada", "A-45", "2024", "0"},
          Caso{"Otro", "45", "2024", "2024/45"}, Caso{"Ejercicio", "2024/12/7", "2025", "2024"},
          Caso{"NumeroFacturaRectificada", "2024/12/7", "2025", "12"}, Caso{"Ejercicio", "", "2024", ""},
          Caso{"Otro", "", "2024", ""}})
        EXPECT_EQ(TMDContabilidad::GetValorCampoFraRectificada(
                      QString::fromUtf8(c.Campo), QString::fromUtf8(c.Referencia), QString::fromUtf8(c.Ejercicio)),
                  QString::fromUtf8(c.Resultado))
            << c.Campo << " " << c.Referencia;
}

TEST_F(MDContabilidadTest, ElTotalDeLaEmitidaSegunSuOrigen)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("EMITIDA")}));
    // Both rows hold the same amounts and differ in Origen, so a difference between their totals
    // can come from the origin alone.
    Empresa(
        QStringLiteral("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, Origen, BaseImponible1, ImporteIVA1, "
                       "ImporteRgo1, BaseImponible2, ImporteIVA2) VALUES (2025, 1, 'Nacional', 100, 21, 5.2, 10.01, "
                       "1), (2025, 2, 'Intracomunitario', 100, 21, 5.2, 10.01, 1)"));
    // A domestic invoice adds bases, VAT and surcharge: 100 + 21 + 5.2 + 10.01 + 1 = 137.21.
    EXPECT_EQ(contabilidad->CalculaTotalFacturaEmitida(QStringLiteral("2025"), QStringLiteral("1")),
              Decimal::FromString(u"137.21"));
    // For the intra-community invoice just the bases count, 100 + 10.01 = 110.01, although the row
    // also stores VAT and surcharge.
    EXPECT_EQ(contabilidad->CalculaTotalFacturaEmitida(QStringLiteral("2025"), QStringLiteral("2")),
              Decimal::FromString(u"110.01"));
    // Document 1 exists in 2025 but not in 2024. The year is part of the key, and a missing
    // invoice totals zero.
    EXPECT_TRUE(contabilidad->CalculaTotalFacturaEmitida(QStringLiteral("2024"), QStringLiteral("1")).IsZero());
}

TEST_F(MDContabilidadTest, LaDescripcionSonLosTitulosDeLasCuentasDeSuFuncion)
{
    // The accounting module's own tables, as it will make them.
    Empresa(QStringLiteral("CREATE TABLE CONCEPTO (Codigo SMALLINT PRIMARY KEY, Funcion VARCHAR(30))"));
    Empresa(QStringLiteral("CREATE TABLE CUENTA (Codigo VARCHAR(10) PRIMARY KEY, Titulo VARCHAR(100))"));
    Empresa(QStringLiteral("CREATE TABLE APUNTE (Ejercicio SMALLINT, NumeroAsiento INTEGER, NumeroApunte INTEGER, "
                           "CodigoCuenta VARCHAR(10), CodigoConcepto SMALLINT, PRIMARY KEY (Ejercicio, NumeroAsiento, "
                           "NumeroApunte))"));
    Empresa(QStringLiteral("INSERT INTO CONCEPTO (Codigo, Funcion) VALUES (1, 'Ventas'), (2, 'Clientes Varios')"));
    Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo, Titulo) VALUES ('7000000001', 'Ventas de mercaderías'), "
                           "('7050000001', 'prestación de servicios'), ('7000000002', 'VENTAS DE MERCADERÍAS'), "
                           "('4300000001', 'Cliente Uno')"));
    Empresa(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, CodigoCuenta, CodigoConcepto) "
                           "VALUES (2025, 7, 1, '4300000001', 2), (2025, 7, 2, '7050000001', 1), (2025, 7, 3, "
                           "'7000000001', 1), (2025, 7, 4, '7000000002', 1), (2025, 7, 5, '7999999999', 1), (2025, 8, "
                           "1, '7000000001', 1)"));
    EXPECT_EQ(contabilidad->GetDescripcionOperacion(QStringLiteral("2025"), QStringLiteral("7"),
                                                    QStringLiteral("Ventas"), 100),
              u"prestación de servicios, Ventas de mercaderías");
    // The last argument limits the length in characters: "prestación" has exactly 10, although it
    // takes 11 bytes in UTF-8.
    EXPECT_EQ(contabilidad->GetDescripcionOperacion(QStringLiteral("2025"), QStringLiteral("7"),
                                                    QStringLiteral("Ventas"), 10),
              u"prestación");
    // A function is a value, never SQL.
    EXPECT_EQ(contabilidad->GetDescripcionOperacion(QStringLiteral("2025"), QStringLiteral("7"),
                                                    QStringLiteral("x' OR '1'='1"), 100),
              QString());
}

} // namespace
