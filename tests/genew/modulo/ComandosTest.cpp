// The command queue (also filled by two processes at once), the technical
// log, the external dashboard, the attendance operator and the company that
// books an invoice.
#include <support/SegundoPuesto.h>
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/modulo/ModuloDatosComandos.h>
#include <platform/os/Clock.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Formatting.h>

#include <QFile>
#include <QSet>

namespace qvn::test {

using namespace qvn;

namespace {

class Comandos : public ModuloFixture
{
protected:
    QString Fila(const QString &id)
    {
        return EjecutarSentenciaSQL(QStringLiteral("SELECT Fecha, Hora, Parametros, Estado, CodigoUsuario, Comando "
                                                   "FROM QMANAGER WHERE Id = ") +
                                        id,
                                    QStringLiteral("Database"));
    }
};

} // namespace

TEST_F(Comandos, AutoTimeStandsBehindTheEmptyDateAndTheStateFollowsTheParameters)
{
    Modulo();
    SesionAplicacion.CodigoUsuario = QStringLiteral("ANA");
    Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    const QString hoy = DateToStr(EncodeDate(2026, 3, 5));
    const QString ahora = TimeToStr(EncodeTime(14, 7, 9, 0));
    struct Caso
    {
        QString parametros, fecha, hora, funcion;
        QString fila; // Fecha|Hora|Parametros|Estado|CodigoUsuario|Comando
    };
    const Caso casos[] = {
        {"A=1", "", "Auto", "MDFacturacion.EnviarTicketBAI", hoy + "|12/30/1899 " + ahora + "|A=1|Encolado|ANA|Enviar"},
        {"EstadoFinalizado", "01/02/2026", "", "X",
         "01/02/2026|12/30/1899 " + ahora + "|EstadoFinalizado|Finalizado|ANA|Enviar"},
        {"x", "01/02/2026", "12/30/1899 08:00:00", "X", "01/02/2026|12/30/1899 08:00:00|x|Encolado|ANA|Enviar"},
        {"x", "01/02/2026", "08:00", "X", "01/02/2026|12/30/1899 08:00|x|Encolado|ANA|Enviar"},
    };
    int id = 0;
    for (const Caso &c : casos) {
        ASSERT_EQ(InsertarComando(*modulo, "Enviar", c.funcion, c.parametros, "Test", c.fecha, c.hora, "QM1"),
                  QString::number(++id));
        EXPECT_EQ(Fila(QString::number(id)), c.fila) << id;
    }
    // A queued statement keeps its quotes; line breaks of the parameters survive.
    ASSERT_EQ(InsertarComando(*modulo, "SQL", "ModuloDatos.EjecutarSentenciaSQL",
                              "UPDATE T SET N = 'O''Brien'\r\nSEGUNDA", "Test"),
              QStringLiteral("5"));
    EXPECT_EQ(EscalarEmpresa("SELECT Parametros FROM QMANAGER WHERE Id = 5").toString(),
              QStringLiteral("UPDATE T SET N = 'O''Brien'\r\nSEGUNDA"));
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    Clock::Reset();
}

TEST_F(Comandos, AQueueThatRefusesEveryRowGivesErrorAfterABoundedNumberOfAttempts)
{
    Modulo();
    // A column the queue does not fill makes every insert fail.
    Empresa(QStringLiteral("CREATE TABLE QMANAGER (Id INTEGER NOT NULL PRIMARY KEY, Comando "
                           "VARCHAR(255), "
                           "Funcion VARCHAR(100), Fecha VARCHAR(20), Hora VARCHAR(30), Parametros "
                           "TEXT, "
                           "CodigoUsuario VARCHAR(30), CodigoOperario INTEGER, Estado VARCHAR(20), "
                           "IdFromDevice VARCHAR(100), Origen VARCHAR(100), IdInstanciaQM "
                           "VARCHAR(100), "
                           "Obligatorio VARCHAR(1) NOT NULL)"));
    EXPECT_EQ(InsertarComando(*modulo, "C", "F", "P"), QStringLiteral("Error"));
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

// The second process's side; skipped when the binary runs on its own.
TEST_F(Comandos, Hijo)
{
    SOLO_SEGUNDO_PUESTO();
    Modulo();
    printf("LISTO\n");
    fflush(stdout);
    char linea[16];
    if (!fgets(linea, sizeof linea, stdin))
        return;
    QStringList ids;
    for (int i = 0; i < 40; ++i)
        ids << InsertarComando(*modulo, "H", "F", "P");
    printf("IDS %s\n", qPrintable(ids.join(u',')));
    fflush(stdout);
}

TEST_F(Comandos, TwoProgramsQueueingAtOnceGetDistinctIds)
{
    Modulo();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("QMANAGER")}));
    SegundoPuesto hijo(QStringLiteral("Comandos.Hijo"), Carpeta());
    ASSERT_TRUE(hijo.EsperarTexto("LISTO"));
    hijo.Escribir("YA");
    QStringList propios;
    for (int i = 0; i < 40; ++i)
        propios << InsertarComando(*modulo, "P", "F", "P");
    ASSERT_EQ(hijo.Esperar(), 0) << hijo.Salida().toStdString();
    const QByteArray salida = hijo.Salida();
    const qsizetype desde = salida.indexOf("IDS ");
    ASSERT_GE(desde, 0) << salida.constData();
    const QStringList ajenos =
        QString::fromUtf8(salida.mid(desde + 4)).section(u'\n', 0, 0).trimmed().split(u',', Qt::SkipEmptyParts);
    const QStringList todos = propios + ajenos;
    ASSERT_EQ(todos.size(), 80);
    EXPECT_FALSE(todos.contains(QStringLiteral("Error")));
    EXPECT_EQ(QSet<QString>(todos.begin(), todos.end()).size(), 80);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM QMANAGER").toInt(), 80);
}

