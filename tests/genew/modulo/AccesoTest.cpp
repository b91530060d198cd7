// Login, first-run administrator, access rights and per-user settings on a
// real general database.
#include <genew/modulo/ClavesAcceso.h>
#include <genew/modulo/DesbloqueoUsuario.h>
#include <support/ClavesRapidas.h>
#include <support/SegundoPuesto.h>
#include <support/datos/ModuloFixture.h>

#include <platform/os/IniFile.h>
#include <support/TempFolder.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <thread>

#include <openssl/evp.h>

using namespace qvn;
using namespace qvn::test;

namespace {

const QString kRevocado =
    QStringLiteral("¡Su derecho de acceso ha sido revocado!. Contacte con el administrador del sistema.");
const QString kIncorrecta = QStringLiteral("¡La Clave de Acceso es incorrecta!");

class Acceso : public ModuloFixture
{
protected:
    bool Login(QString &codigo)
    {
        mensajes.Mostrados.clear();
        return Modulo().AccesoAutorizado(codigo);
    }
    bool Login()
    {
        QString codigo;
        return Login(codigo);
    }
    QString Contador(const QString &codigo)
    {
        return Modulo().LeerConfiguracionUsuario(codigo, QStringLiteral("ContadorAccesos"), QStringLiteral("0"));
    }
};

} // namespace

TEST_F(Acceso, FirstRunWithCommandLineCreatesOneHashedAdministratorWithCompanyOne)
{
    LineaComandos(QStringLiteral("jefe"), QStringLiteral("s3creto"));
    TModuloDatos modulo;
    EXPECT_TRUE(modulo.CreacionCorrecta());
    EXPECT_TRUE(mensajes.Mostrados.empty());
    EXPECT_EQ(EscalarGeneral(QStringLiteral("SELECT COUNT(*) FROM USUARIO")).toInt(), 1);
    EXPECT_EQ(EscalarGeneral(QStringLiteral("SELECT Nombre + '/' + Categoria FROM USUARIO")).toString(),
              QStringLiteral("Administrador/Administrador"));
    const QString almacenada = EscalarGeneral(QStringLiteral("SELECT ClaveAcceso FROM USUARIO")).toString();
    EXPECT_TRUE(EsClaveCifrada(almacenada));
    EXPECT_TRUE(VerificarClaveAcceso(QStringLiteral("s3creto"), almacenada));
    EXPECT_EQ(SesionAplicacion.CodigoUsuario, QStringLiteral("jefe"));
    EXPECT_TRUE(modulo.AccesoEmpresaAutorizado(QStringLiteral("jefe"), 1));
    EXPECT_FALSE(modulo.AccesoEmpresaAutorizado(QStringLiteral("jefe"), 2));
}

TEST_F(Acceso, FirstRunAsksTheAdministratorKeyTwiceMaskedAndRepeatsOnMismatch)
{
    mensajes.Respuestas = {QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("buena"),
                           QStringLiteral("buena")};
    TModuloDatos modulo;
    EXPECT_TRUE(modulo.CreacionCorrecta());
    ASSERT_EQ(mensajes.Textos(QStringLiteral("P")).size(), 4);
    for (const auto &m : mensajes.Mostrados) {
        if (m.Tipo == u"P") {
            EXPECT_EQ(m.Entrada, QStringLiteral("Password")); // the dialog masks the entry
        }
    }
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡Las claves introducidas no coinciden!")});
    EXPECT_EQ(EscalarGeneral(QStringLiteral("SELECT Codigo FROM USUARIO")).toString(), CodigoAdministradorInicial);
    LineaComandos(CodigoAdministradorInicial, QStringLiteral("buena"));
    QString codigo;
    EXPECT_TRUE(modulo.AccesoAutorizado(codigo));
}

TEST_F(Acceso, FirstRunLoginProposesTheAdministratorJustCreated)
{
    mensajes.Respuestas = {QStringLiteral("buena"), QStringLiteral("buena")};
    TModuloDatos modulo;
    ASSERT_TRUE(modulo.CreacionCorrecta());
    mensajes.Mostrados.clear();
    // The code proposed is accepted as it stands, then the key.
    mensajes.Respuestas = {CodigoAdministradorInicial, QStringLiteral("buena")};
    QString codigo;
    EXPECT_TRUE(modulo.AccesoAutorizado(codigo));
    ASSERT_FALSE(mensajes.Mostrados.empty());
    EXPECT_EQ(mensajes.Mostrados[0].Texto, QStringLiteral("Introduzca el Código de Usuario:"));
    EXPECT_EQ(mensajes.Mostrados[0].Entrada, CodigoAdministradorInicial);
    EXPECT_EQ(codigo, CodigoAdministradorInicial);
}

