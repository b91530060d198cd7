/*
 * Checks how temporary tables get their names and how those names are registered, using an
 * in-memory register so that counter clashes and failing inserts can be forced without a database.
 * A registration first looks up the identity and, if it is absent, inserts a row under the next
 * counter, retrying when the insert returns false. The remaining tests compare the SQL text and
 * the physical and plain table names directly.
 */
#include <genew/core/TablasTemporales.h>

#include "ImprimirQString.h"
#include "ParametrosPrueba.h"
#include <QMap>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// NOMBTTEM in memory, with Contador as its key; RobarContador makes another
// user take the next counter before each insert.
class NOMBTTEMEnMemoria : public RegistroNombresTemporales
{
public:
    QMap<int, QPair<QString, QString>> Filas;
    bool RobarContador = false;
    bool FallarSiempre = false;
    int Inserciones = 0;

    std::optional<QString> Buscar(const QString &Identidad) override
    {
        for (const auto &fila : Filas)
            if (fila.first == Identidad)
                return fila.second;
        return std::nullopt;
    }
    // QMap keeps its keys sorted, so the last key is the highest counter. lastKey() needs a
    // non-empty map, hence the 0, which makes the first counter 1.
    int MaximoContador() override { return Filas.isEmpty() ? 0 : Filas.lastKey(); }
    bool Insertar(int Contador, const QString &Identidad, const QString &Nombre) override
    {
        // Counted before any outcome is decided, so refused attempts count too.
        ++Inserciones;
        if (FallarSiempre)
            return false;
        if (RobarContador) {
            // Occupies the very counter being inserted, so the check below refuses it. The flag is
            // then dropped, so only one attempt loses: counter 1 is taken and the retry gets 2.
            Filas.insert(Contador, {"TEMP_otro", "TEMP_otro"});
            RobarContador = false;
        }
        if (Filas.contains(Contador))
            return false;
        Filas.insert(Contador, {Identidad, Nombre});
        return true;
    }
};

} // namespace

TEST(TablasTemporales, ShortNameIsTheCounterAndTheFormCutToTwentyCharacters)
{
    EXPECT_EQ(NombreLargoTablaTemporal(42, "fPEDILCNF"), "TEMP000042_fPEDILCNF");
    // Six digits is a minimum width: a seven-digit counter is kept whole.
    EXPECT_EQ(NombreLargoTablaTemporal(1234567, "f"), "TEMP1234567_f");
    EXPECT_EQ(IdentidadTablaTemporal("00AB12CD34EF", "fPEDILCNF", 1, 57, "ANA"),
              "TEMP_00AB12CD34EF_fPEDILCNF_1_57_ANA");

    NOMBTTEMEnMemoria registro;
    for (int i = 1; i <= 41; ++i)
        registro.Filas.insert(i, {"TEMP_x" + QString::number(i), "TEMPx"});
    QString error;
    const QString identidad = IdentidadTablaTemporal("00AB12CD34EF", "fPEDILCNFLARGO", 0, 57, "ANA");
    // The 41 rows above make 42 the next counter. "TEMP000042_" takes 11 characters, leaving 9 of
    // the form name, so "LARGO" is cut off.
    EXPECT_EQ(RegistrarNombreTemporal(registro, identidad, "fPEDILCNFLARGO", error), "TEMP000042_fPEDILCNF");
    EXPECT_EQ(registro.Filas[42].second, "TEMP000042_fPEDILCNFLARGO") << "stored whole";
    // This time the name comes from the stored row, which holds it whole, so the cut must apply on
    // this path as well.
    EXPECT_EQ(RegistrarNombreTemporal(registro, identidad, "fPEDILCNFLARGO", error), "TEMP000042_fPEDILCNF");
    EXPECT_EQ(registro.Inserciones, 1) << "the same identity registers once";
}

TEST(TablasTemporales, ALostRaceTakesTheNextCounterAndAFailingTableIsReported)
{
    NOMBTTEMEnMemoria registro;
    registro.RobarContador = true;
    QString error;
    EXPECT_EQ(RegistrarNombreTemporal(registro, "TEMP_yo", "fA", error), "TEMP000002_fA");
    EXPECT_TRUE(error.isEmpty());

    NOMBTTEMEnMemoria roto;
    roto.FallarSiempre = true;
    // error was still empty after the first registration, so the text checked below comes from
    // this call.
    EXPECT_EQ(RegistrarNombreTemporal(roto, "TEMP_yo", "fA", error), "");
    EXPECT_EQ(roto.Inserciones, IntentosRegistroNombreTemporal);
    EXPECT_FALSE(error.isEmpty());
}

TEST(TablasTemporales, RegistrationStatementsQuoteTheirValues)
{
    EXPECT_EQ(SentenciaBuscarNombreTemporal("TEMP_x_fA_0_57_O'Neil"),
              "SELECT NombreTablaTemporal FROM NOMBTTEM   WHERE NombreTablaTemporalOrg = 'TEMP_x_fA_0_57_O''Neil'");
    EXPECT_EQ(SentenciaRegistrarNombreTemporal(42, "TEMP_x_fA_0_57_O'Neil", "TEMP000042_fA"),
              "INSERT INTO NOMBTTEM VALUES (42, 'TEMP_x_fA_0_57_O''Neil', 'TEMP000042_fA')");
}

TEST(TablasTemporales, PhysicalAndPlainTableNames)
{
    ParametrosPrueba p;
    p->NombreBaseDatosGeneral = "QVNGENERAL";
    EXPECT_EQ(NombreTablaReal("PEDIDO"), "dbo.PEDIDO");
    EXPECT_EQ(NombreTablaReal("dbo.PEDIDO"), "dbo.PEDIDO");
    EXPECT_EQ(NombreTablaReal("TEMP000042_fA"), "dbo.TEMP000042_fA");
    p->NombreBaseDatosGeneral = "C:\\DATOS\\GENERAL";
    // With a file path as the general database name, no "dbo." prefix is expected.
    EXPECT_EQ(NombreTablaReal("TEMP000042_fA"), "TEMP000042_fA");
    EXPECT_EQ(NombreTablaOriginal("QVNMODELO1.dbo.PEDIDO"), "PEDIDO");
    EXPECT_EQ(NombreTablaOriginal("PEDIDO"), "PEDIDO");
}