TEST_F(Comandos, TheLogWritesOnlyWithAFileName)
{
    SesionAplicacion.CodigoUsuario = QStringLiteral("ANA");
    ArchivoLog().clear();
    LineasLog().clear();
    RegistrarLog(QStringLiteral("nada"));
    EXPECT_TRUE(LineasLog().isEmpty());

    const QString archivo = folder.File("log.txt");
    ArchivoLog() = archivo;
    Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 45)));
    RegistrarLog(QStringLiteral("SELECT 1\r\nFROM X"));
    RegistrarLog(QStringLiteral("dos"));
    Clock::Reset();
    EXPECT_EQ(folder.Read("log.txt"), QByteArray("ANA|2026/03/05|14:07:09:045|SELECT 1 FROM X\r\n"
                                                 "ANA|2026/03/05|14:07:09:045|dos\r\n"));
    ArchivoLog().clear();
    LineasLog().clear();
}

TEST_F(Comandos, TheDashboardGetsTheKeyInAPrivateFileGoneWhenItReturns)
{
    SesionAplicacion.CodigoUsuario = QStringLiteral("ANA");
    SesionAplicacion.ClaveAccesoUsuario = QStringLiteral("secreta");
    SesionAplicacion.CodigoEmpresa = 3;
    ParametrosAplicacion.DirectorioAplicacion = folder.Path() + QLatin1Char('/');
    ParametrosAplicacion.AspectoAplicacion = QStringLiteral("Calpe");
    ParametrosAplicacion.ArchivoINI = folder.Write("QVNWIN.INI", "");
    GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionConfiguracion, QStringLiteral("ProgramaDashboardSB"),
                          QStringLiteral("sb/tablero"));
    const QString informe = folder.File("informe.txt");
    // Writes its arguments, then the data file's mode and lines.
    folder.Write("sb/tablero", QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\n"
                                              "f=$(echo \"$@\" | sed 's/.*C=\\([^ ]*\\).*/\\1/')\n"
                                              "stat -c %a \"$f\" >> '%1'\ncat \"$f\" >> '%1'\n")
                                   .arg(informe)
                                   .toUtf8());
    QFile(folder.File("sb/tablero")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(ProgramaDashboardSB(), folder.File("sb/tablero"));

    ASSERT_TRUE(MostrarDashboardSB(QStringLiteral("Panel=Ventas \"Mi tablero\""), QStringLiteral("Vista=Anual")));
    const QStringList lineas = QString::fromUtf8(folder.Read("informe.txt")).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lineas.size(), 9);
    EXPECT_EQ(lineas.mid(0, 2), (QStringList{"Panel=Ventas", "Mi tablero"}));
    const QString datos = lineas[2].mid(2);
    EXPECT_TRUE(lineas[2].startsWith("C=") && datos.contains("/SB_") && datos.endsWith(".TMP"))
        << lineas[2].toStdString();
    EXPECT_EQ(lineas.mid(3, 3), (QStringList{"I=" + ParametrosAplicacion.ArchivoINI, "A=Calpe", "600"}));
    EXPECT_EQ(lineas[6].trimmed(), "__CodigoUsuario=ANA");
    EXPECT_EQ(lineas[7].trimmed(), "__ClaveAcceso=" + EncriptarTextoQVN("secreta"));
    EXPECT_EQ(lineas[8].trimmed(), "__CodigoEmpresa=3");
    EXPECT_FALSE(QFile::exists(datos));
    for (const QString &l : lineas.mid(0, 5))
        EXPECT_FALSE(l.contains("secreta") || l.contains(EncriptarTextoQVN("secreta"))) << l.toStdString();

    GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionConfiguracion, QStringLiteral("ProgramaDashboardSB"),
                          QStringLiteral("falta"));
    EXPECT_FALSE(MostrarDashboardSB({}, {}));
    EXPECT_EQ(mensajes.Textos("A"),
              QStringList{"¡No ha sido posible ejecutar el programa " + folder.File("falta") + "!"});
}