TEST_F(Acceso, FirstRunWithAnEmptyAdministratorKeyEndsWithAnErrorAndNoUser)
{
    mensajes.Respuestas = {QString()};
    TModuloDatos modulo;
    EXPECT_FALSE(modulo.CreacionCorrecta());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("E")).size(), 1);
    EXPECT_EQ(EscalarGeneral(QStringLiteral("SELECT COUNT(*) FROM USUARIO")).toInt(), 0);
}

TEST_F(Acceso, CommandLineLoginRightKeyWrongKeyAndLockout)
{
    AltaUsuario(QStringLiteral("Ana"), QStringLiteral("Normal"), QStringLiteral("Clave1"));
    struct Caso
    {
        const char *clave;
        bool acepta;
        const char *contador;
        QString mensaje;
    } casos[] = {
        {"Clave1", true, "0", {}},         {"clave1", false, "1", kIncorrecta}, {"Clave1", true, "0", {}},
        {"mal", false, "1", kIncorrecta},  {"mal", false, "2", kIncorrecta},    {"mal", false, "3", kIncorrecta},
        {"Clave1", false, "3", kRevocado},
    };
    for (const Caso &caso : casos) {
        LineaComandos(QStringLiteral("ana"), QString::fromUtf8(caso.clave));
        SesionAplicacion.CodigoUsuario.clear();
        QString codigo;
        EXPECT_EQ(Login(codigo), caso.acepta) << caso.clave;
        EXPECT_EQ(Contador(QStringLiteral("Ana")), QString::fromUtf8(caso.contador)) << caso.clave;
        EXPECT_EQ(mensajes.Textos().join(QLatin1Char('|')), caso.mensaje) << caso.clave;
        EXPECT_TRUE(mensajes.Textos(QStringLiteral("P")).isEmpty());
        if (caso.acepta) {
            EXPECT_EQ(codigo, QStringLiteral("Ana")); // the spelling stored in the row
            EXPECT_EQ(SesionAplicacion.CodigoUsuario, QStringLiteral("Ana"));
            EXPECT_EQ(SesionAplicacion.ClaveAccesoUsuario, QStringLiteral("Clave1"));
        } else {
            EXPECT_TRUE(SesionAplicacion.CodigoUsuario.isEmpty());
        }
    }
}

TEST_F(Acceso, OnlyTheUserOnTheCommandLineAsksCodeThenMaskedKey)
{
    AltaUsuario(QStringLiteral("Luis"), QStringLiteral("Normal"), QStringLiteral("k"));
    LineaComandos(QStringLiteral("Luis"), {});
    mensajes.Respuestas = {QStringLiteral("Luis"), QStringLiteral("k")};
    EXPECT_TRUE(Login());
    ASSERT_EQ(mensajes.Mostrados.size(), 2);
    EXPECT_EQ(mensajes.Mostrados[0].Texto, QStringLiteral("Introduzca el Código de Usuario:"));
    EXPECT_EQ(mensajes.Mostrados[0].Entrada, QStringLiteral("Luis"));
    EXPECT_EQ(mensajes.Mostrados[1].Texto, QStringLiteral("Introduzca la Clave de Acceso:"));
    EXPECT_EQ(mensajes.Mostrados[1].Entrada, QStringLiteral("Password"));
}

// A later login proposes the last user who logged in from this system account,
// not the account's own name, which is rarely a user code.
TEST_F(Acceso, ALaterLoginProposesTheLastUserWhoLoggedIn)
{
    ArchivoINIPropio();
    AltaUsuario(QStringLiteral("Luis"), QStringLiteral("Normal"), QStringLiteral("k"));
    LineaComandos({}, {});
    mensajes.Respuestas = {QString()};
    EXPECT_FALSE(Login());
    ASSERT_FALSE(mensajes.Mostrados.empty());
    EXPECT_NE(mensajes.Mostrados[0].Entrada, QStringLiteral("Luis"));
    for (const char *tecleado : {"luis", "Luis"}) {
        LineaComandos(QString::fromUtf8(tecleado), QStringLiteral("k"));
        ASSERT_TRUE(Login());
        LineaComandos({}, {});
        mensajes.Respuestas = {QString()};
        EXPECT_FALSE(Login());
        ASSERT_FALSE(mensajes.Mostrados.empty());
        EXPECT_EQ(mensajes.Mostrados[0].Entrada, QStringLiteral("Luis")) << tecleado; // as the row spells it
    }
}

