// The statements built from the structure file run on the embedded engine:
// every table and index of the installation creates, and a database is
// created by its three statements on "master".
#include "ParametrosPrueba.h"
#include <genew/core/CreacionTablas.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/core/ScriptTabla.h>
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>

#include <QDir>
#include <gtest/gtest.h>

using namespace qvn;
using qvn::sql::Engine;

TEST(CreacionEnMotor, EveryTableOfTheStructureFileIsCreated)
{
    ParametrosPrueba p;
    p->PathBaseDatosGeneral = QDir::current().filePath(QStringLiteral("share/qvnpedidos"));
    const QString texto = GetArchivoCfgInstalacion().Texto;
    qvn::test::TempFolder datos;
    Engine &motor = Engine::Instance();
    motor.SetDataFolder(datos.Path());
    motor.CreateDatabase(QStringLiteral("QVNMODELO"));
    {
        auto conexion = motor.Open(QStringLiteral("QVNMODELO"));
        const QStringList tablas = LineasEstructura(GetTablasArchivoCfg(texto, QString()));
        ASSERT_FALSE(tablas.isEmpty());
        for (const QString &tabla : tablas) {
            const PlanCreacionTabla plan = PlanificarCreacionTabla(tabla, texto, {}, p->FechaVaciaSQL);
            ASSERT_TRUE(plan.Ok()) << plan.Error.toStdString();
            conexion->BeginTransaction();
            try {
                conexion->Execute(plan.SentenciaTabla);
                for (const QString &indice : plan.SentenciasIndices)
                    conexion->Execute(indice);
                if (!plan.SentenciaEmpresaInicial.isEmpty())
                    conexion->Execute(plan.SentenciaEmpresaInicial);
                conexion->Commit();
            } catch (const qvn::sql::SqlError &error) {
                conexion->Rollback();
                ADD_FAILURE() << tabla.toStdString() << ": " << error.text().toStdString();
            }
        }
        // EMPRESA holds company 1; the defaults fill what its row does not give.
        auto fila = conexion->Prepare(QStringLiteral("SELECT Nombre, Codigo, Logotipo FROM EMPRESA"));
        fila->Execute();
        ASSERT_TRUE(fila->Next());
        EXPECT_EQ(fila->Value(0).toString(), NombreInstalacion);
        EXPECT_EQ(fila->Value(1).toInt(), 1);
        EXPECT_EQ(fila->Value(2).toString(), QString());
        fila.reset();

        // A temporary table is dropped and made again on every use.
        const PlanCreacionTabla temporal = PlanificarCreacionTabla(
            QStringLiteral("TEMP000042_fPEDILCNF"),
            QStringLiteral("Tabla Temporal 1\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n/C/2/Fecha/ftDateTime/0/"), {},
            p->FechaVaciaSQL);
        for (int vez = 0; vez < 2; ++vez) {
            EXPECT_NO_THROW(conexion->Execute(temporal.SentenciaBorrado));
            EXPECT_NO_THROW(conexion->Execute(temporal.SentenciaTabla));
        }
    }
    motor.CloseAll();
}

TEST(CreacionEnMotor, ADatabaseIsCreatedByItsThreeStatements)
{
    qvn::test::TempFolder datos;
    Engine &motor = Engine::Instance();
    motor.SetDataFolder(datos.Path());
    motor.CreateDatabase(QStringLiteral("QVNGENERAL"));
    {
        auto master = motor.Open(QStringLiteral("QVNGENERAL"));
        const CreacionBaseDatos creacion =
            SentenciasCreacionBaseDatos(QStringLiteral("QVNMODELO1"), QStringLiteral("SQL_Latin1_General_Cp1_CI_AI"),
                                        QStringLiteral("QVN T-SQL compatibility engine"));
        ASSERT_TRUE(creacion.Ok());
        for (const PasoCreacionBaseDatos &paso : creacion.Pasos)
            EXPECT_NO_THROW(master->Execute(paso.Sentencia)) << paso.Sentencia.toStdString();
    }
    EXPECT_TRUE(motor.DatabaseExists(QStringLiteral("QVNMODELO1")));
    motor.CloseAll();
}

TEST(CreacionEnMotor, StructureLinesReadBackFromTheCatalogue)
{
    ParametrosPrueba p;
    qvn::test::TempFolder datos;
    Engine &motor = Engine::Instance();
    motor.SetDataFolder(datos.Path());
    motor.CreateDatabase(QStringLiteral("QVNMODELO"));
    {
        auto conexion = motor.Open(QStringLiteral("QVNMODELO"));
        const QString estructura = QStringLiteral("PEDIDO/C/1/NumeroPedido/ftInteger/0/*/|d\r\n"
                                                  "PEDIDO/C/2/Linea/ftSmallint/0/*/\r\n"
                                                  "PEDIDO/C/3/Nombre/ftString/40/\r\n"
                                                  "PEDIDO/C/4/Fecha/ftDateTime/0/\r\n"
                                                  "PEDIDO/C/5/Notas/ftMemo/10/\r\n"
                                                  "PEDIDO/I/1/<Primary>/NumeroPedido;Linea\r\n"
                                                  "PEDIDO/I/2/Clave2/Nombre;NumeroPedido");
        const PlanCreacionTabla plan = PlanificarCreacionTabla("PEDIDO", estructura, {}, p->FechaVaciaSQL);
        conexion->Execute(plan.SentenciaTabla);
        for (const QString &indice : plan.SentenciasIndices)
            conexion->Execute(indice);

        QList<ColumnaCatalogo> columnas;
        auto c = conexion->Prepare(SentenciaColumnasCatalogo("PEDIDO"));
        c->Execute();
        while (c->Next())
            columnas.append({c->Value(0).toString(), c->Value(1).toString(), c->Value(2).toString()});
        c.reset();
        QList<IndiceCatalogo> indices;
        auto i = conexion->Prepare(SentenciaIndicesCatalogo("PEDIDO"));
        i->Execute();
        while (i->Next())
            indices.append({i->Value(0).toString(), i->Value(2).toString()});
        i.reset();

        EXPECT_EQ(ScriptCfgTablaDesdeCatalogo("PEDIDO", columnas, indices),
                  QStringList({"PEDIDO/C/1/NumeroPedido/ftInteger/0/*", "PEDIDO/C/2/Linea/ftSmallint/0/*",
                               "PEDIDO/C/3/Nombre/ftString/40/", "PEDIDO/C/4/Fecha/ftDateTime/0/",
                               "PEDIDO/C/5/Notas/ftMemo/10/", "PEDIDO/I/1/<Primary>/NumeroPedido;Linea",
                               "PEDIDO/I/2/Clave2/Nombre;NumeroPedido"})
                      .join("\r\n"));
    }
    motor.CloseAll();
}
