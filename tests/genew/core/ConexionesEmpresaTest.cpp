#include <genew/core/ConexionesEmpresa.h>

#include "ImprimirQString.h"
#include "ParametrosPrueba.h"

#include <gtest/gtest.h>

using namespace qvn;

TEST(ConexionesEmpresa, CompanyDatabaseIsTheModelAliasAndTheCode)
{
    ParametrosPrueba p;
    p->AliasBaseDatosModelo = "MODELO";
    EXPECT_EQ(DatabaseNameEmpresa(12), "MODELO12");
    EXPECT_EQ(DatabaseNameEmpresa(0), "MODELO");
    EXPECT_EQ(GetFullAPPLICATIONNAME("", "/opt/qvn/bin/qvnpedidos"), "ZembroERP_qvnpedidos");
    EXPECT_EQ(GetFullAPPLICATIONNAME("QVN", "C:\\QVN\\QVNPEDIDOS.EXE"), "QVN_C:\\QVN\\QVNPEDIDOS.EXE");
}

TEST(ConexionesEmpresa, DatabaseNamesResolveToTheirConnections)
{
    const BasesDatosActivas activas{"GENERAL", "MODELO3", "MODELO1"};
    EXPECT_EQ(ResolverNombreBaseDatos("?OTRA", activas), "OTRA");
    EXPECT_EQ(ResolverNombreBaseDatos("DatabaseGeneral", activas), "GENERAL");
    EXPECT_EQ(ResolverNombreBaseDatos("DatabaseAlt", activas), "MODELO3");
    EXPECT_EQ(ResolverNombreBaseDatos("Database", activas), "MODELO1");
    EXPECT_EQ(ResolverNombreBaseDatos("", activas), "MODELO1");
    EXPECT_EQ(ResolverNombreBaseDatos("CUALQUIERA", activas), "CUALQUIERA");

    ParametrosPrueba p;
    p->AliasBaseDatosGeneral = "GENERAL";
    EXPECT_EQ(DatabaseNameTabla("dbo.USUARIO", activas), "GENERAL");
    EXPECT_EQ(DatabaseNameTabla("GENERAL.dbo.X", activas), "GENERAL");
    EXPECT_EQ(DatabaseNameTabla("PEDIDO", activas), "MODELO1");
}

TEST(ConexionesEmpresa, ConnectionStringsBySecurityAndProvider)
{
    ParametrosPrueba p;
    p->NombreServidorSQL = "SRV";
    p->ClaveUsuarioSQL = "secreto";
    EXPECT_EQ(GetADOConnectionString("MODELO1", "", "ZembroERP_qvn", "ANA"),
              "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Password=secreto;Connect Timeout=0;"
              "Initial Catalog=MODELO1;Data Source=SRV;Application Name=ZembroERP_qvn|ANA");
    p->AutenticacionWindows = true;
    p->ProviderMSSQL = "MSOLEDBSQL19.1";
    EXPECT_EQ(GetADOConnectionString("OTRA", "SRV2", "App", "ANA"),
              "Provider=MSOLEDBSQL19.1;Integrated Security=SSPI;Persist Security Info=False;"
              "Initial Catalog=OTRA;Data Source=SRV2;Application Name=App|ANA"
              ";Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True");
}

TEST(ConexionesEmpresa, FourteenParameterLinesInOrder)
{
    ParametrosPrueba ajustes;
    ajustes->NombreServidorSQL = "SRV";
    ajustes->ClaveUsuarioSQL = "x";
    ajustes->AutenticacionWindows = true;
    const QStringList p = ParametrosConexionEmpresa("MODELO12", "ZembroERP_qvn", "ANA");
    ASSERT_EQ(p.size(), 14);
    EXPECT_EQ(p[0], "SERVER NAME=SRV");
    EXPECT_EQ(p[1], "DATABASE NAME=MODELO12");
    EXPECT_EQ(p[4], "APPLICATION NAME=ZembroERP_qvn|ANA");
    EXPECT_EQ(p[11], "PASSWORD=x");
    EXPECT_EQ(p[13], "AUTENTICACION WINDOWS=SI");
}
