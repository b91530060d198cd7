// The one way to run a statement with bound values: what each form answers,
// where it runs, and which failures reach the caller.
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <platform/sql/SqlEngine.h>
#include <support/ImprimirQString.h>
#include <support/datos/CarpetaDatos.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

class SentenciasBD : public ::testing::Test
{
protected:
    void SetUp() override
    {
        datos.Empresa(QStringLiteral("CREATE TABLE T (Codigo INTEGER PRIMARY KEY, Nombre VARCHAR(20))"));
        datos.Empresa(QStringLiteral("INSERT INTO T VALUES (1, 'uno'), (2, 'dos'), (3, 'tres')"));
    }

    test::CarpetaDatos datos;
};

TEST_F(SentenciasBD, EachFormAnswersWhatItsCallerReads)
{
    const QList<QVariantMap> filas =
        bd::Filas(QStringLiteral("SELECT Codigo, Nombre FROM T WHERE Codigo > ? ORDER BY Codigo"), {1});
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas[0].value(QStringLiteral("Nombre")).toString(), QStringLiteral("dos"));
    EXPECT_EQ(filas[1].value(QStringLiteral("Codigo")).toInt(), 3);

    EXPECT_EQ(bd::Fila(QStringLiteral("SELECT Nombre FROM T ORDER BY Codigo DESC")).value(QStringLiteral("Nombre")),
              QVariant(QStringLiteral("tres")));
    EXPECT_TRUE(bd::Fila(QStringLiteral("SELECT Nombre FROM T WHERE Codigo = ?"), {9}).isEmpty());

    EXPECT_EQ(bd::Valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
    EXPECT_FALSE(bd::Valor(QStringLiteral("SELECT Nombre FROM T WHERE Codigo = ?"), {9}).isValid());

    EXPECT_EQ(bd::Ejecutar(QStringLiteral("UPDATE T SET Nombre = Nombre + '!' WHERE Codigo < ?"), {3}), 2);
    EXPECT_EQ(bd::Ejecutar(QStringLiteral("DELETE FROM T WHERE Codigo = ?"), {9}), 0);

    // The walk reads the statement in place, by position, in the statement's order.
    QStringList vistos;
    bd::Recorrer(QStringLiteral("SELECT Codigo, Nombre FROM T ORDER BY Codigo DESC"), {},
                 [&](const sql::Statement &Fila) { vistos << Fila.Value(0).toString() + Fila.Value(1).toString(); });
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("3tres"), QStringLiteral("2dos!"), QStringLiteral("1uno!")}));
}

TEST_F(SentenciasBD, ValuesAreBoundNeverSpliced)
{
    const QString nombre = QStringLiteral("O'Brien'); DELETE FROM T; --");
    EXPECT_EQ(bd::Ejecutar(QStringLiteral("INSERT INTO T (Codigo, Nombre) VALUES (?, ?)"), {4, nombre.left(20)}), 1);
    EXPECT_EQ(bd::Valor(QStringLiteral("SELECT Codigo FROM T WHERE Nombre = ?"), {nombre.left(20)}).toInt(), 4);
    EXPECT_EQ(bd::Valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 4);
    // One statement a call: a second one in the text is refused before any of it runs.
    EXPECT_THROW(bd::Ejecutar(QStringLiteral("UPDATE T SET Nombre = 'x'; DELETE FROM T")), sql::SqlError);
    EXPECT_THROW(bd::Filas(QStringLiteral("SELECT 1; DELETE FROM T")), sql::SqlError);
    EXPECT_EQ(bd::Valor(QStringLiteral("SELECT COUNT(*) FROM T WHERE Nombre <> 'x'")).toInt(), 4);
}