TEST_F(Acceso, EmptyCodeEndsSilentlyAndUnknownUserIsRefused)
{
    Modulo();
    mensajes.Respuestas = {QString()};
    EXPECT_FALSE(Login());
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());
    LineaComandos(QStringLiteral("nadie"), QStringLiteral("x"));
    EXPECT_FALSE(Login());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡El usuario no está definido!")});
}

TEST_F(Acceso, ClearStoredKeyIsAcceptedOnceAndReplacedByItsHash)
{
    AltaUsuario(QStringLiteral("Viejo"));
    General(QStringLiteral("UPDATE USUARIO SET ClaveAcceso = 'Plana' WHERE Codigo = 'Viejo'"));
    LineaComandos(QStringLiteral("Viejo"), QStringLiteral("Plana"));
    EXPECT_TRUE(Login());
    const QString almacenada =
        EscalarGeneral(QStringLiteral("SELECT ClaveAcceso FROM USUARIO WHERE Codigo = 'Viejo'")).toString();
    EXPECT_TRUE(EsClaveCifrada(almacenada));
    EXPECT_TRUE(Login());
    LineaComandos(QStringLiteral("Viejo"), almacenada); // the hash itself is not a key
    EXPECT_FALSE(Login());
}

TEST_F(Acceso, AHashOfFewerIterationsIsMadeAgainAtTheNextLogin)
{
    const test::ConIteracionesDelPrograma delPrograma;
    AltaUsuario(QStringLiteral("Eva"));
    // A hash as an installation of 120,000 iterations stored it.
    const QByteArray sal("0123456789abcdef");
    QByteArray hash(32, '\0');
    ASSERT_EQ(PKCS5_PBKDF2_HMAC("vieja", 5, reinterpret_cast<const unsigned char *>(sal.constData()), sal.size(),
                                120000, EVP_sha256(), hash.size(), reinterpret_cast<unsigned char *>(hash.data())),
              1);
    const QString antigua = QStringLiteral("$pbkdf2-sha256$120000$") + QString::fromLatin1(sal.toBase64()) +
                            QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
    General(QStringLiteral("UPDATE USUARIO SET ClaveAcceso = ? WHERE Codigo = 'Eva'"), {antigua});
    const auto almacenada = [&] {
        return EscalarGeneral(QStringLiteral("SELECT ClaveAcceso FROM USUARIO WHERE Codigo = 'Eva'")).toString();
    };

    LineaComandos(QStringLiteral("Eva"), QStringLiteral("mala"));
    EXPECT_FALSE(Login());
    EXPECT_EQ(almacenada(), antigua) << "a failed login changes nothing";
    LineaComandos(QStringLiteral("Eva"), QStringLiteral("vieja"));
    EXPECT_TRUE(Login());
    EXPECT_TRUE(almacenada().startsWith(QStringLiteral("$pbkdf2-sha256$600000$")));
    EXPECT_TRUE(VerificarClaveAcceso(QStringLiteral("vieja"), almacenada()));
    EXPECT_TRUE(Login());
}

