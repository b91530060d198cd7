// Table components opened through the service: a missing table is created
// from the structure file and opened in one call, on the database its kind
// asks for; emptying a table.
#include "AperturaTablas.h"
#include "DatosPrueba.h"
#include "ImprimirQString.h"
#include "QVNTable.h"
#include "ServicioSQL.h"

#include <gtest/gtest.h>

using namespace qvn;

namespace {

TEST(AperturaTablas, AMissingTableIsCreatedAndOpenedInOneCall)
{
    DatosPrueba datos;
    TQVNTable moneda;
    moneda.SetTableName(QStringLiteral("MONEDA"));
    ASSERT_TRUE(AperturaTablaOK(moneda));
    EXPECT_TRUE(moneda.Active());
    EXPECT_TRUE(ExisteTabla(QStringLiteral("MONEDA"), QStringLiteral("Database")));
    moneda.Close();

    TQVNTable idioma;
    idioma.SetTableName(QStringLiteral("IDIOMA"));
    ASSERT_TRUE(AperturaTablaOK(idioma));
    EXPECT_TRUE(ExisteTabla(QStringLiteral("IDIOMA"), QStringLiteral("DatabaseGeneral")));
    EXPECT_FALSE(ExisteTabla(QStringLiteral("IDIOMA"), QStringLiteral("Database")));
    idioma.Close();
    EXPECT_TRUE(datos.Mensajes.Mostrados.isEmpty());
}

TEST(AperturaTablas, ATableNoStructureDescribesIsReported)
{
    DatosPrueba datos;
    TQVNTable tabla;
    tabla.SetTableName(QStringLiteral("NOESTAENLAESTRUCTURA"));
    EXPECT_FALSE(AperturaTablaOK(tabla));
    EXPECT_FALSE(tabla.Active());
}

TEST(AperturaTablas, VaciarTablaEmptiesIt)
{
    DatosPrueba datos;
    ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral("INSERT INTO MONEDA (Codigo) VALUES (1)")), QString());
    ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral("INSERT INTO MONEDA (Codigo) VALUES (2)")), QString());
    TQVNTable moneda;
    moneda.SetName(QStringLiteral("Moneda"));
    moneda.SetTableName(QStringLiteral("MONEDA"));
    ASSERT_TRUE(AperturaTablaOK(moneda));
    VaciarTabla(moneda);
    moneda.Close();
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM MONEDA")), QStringLiteral("0"));
    EXPECT_TRUE(datos.Mensajes.Mostrados.isEmpty());
}

} // namespace