TEST_F(Comandos, TheAttendanceOperatorAndTheCompanyThatBooksAnInvoice)
{
    // The active company 1 with its general parameters, before the data module is created.
    ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
    ASSERT_TRUE(ExistenciaTablasOK(
        {QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("MONEDA"), QStringLiteral("PARAFACT")}));
    SesionAplicacion.CodigoEmpresa = 1;
    Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, RazonSocial, CIF) "
                           "VALUES (1, 'Activa S.A.', 'A111')"));
    Empresa(QStringLiteral("CREATE TABLE PERSONAL (CodigoOperario INTEGER, "
                           "CodigoOperarioPresencia INTEGER)"));
    Empresa(QStringLiteral("INSERT INTO PERSONAL VALUES (5, 50), (6, 0), (8, NULL)"));
    Empresa(QStringLiteral("CREATE TABLE FACTURA (NumeroFactura INTEGER, EmpresaContable INTEGER)"));
    Empresa(QStringLiteral("INSERT INTO FACTURA VALUES (1, 0), (2, 1), (3, 2)"));
    sql::Engine::Instance().CreateDatabase(QStringLiteral("QVNMODELO2"));
    auto *otra = Conectar(QStringLiteral("Empresa2"), QStringLiteral("QVNMODELO2"));
    otra->Conexion()->Execute(QStringLiteral("CREATE TABLE PARAGENE (CIF VARCHAR(20), RazonSocial VARCHAR(100))"));
    otra->Conexion()->Execute(QStringLiteral("INSERT INTO PARAGENE VALUES ('B222', 'Contable S.L.')"));
    Modulo();
    ASSERT_EQ(SesionAplicacion.CodigoEmpresa, 1);

    const std::pair<int, int> operarios[] = {{5, 50}, {6, 6}, {7, 7}, {8, 8}};
    for (const auto &[codigo, presencia] : operarios)
        EXPECT_EQ(CodigoOperarioCalendarios(codigo), presencia) << codigo;

    const std::pair<int, const char *> facturas[] = {{1, "CIF=A111\r\nRazonSocial=Activa S.A."},
                                                     {2, "CIF=A111\r\nRazonSocial=Activa S.A."},
                                                     {3, "CIF=B222\r\nRazonSocial=Contable S.L."},
                                                     {9, "CIF=A111\r\nRazonSocial=Activa S.A."}};
    for (const auto &[numero, datos] : facturas)
        EXPECT_EQ(GetDatosEmpresaContable(*modulo, numero), QString::fromUtf8(datos)) << numero;
}

} // namespace qvn::test