TEST_F(Acceso, TheUnlockCommandClearsTheCountOfANamedUser)
{
    AltaUsuario(QStringLiteral("Ana"), QStringLiteral("Administrador"), QStringLiteral("buena"));
    LineaComandos(QStringLiteral("ana"), QStringLiteral("mala"));
    for (int i = 0; i < 3; ++i)
        Login();
    LineaComandos(QStringLiteral("ana"), QStringLiteral("buena"));
    EXPECT_FALSE(Login());
    EXPECT_EQ(mensajes.Textos(), QStringList{kRevocado});

    const QString ini = folder.File(QStringLiteral("QVNWIN.INI"));
    EXPECT_FALSE(DesbloquearUsuario(ini, QStringLiteral("ana")).Ok) << "no settings file";
    qvn::IniFile ajustes(ini);
    ajustes.WriteString(QStringLiteral("Microsoft SQL Server"), QStringLiteral("NombreServidorSQL"), folder.Path());
    ASSERT_TRUE(ajustes.Save());
    const ResultadoDesbloqueo nadie = DesbloquearUsuario(ini, QStringLiteral("nadie"));
    EXPECT_FALSE(nadie.Ok);
    EXPECT_EQ(nadie.Mensaje, QStringLiteral("¡El usuario nadie no está definido!"));
    EXPECT_EQ(Contador(QStringLiteral("Ana")), QStringLiteral("3"));

    const ResultadoDesbloqueo ana = DesbloquearUsuario(ini, QStringLiteral("ana"));
    EXPECT_TRUE(ana.Ok) << ana.Mensaje.toStdString();
    EXPECT_EQ(Contador(QStringLiteral("Ana")), QStringLiteral("0"));
    EXPECT_TRUE(Login());
}

namespace {

// The second process's message service: it says on its output that the
// warning is up and then waits there, as a person at the warning would.
class AvisoQueEspera : public MensajesGuionados
{
public:
    void Mensaje(const QString &tipo, const QString &texto, QString &respuesta, const QString &defecto) override
    {
        MensajesGuionados::Mensaje(tipo, texto, respuesta, defecto);
        if (tipo != u"A")
            return;
        std::printf("AVISO %s\n", texto.toUtf8().constData());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::minutes(5));
    }
};

} // namespace

// The second workstation of the next test: a login with a wrong key on the
// first one's data folder.
TEST_F(Acceso, HijoAlAviso)
{
    SOLO_SEGUNDO_PUESTO();
    Modulo();
    AvisoQueEspera espera;
    qvn::RegistrarServicioMensajes(&espera);
    LineaComandos(QStringLiteral("Ana"), QStringLiteral("mala"));
    QString codigo;
    Modulo().AccesoAutorizado(codigo);
}

TEST_F(Acceso, AWrongKeyIsCountedBeforeTheWarningShows)
{
    AltaUsuario(QStringLiteral("Ana"), QStringLiteral("Normal"), QStringLiteral("buena"));
    SegundoPuesto hijo(QStringLiteral("Acceso.HijoAlAviso"), Carpeta());
    ASSERT_TRUE(hijo.EsperarTexto(QStringLiteral("AVISO %1").arg(kIncorrecta).toUtf8(), 60))
        << hijo.Salida().toStdString();
    // The run ends at the warning, before anyone closes it.
    hijo.Matar();
    EXPECT_EQ(Contador(QStringLiteral("Ana")), QStringLiteral("1"));
}

TEST_F(Acceso, UserWithoutKeyNeedsNoneAndKeepsItsCount)
{
    AltaUsuario(QStringLiteral("Libre"));
    Modulo().GrabarConfiguracionUsuario(QStringLiteral("Libre"), QStringLiteral("ContadorAccesos"),
                                        QStringLiteral("2"));
    LineaComandos(QStringLiteral("Libre"), QStringLiteral("loquesea"));
    EXPECT_TRUE(Login());
    EXPECT_EQ(Contador(QStringLiteral("Libre")), QStringLiteral("2"));
    EXPECT_TRUE(SesionAplicacion.ClaveAccesoUsuario.isEmpty());
}

