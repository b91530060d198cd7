// A table name resolved once: its database, owner, table, kind, the name
// without its owner and the physical name, as every layer reads them.
#include <genew/data/FuncionesValores.h>
#include <genew/data/NombreTabla.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/rtl/ScopeGuard.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(NombreTabla, EachNameResolvesIntoDatabaseOwnerTableAndKind)
{
    const TParametrosAplicacion antes = ParametrosAplicacion;
    const auto restaurar = OnScopeExit([antes] { ParametrosAplicacion = antes; });
    ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGEN");
    ParametrosAplicacion.NombreBaseDatosGeneral = QStringLiteral("QVNGEN");
    using T = TNombreTabla::TTipo;
    const struct
    {
        const char *escrito, *base, *propietario, *tabla;
        T tipo;
        const char *sinPropietario, *real;
    } casos[] = {
        {"PEDIDO", "", "", "PEDIDO", T::Empresa, "PEDIDO", "dbo.PEDIDO"},
        {"dbo.PEDIDO", "", "dbo", "PEDIDO", T::Empresa, "PEDIDO", "dbo.PEDIDO"},
        {"USUARIO", "", "", "USUARIO", T::General, "USUARIO", "dbo.USUARIO"},
        {"dbo.USUARIO", "", "dbo", "USUARIO", T::General, "USUARIO", "dbo.USUARIO"},
        {"QVNGEN.dbo.USUARIO", "QVNGEN", "dbo", "USUARIO", T::General, "QVNGEN.dbo.USUARIO", "QVNGEN.dbo.USUARIO"},
        // Named in the general database, whatever the table.
        {"qvngen.dbo.OTRA", "qvngen", "dbo", "OTRA", T::General, "qvngen.dbo.OTRA", "qvngen.dbo.OTRA"},
        // Another database's table of the same name is that database's.
        {"EMPRESA0001.dbo.USUARIO", "EMPRESA0001", "dbo", "USUARIO", T::Empresa, "EMPRESA0001.dbo.USUARIO",
         "EMPRESA0001.dbo.USUARIO"},
        // A company table whose name begins like the general database's alias stays the company's.
        {"QVNGENERICO", "", "", "QVNGENERICO", T::Empresa, "QVNGENERICO", "dbo.QVNGENERICO"},
        {"TEMP000042_fPEDI", "", "", "TEMP000042_fPEDI", T::Temporal, "TEMP000042_fPEDI", "dbo.TEMP000042_fPEDI"},
        // A temporary table stays one when its database is written.
        {"QVNGEN.dbo.TEMP000042_fPEDI", "QVNGEN", "dbo", "TEMP000042_fPEDI", T::Temporal, "QVNGEN.dbo.TEMP000042_fPEDI",
         "QVNGEN.dbo.TEMP000042_fPEDI"},
        {"TEMP1234", "", "", "TEMP1234", T::Empresa, "TEMP1234", "dbo.TEMP1234"},
        {"Db..T", "Db", "", "T", T::Empresa, "Db..T", "Db..T"},
    };
    for (const auto &c : casos) {
        const TNombreTabla n = ResolverNombreTabla(QString::fromUtf8(c.escrito));
        EXPECT_EQ(n.BaseDatos, QString::fromUtf8(c.base)) << c.escrito;
        EXPECT_EQ(n.Propietario, QString::fromUtf8(c.propietario)) << c.escrito;
        EXPECT_EQ(n.Tabla, QString::fromUtf8(c.tabla)) << c.escrito;
        EXPECT_EQ(n.Tipo(), c.tipo) << c.escrito;
        EXPECT_EQ(n.SinPropietario(), QString::fromUtf8(c.sinPropietario)) << c.escrito;
        EXPECT_EQ(n.Real(), QString::fromUtf8(c.real)) << c.escrito;
        // The older questions give the same answers.
        EXPECT_EQ(EsTablaTemporal(n.Escrito), c.tipo == T::Temporal) << c.escrito;
        if (c.tipo != T::Temporal) {
            EXPECT_EQ(EsTablaGeneral(n.Escrito), c.tipo == T::General) << c.escrito;
        }
    }
    // With a general database that is a path, a temporary table keeps its name.
    ParametrosAplicacion.NombreBaseDatosGeneral = QStringLiteral("C:\\datos\\QVNGEN");
    EXPECT_EQ(ResolverNombreTabla("TEMP000042_fPEDI").Real(), "TEMP000042_fPEDI");
}
