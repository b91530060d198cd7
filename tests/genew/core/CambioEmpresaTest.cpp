// Switching the service connections between companies.
#include "CambioEmpresa.h"
#include "DatosPrueba.h"
#include "ImprimirQString.h"
#include "QVNDatabase.h"
#include "ServicioSQL.h"
#include "SqlEngine.h"

#include <gtest/gtest.h>

using namespace qvn;

namespace {

TEST(CambioEmpresa, DatabaseFollowsTheActiveCompany)
{
    DatosPrueba datos;
    sql::Engine::Instance().CreateDatabase(QStringLiteral("QVNMODELO12"));
    ActivarBaseDatosEmpresa(12, QStringLiteral("ZembroERP_qvnpedidos"), QStringLiteral("ADMIN"));
    EXPECT_EQ(datos.Database()->DatabaseName(), QStringLiteral("QVNMODELO12"));
    EXPECT_TRUE(datos.Database()->Params().contains(QStringLiteral("DATABASE NAME=QVNMODELO12")));
    ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral("CREATE TABLE T (A INTEGER)")), QString());
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM T"), QStringLiteral("?QVNMODELO12")),
              QStringLiteral("0"));
    EXPECT_TRUE(datos.Mensajes.Mostrados.isEmpty());
}

TEST(CambioEmpresa, DatabaseAltIsNotReconnectedForTheSameDatabase)
{
    DatosPrueba datos;
    auto *alternativa = dynamic_cast<TQVNDatabase *>(datos.Formulario->FindComponent(QStringLiteral("DatabaseAlt")));
    ActivarBaseDatosAltEmpresa(1, QString(), QStringLiteral("App"), QStringLiteral("ADMIN"));
    ASSERT_TRUE(alternativa->Connected());
    const auto conexion = alternativa->Conexion();
    ActivarBaseDatosAltEmpresa(1, QString(), QStringLiteral("App"), QStringLiteral("ADMIN"));
    EXPECT_EQ(alternativa->Conexion(), conexion);
    ActivarBaseDatosAltEmpresa(-1, QStringLiteral("QVNGENERAL"), QStringLiteral("App"), QStringLiteral("ADMIN"));
    EXPECT_EQ(alternativa->DatabaseName(), QStringLiteral("QVNGENERAL"));
    EXPECT_EQ(alternativa->AliasName(), QStringLiteral("QVNMODELO"));
}

} // namespace