TEST_F(Acceso, ProgramRightsThroughTheProfileGroupsAndMarks)
{
    AltaUsuario(QStringLiteral("PERFIL"));
    AltaUsuario(QStringLiteral("Eva"), QStringLiteral("Normal"), {}, QStringLiteral("PERFIL"));
    General(QStringLiteral(
                "UPDATE USUARIO SET ProgramasNoAccesibles = ?, ProgramasSoloLectura = ? WHERE Codigo = 'PERFIL'"),
            {QStringLiteral("Maestro de Clientes\r\nGlobales\r\nde Comercial"),
             QStringLiteral("Maestro de Artículos·Búsqueda de Irregularidades")});
    SesionAplicacion.MapaZembroERP = {QStringLiteral("Búsqueda de Irregularidades=Globales,de Comercial"),
                                      QStringLiteral("Utilidades=Globales,Maestro de Monedas")};
    const struct
    {
        const char *titulo;
        QString tipo;
    } casos[] = {
        {"Maestro de &Clientes", AccesoNinguno},        {"MAESTRO DE CLIENTES", AccesoNinguno},
        {"Maestro de &Artículos", AccesoSoloLectura},   {"Maestro de Monedas", AccesoTotal},
        {"Búsqueda de Irregularidades", AccesoNinguno}, {"Utilidades", AccesoTotal},
    };
    TModuloDatos &m = Modulo();
    for (const auto &caso : casos) {
        mensajes.Mostrados.clear();
        const QString titulo = QString::fromUtf8(caso.titulo);
        EXPECT_EQ(m.TipoAccesoPrograma(QStringLiteral("Eva"), titulo), caso.tipo) << caso.titulo;
        EXPECT_EQ(m.AccesoProgramaAutorizado(QStringLiteral("Eva"), titulo, QStringLiteral("Silenciosa")),
                  caso.tipo != AccesoNinguno);
    }
    mensajes.Mostrados.clear();
    m.TipoAccesoPrograma(QStringLiteral("Eva"), QStringLiteral("Maestro de &Clientes"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("Vd. no tiene acceso al programa Maestro de Clientes")});
}

TEST_F(Acceso, CategoriesWarnOnlyWhenRefusedAndNotSilent)
{
    AltaUsuario(QStringLiteral("Conf"), QStringLiteral("Configurador"));
    AltaUsuario(QStringLiteral("Nor"), QStringLiteral("Normal"));
    TModuloDatos &m = Modulo();
    EXPECT_TRUE(m.EsUsuarioConfigurador(QStringLiteral("Conf")));
    EXPECT_TRUE(mensajes.Mostrados.empty());
    EXPECT_FALSE(m.EsUsuarioAdministrador(QStringLiteral("Conf"), QStringLiteral("Silencio")));
    EXPECT_TRUE(mensajes.Mostrados.empty());
    EXPECT_FALSE(m.EsUsuarioConfigurador(QStringLiteral("Nor")));
    EXPECT_EQ(mensajes.Textos().size(), 1);
    EXPECT_TRUE(m.EsUsuarioAdministrador(QStringLiteral("ADMIN")));
}

