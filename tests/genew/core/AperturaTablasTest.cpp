// Table components opened through the service: a missing table is created
// from the structure file and opened in one call, on the database its kind
// asks for; emptying a table.
#include <genew/core/AperturaTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNTable.h>
#include <support/ImprimirQString.h>
#include <support/datos/CarpetaDatos.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

TEST(AperturaTablas, AMissingTableIsCreatedAndOpenedInOneCall)
{
    test::CarpetaDatos datos;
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
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

TEST(AperturaTablas, ATableNoStructureDescribesIsReportedAndRecordedAsAnIncident)
{
    test::CarpetaDatos datos;
    QStringList incidencias;
    RegistrarGeneracionIncidencia([&](const QString &Descripcion, const QString &Condiciones, TComponent *Sender) {
        incidencias << Condiciones << Descripcion.section(QStringLiteral("\r\n"), 1);
        EXPECT_EQ(Sender->Name(), QStringLiteral("Ausente"));
    });
    TQVNTable tabla;
    tabla.SetName(QStringLiteral("Ausente"));
    tabla.SetTableName(QStringLiteral("NOESTAENLAESTRUCTURA"));
    EXPECT_FALSE(AperturaTablaOK(tabla));
    RegistrarGeneracionIncidencia({});
    EXPECT_FALSE(tabla.Active());
    EXPECT_EQ(incidencias, QStringList({"Al crear la tabla entrando en fGENEINIC (AperturaTablaOK)",
                                        "Tabla: NOESTAENLAESTRUCTURA(Ausente) DataBase: QVNMODELO1"}));
}

TEST(AperturaTablas, ATemporaryTableIsNamedCreatedAndOpenedEveryTime)
{
    test::CarpetaDatos datos;
    TComponent formulario;
    formulario.SetName(QStringLiteral("fPEDILCNF"));
    const QString estructura =
        QStringLiteral("Tabla Temporal 1\r\n/C/1/IdSesion/ftInteger/0/*\r\n/C/2/Importe/ftFloat/0/\r\n");
    for (int vez = 0; vez < 2; ++vez) {
        TQVNTable tabla(&formulario);
        tabla.SetTableName(QStringLiteral("TEMPORAL"));
        ASSERT_TRUE(CreacionTablaOK(tabla, estructura, QStringLiteral("ADMIN")));
        EXPECT_TRUE(tabla.Active());
        EXPECT_EQ(tabla.TableName(), QStringLiteral("dbo.TEMP000001_fPEDILCNF"));
        tabla.Close();
    }
    EXPECT_TRUE(ExisteTabla(QStringLiteral("TEMP000001_fPEDILCNF"), QStringLiteral("DatabaseGeneral")));
    for (const qvn::test::MensajesGuionados::TMostrado &m : datos.mensajes.Mostrados)
        ADD_FAILURE() << m.Tipo.toStdString() << ": " << m.Texto.toStdString();
}

TEST(AperturaTablas, VaciarTablaEmptiesIt)
{
    test::CarpetaDatos datos;
    ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral("INSERT INTO MONEDA (Codigo) VALUES (1)")), QString());
    ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral("INSERT INTO MONEDA (Codigo) VALUES (2)")), QString());
    TQVNTable moneda;
    moneda.SetName(QStringLiteral("Moneda"));
    moneda.SetTableName(QStringLiteral("MONEDA"));
    ASSERT_TRUE(AperturaTablaOK(moneda));
    VaciarTabla(moneda);
    moneda.Close();
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM MONEDA")), QStringLiteral("0"));
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

} // namespace

namespace {

// A company file made before CLIENTE had its full structure: six columns, a shorter name and a row.
void ClienteAntiguo(test::CarpetaDatos &datos)
{
    datos.Empresa(QStringLiteral("DROP TABLE CLIENTE"));
    datos.Empresa(QStringLiteral("CREATE TABLE CLIENTE (Codigo INTEGER NOT NULL, Nombre VARCHAR(20) DEFAULT '', "
                                 "PersonaContacto VARCHAR(40) DEFAULT '', Idioma VARCHAR(15) DEFAULT '', "
                                 "DirecCorreoElectronico VARCHAR(100) DEFAULT '', Propia VARCHAR(5) DEFAULT '', "
                                 "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))"));
    datos.Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Propia) VALUES (7, 'Ñandú S.L.', 'suya')"));
}

} // namespace

TEST(AperturaTablas, ATableOfAnOlderVersionOpensWithTheColumnsTheStructureNowDeclares)
{
    test::CarpetaDatos datos;
    TQVNTable clientes;
    clientes.SetTableName(QStringLiteral("CLIENTE"));
    ASSERT_TRUE(AperturaTablaOK(clientes)); // made whole from the current files
    clientes.Close();
    ClienteAntiguo(datos);

    ASSERT_TRUE(AperturaTablaOK(clientes));
    ASSERT_NE(clientes.FindField(QStringLiteral("CodigoIBAN")), nullptr);
    ASSERT_NE(clientes.FindField(QStringLiteral("DtoComercial")), nullptr);
    EXPECT_EQ(clientes.FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Ñandú S.L."));
    EXPECT_EQ(clientes.FieldByName(QStringLiteral("Propia"))->AsString(), QStringLiteral("suya")) << "never dropped";
    EXPECT_EQ(clientes.FieldByName(QStringLiteral("CodigoIBAN"))->AsString(), QString());
    clientes.Close();
    const QString largo(40, u'x');
    datos.Empresa(QStringLiteral("UPDATE CLIENTE SET Nombre = ?, CodigoIBAN = 'ES92' WHERE Codigo = 7"), {largo});
    EXPECT_EQ(datos.EscalarEmpresa(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = 7")).toString(), largo);
    datos.Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo) VALUES (8)"));
    EXPECT_EQ(datos.EscalarEmpresa(QStringLiteral("SELECT Nombre + '|' + CodigoIBAN FROM CLIENTE WHERE Codigo = 8"))
                  .toString(),
              QStringLiteral("|"))
        << "the widened and the added columns keep their defaults";
    EXPECT_THROW(datos.Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo) VALUES (7)")), std::exception)
        << "the key stays";
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}