TEST_F(SentenciasBD, FailuresRaiseUnlessAMissingTableIsNamedAsAllowed)
{
    // A table no structure defines: every form raises; where the caller allows
    // it to be missing, reads give nothing and writes change nothing.
    const QString ajena = QStringLiteral("SELECT Codigo FROM TABLA_DE_OTRO_MODULO WHERE Codigo = ?");
    EXPECT_THROW(bd::Filas(ajena, {1}), sql::SqlError);
    EXPECT_THROW(bd::Valor(ajena, {1}), sql::SqlError);
    EXPECT_THROW(bd::Recorrer(ajena, {1}, [](const sql::Statement &) {}), sql::SqlError);
    EXPECT_TRUE(bd::Filas(ajena, {1}, bd::SiHayTabla()).isEmpty());
    EXPECT_TRUE(bd::Fila(ajena, {1}, bd::SiHayTabla()).isEmpty());
    EXPECT_FALSE(bd::Valor(ajena, {1}, bd::SiHayTabla()).isValid());
    int vistas = 0;
    bd::Recorrer(
        ajena, {1}, [&](const sql::Statement &) { ++vistas; }, bd::SiHayTabla());
    EXPECT_EQ(vistas, 0);
    EXPECT_EQ(bd::Ejecutar(QStringLiteral("DELETE FROM TABLA_DE_OTRO_MODULO"), {}, bd::SiHayTabla()), 0);

    // Any other failure raises there too, with its kind.
    const auto tipo = [](const std::function<void()> &Sentencia) {
        try {
            Sentencia();
        } catch (const sql::SqlError &error) {
            return error.kind();
        }
        return sql::SqlError::Kind::General;
    };
    EXPECT_EQ(
        tipo([] {
            bd::Ejecutar(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {1, QStringLiteral("otra")}, bd::SiHayTabla());
        }),
        sql::SqlError::Kind::KeyViolation);
    EXPECT_EQ(tipo([] { bd::Valor(QStringLiteral("SELECT 1 / 0 FROM T"), {}, bd::SiHayTabla()); }),
              sql::SqlError::Kind::Arithmetic);
    EXPECT_EQ(tipo([] { bd::Filas(QStringLiteral("SELEC Codigo FROM T"), {}, bd::SiHayTabla()); }),
              sql::SqlError::Kind::Syntax);
    // Nothing of it went to the user: the caller decides what to show.
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

TEST_F(SentenciasBD, ATableOfTheStructureFileIsCreatedOnceAndTheStatementRunAgain)
{
    EXPECT_FALSE(ExisteTabla(QStringLiteral("SERIE")));
    EXPECT_EQ(bd::Ejecutar(QStringLiteral("INSERT INTO SERIE (Codigo) VALUES (?)"), {7}), 1);
    EXPECT_EQ(bd::Valor(QStringLiteral("SELECT Codigo FROM SERIE")).toInt(), 7);
    // The form that allows a missing table does not create it.
    EXPECT_FALSE(ExisteTabla(QStringLiteral("MONEDA")));
    EXPECT_TRUE(bd::Filas(QStringLiteral("SELECT Codigo FROM MONEDA"), {}, bd::SiHayTabla()).isEmpty());
    EXPECT_FALSE(ExisteTabla(QStringLiteral("MONEDA")));
}

TEST_F(SentenciasBD, RunsOnTheConnectionItIsGiven)
{
    bd::Ejecutar(QStringLiteral("CREATE TABLE G (Clave VARCHAR(10))"), {}, ConexionDatabaseGeneral);
    bd::Ejecutar(QStringLiteral("INSERT INTO G VALUES (?)"), {QStringLiteral("general")}, ConexionDatabaseGeneral);
    EXPECT_EQ(bd::Valor(QStringLiteral("SELECT Clave FROM G"), {}, ConexionDatabaseGeneral),
              QVariant(QStringLiteral("general")));
    EXPECT_THROW(bd::Valor(QStringLiteral("SELECT Clave FROM G")), sql::SqlError);
    // A connection the caller holds.
    const auto propia = sql::Engine::Instance().Open(QStringLiteral("QVNGENERAL"));
    EXPECT_EQ(bd::Filas(QStringLiteral("SELECT Clave FROM G"), {}, *propia).size(), 1);
    // A connection that is not there is a failure, not an empty answer.
    RegistrarFormularioServicio(nullptr);
    EXPECT_THROW(bd::Valor(QStringLiteral("SELECT COUNT(*) FROM T")), sql::SqlError);
    RegistrarFormularioServicio(&datos.servicio);
}

} // namespace