TEST_F(Acceso, SettingsLiveOnTheProfileExceptTheOwnRowOnes)
{
    AltaUsuario(QStringLiteral("PERFIL"));
    AltaUsuario(QStringLiteral("Eva"), QStringLiteral("Normal"), {}, QStringLiteral("PERFIL"));
    TModuloDatos &m = Modulo();
    m.GrabarConfiguracionUsuario(QStringLiteral("Eva"), QStringLiteral("Tema"), QStringLiteral("Oscuro"));
    m.GrabarConfiguracionUsuario(QStringLiteral("Eva"), QStringLiteral("ContadorAccesos"), QStringLiteral("1"));
    m.GrabarConfiguracionUsuario(QStringLiteral("Eva"), QStringLiteral("Empresas"), QStringLiteral("3\r\n4"));
    EXPECT_EQ(m.LeerConfiguracionUsuario(QStringLiteral("PERFIL"), QStringLiteral("tema"), {}),
              QStringLiteral("Oscuro"));
    EXPECT_EQ(
        m.LeerConfiguracionUsuario(QStringLiteral("PERFIL"), QStringLiteral("ContadorAccesos"), QStringLiteral("0")),
        QStringLiteral("0"));
    EXPECT_EQ(m.LeerConfiguracionUsuario(QStringLiteral("Eva"), QStringLiteral("ContadorAccesos"), {}),
              QStringLiteral("1"));
    EXPECT_TRUE(m.AccesoEmpresaAutorizado(QStringLiteral("Eva"), 4));
    EXPECT_FALSE(m.AccesoEmpresaAutorizado(QStringLiteral("Eva"), 1));
    m.GrabarConfiguracionUsuario(QStringLiteral("Eva"), QStringLiteral("Tema"), {});
    EXPECT_EQ(m.LeerConfiguracionUsuario(QStringLiteral("Eva"), QStringLiteral("Tema"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(m.GetCodigoUsuarioPerfil(QStringLiteral("nadie")), QStringLiteral("nadie"));
}

TEST(CamposNoVisibles, EntriesHideFieldsContainingThemAndDashEntriesExempt)
{
    const QString lista = QStringLiteral("ClaveAcceso,Precio,-PrecioVenta");
    const struct
    {
        const char *campo;
        bool oculto;
    } casos[] = {{"PrecioCoste", true},
                 {"PrecioVenta", false},
                 {"preciocoste", true},
                 {"ClaveAccesoUsuario", true},
                 {"Descripcion", false}};
    for (const auto &caso : casos)
        EXPECT_EQ(EsCampoNoVisible(lista, QString::fromUtf8(caso.campo)), caso.oculto) << caso.campo;
    EXPECT_FALSE(EsCampoNoVisible({}, QStringLiteral("Precio")));
    EXPECT_FALSE(EsCampoNoVisible(QStringLiteral("A,,Precio"), QStringLiteral("Precio"))); // stops at the empty entry
}

namespace {

// The shell blocks of the README's administrator's section, in order.
QStringList EjemplosAdministrador()
{
    QFile readme(SourceDir() + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(readme.readAll());
    const qsizetype desde = texto.indexOf(QStringLiteral("\n## Administering outside the windows\n"));
    const QString seccion = texto.mid(desde, texto.indexOf(QStringLiteral("\n## "), desde + 1) - desde);
    QStringList bloques;
    static const QRegularExpression bloque(QStringLiteral("\n```sh\n(.*?)\n```\n"),
                                           QRegularExpression::DotMatchesEverythingOption);
    for (auto it = bloque.globalMatch(seccion); it.hasNext();)
        bloques << it.next().captured(1);
    return desde < 0 ? QStringList() : bloques;
}

} // namespace

// The README's examples, run as an administrator runs them in the sqlite3
// shell with the program's extension: the user they add logs in with its key,
// has company 1 and the order form read only; the company they add is the
// administrator's.
TEST_F(Acceso, TheReadmesAdministratorExamplesRunAsWritten)
{
    LineaComandos(CodigoAdministradorInicial, QStringLiteral("clave-admin"));
    ASSERT_TRUE(Modulo().CreacionCorrecta());
    const QStringList ejemplos = EjemplosAdministrador();
    ASSERT_EQ(ejemplos.size(), 2);
    for (const QString &ejemplo : ejemplos) {
        QProcess bash;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QVN_DATA_DIR"), Carpeta());
        entorno.insert(QStringLiteral("QVN_SQLITE_EXT"), QStringLiteral(QVN_EXTENSION_SQLITE));
        bash.setProcessEnvironment(entorno);
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-euo"), QStringLiteral("pipefail"), QStringLiteral("-c"), ejemplo});
        ASSERT_TRUE(bash.waitForFinished(60000));
        EXPECT_EQ(bash.exitCode(), 0) << ejemplo.toStdString();
        EXPECT_EQ(bash.readAllStandardError(), QByteArray()) << ejemplo.toStdString();
    }

    EXPECT_TRUE(EsClaveCifrada(
        EscalarGeneral(QStringLiteral("SELECT ClaveAcceso FROM USUARIO WHERE Codigo = 'MARTA'")).toString()));
    LineaComandos(QStringLiteral("MARTA"), QStringLiteral("Marta-2026"));
    EXPECT_TRUE(Login()) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(
        Modulo().TipoAccesoPrograma(QStringLiteral("MARTA"), QStringLiteral("&Introducción de Pedidos de Cliente")),
        AccesoSoloLectura);
    EXPECT_EQ(Modulo().TipoAccesoPrograma(QStringLiteral("MARTA"), QStringLiteral("Maestro de &Clientes")),
              QString(AccesoTotal));
    EXPECT_TRUE(Modulo().AccesoEmpresaAutorizado(QStringLiteral("MARTA"), 1));
    EXPECT_FALSE(Modulo().AccesoEmpresaAutorizado(QStringLiteral("MARTA"), 2));
    EXPECT_TRUE(Modulo().AccesoEmpresaAutorizado(CodigoAdministradorInicial, 1));
    EXPECT_TRUE(Modulo().AccesoEmpresaAutorizado(CodigoAdministradorInicial, 2));
    EXPECT_EQ(EscalarGeneral(QStringLiteral("SELECT Nombre FROM EMPRESA WHERE Codigo = 2")).toString(),
              QStringLiteral("Distribuciones Uribe, S.L."));
}
