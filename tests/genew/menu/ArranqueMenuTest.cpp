// What the main window's start and end reach outside itself: diagnostics,
// internal messaging, sibling programs, the assistant's warm-up and the
// administrator's hidden controls.
#include <support/ventanas/MenuFixture.h>

#include <genew/forms/PlantillasControles.h>
#include <genew/menu/ArranqueMenu.h>
#include <support/TempFolder.h>

#include <QThread>
#include <atomic>
#include <future>

using namespace qvn;
using namespace qvn::test;
using namespace qvn;

namespace {

// The fixture swaps the program-starting hook for a recorder, so no process is launched. Each
// start appends one entry to iniciados and one at the same index to entradas, which lets a test
// compare the command line and the standard input of the same start.
class Arranque : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The hooks are reached through a shared reference, so a copy is kept before anything is
        // replaced. Tests later install lambdas that capture their own locals by reference, and
        // TearDown must put this copy back or those lambdas would outlive what they refer to.
        original = GanchosArranque();
        GanchosArranque().IniciarPrograma = [this](const QString &Programa, const QStringList &Argumentos,
                                                   const QByteArray &Entrada) {
            // Joining with a vertical bar keeps the argument boundaries visible: a value
            // containing a blank still shows as one piece between two bars.
            iniciados.append(Programa + QLatin1Char('|') + Argumentos.join(QLatin1Char('|')));
            entradas.append(Entrada);
            return StartResult::Started;
        };
    }
    void TearDown() override
    {
        GanchosArranque() = original;
        // Starting a suite program moves the process into the program folder.
        QDir::setCurrent(carpetaInicial);
        MenuFixture::TearDown();
    }
    TGanchosArranque original;
    // Read when the fixture object is built, before SetUp and the test body, so it holds the
    // folder from before any program start moved the process.
    const QString carpetaInicial = QDir::currentPath();
    QStringList iniciados;
    QList<QByteArray> entradas;
};

} // namespace

TEST_F(Arranque, DiagnosticsRunOnlyWhenTheUserAskedAndTheInstallationAllows)
{
    int llamadas = 0;
    QString opciones;
    GanchosArranque().DiagnosticoInstalacionOK = [&](const QString &Opciones) {
        ++llamadas;
        opciones = Opciones;
        return true;
    };
    TModuloDatos &m = Modulo();
    SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
    EXPECT_FALSE(DiagnosticoArranque(m)); // "NO" by default
    // The stored value is compared with its case: lower-case "si" leaves the diagnosis off, and
    // only "SI" below turns it on.
    m.GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("DiagnosticoBaseDatosActivado"),
                                 QStringLiteral("si"));
    EXPECT_FALSE(DiagnosticoArranque(m));
    m.GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("DiagnosticoBaseDatosActivado"),
                                 QStringLiteral("SI"));
    // The installation's switch wins over the user's "SI"; the same user setting lets the
    // diagnosis run once the switch is cleared.
    ParametrosAplicacion.DesactivarDiagnostico = true;
    EXPECT_FALSE(DiagnosticoArranque(m));
    ParametrosAplicacion.DesactivarDiagnostico = false;
    EXPECT_TRUE(DiagnosticoArranque(m));
    // Four calls were made but only the last reached the hook, so a refusal happens before the
    // check is started, not after it.
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(opciones, QStringLiteral("MotorBaseDatos"));
}

TEST_F(Arranque, MessagingStartsOnlyWhenSwitchedOnAndTheKeyNeverOnItsCommandLine)
{
    ParametrosAplicacion.DirectorioAplicacion = QStringLiteral("/opt/qvn/");
    SesionAplicacion.CodigoUsuario = QStringLiteral("ANA");
    SesionAplicacion.ClaveAccesoUsuario = QStringLiteral("secreta");
    // A key and a user are already set here, so the missing activation flag alone is what refuses
    // the start.
    EXPECT_FALSE(AccesoMensajeriaInterna(QStringLiteral("Modo=Inicio")));
    EXPECT_TRUE(iniciados.isEmpty());

    ParametrosAplicacion.MensajeriaInternaActivada = true;
    EXPECT_TRUE(AccesoMensajeriaInterna(QStringLiteral("Modo=Inicio")));
    ASSERT_EQ(iniciados.size(), 1);
    // Neither the key nor its scrambled form: every local user reads a command line.
    EXPECT_EQ(iniciados[0], QStringLiteral("/opt/qvn/qvnmensajeria|ANA|@0|Modo=Inicio"));
    // The key is ended by a line break on the input, while the command line carries "@0" in its
    // place.
    EXPECT_EQ(entradas[0], QByteArray("secreta\n"));

    SesionAplicacion.ClaveAccesoUsuario.clear();
    // Without a key the "@0" argument is left out altogether, and an empty mode is replaced by
    // "Indefinida", so the list has two entries instead of three.
    EXPECT_EQ(ArgumentosMensajeriaInterna({}), (QStringList{QStringLiteral("ANA"), QStringLiteral("Indefinida")}));
}

TEST_F(Arranque, SiblingProgramsGetTheRunsIdentityAndTheKeyOnTheirInput)
{
    qvn::test::TempFolder programas;
    // The folder setting must end in a slash, because the program's name is appended to it
    // directly to form the path checked further down.
    ParametrosAplicacion.DirectorioAplicacion = programas.Path() + QLatin1Char('/');
    // A blank in the settings file's path stays inside its one argument.
    ParametrosAplicacion.ParametroArchivoINI = QStringLiteral("/home/ana/mis datos/QVNWIN.INI");
    ParametrosAplicacion.ParametroClaveAcceso = QStringLiteral("clave-linea");
    SesionAplicacion.CodigoUsuario = QStringLiteral("ANA");
    const QString titulo = QStringLiteral("Aplicaciones Especiales");
    // Not installed: said plainly, by the program's title.
    EXPECT_FALSE(EjecutarProgramaSuite(ProgramaAplicacionesEspeciales, titulo));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("¡El programa Aplicaciones Especiales no está disponible en esta versión!")});
    EXPECT_TRUE(iniciados.isEmpty());

    // An empty file is enough to pass the installed check, since the recorder takes the place of
    // the real start.
    programas.Write(ProgramaAplicacionesEspeciales, "");
    // The key goes on the started program's input, never on its command line.
    EXPECT_EQ(GetParametrosEntrada(), QStringLiteral(" U=ANA I=/home/ana/mis datos/QVNWIN.INI T= P=@0"));
    // The call changes the current folder of the whole process. It is noted here and put back
    // straight after the comparison, before the temporary folder object goes out of scope.
    const QString anterior = QDir::currentPath();
    EXPECT_TRUE(EjecutarProgramaSuite(ProgramaAplicacionesEspeciales, titulo));
    // The canonical path is compared because the system may report the current folder with
    // symbolic links resolved, while the temporary path may still contain them.
    EXPECT_EQ(QDir::currentPath(), QDir(programas.Path()).canonicalPath());
    QDir::setCurrent(anterior);
    ASSERT_EQ(iniciados.size(), 1);
    EXPECT_EQ(iniciados[0],
              ParametrosAplicacion.DirectorioAplicacion +
                  QStringLiteral("qvnaplicacionesespeciales|U=ANA|I=/home/ana/mis datos/QVNWIN.INI|T=|P=@0"));
    // The key sent here is ParametroClaveAcceso, the one the run itself was given, whereas
    // messaging sends the session's ClaveAccesoUsuario.
    EXPECT_EQ(entradas[0], QByteArray("clave-linea\n"));

    // The file still exists, so the installed check passes and the failure comes from the start
    // itself. That gives a different message, of kind "A" instead of "I".
    GanchosArranque().IniciarPrograma = [](const QString &, const QStringList &, const QByteArray &) {
        return StartResult::FileNotFound;
    };
    mensajes.Mostrados.clear();
    EXPECT_FALSE(EjecutarProgramaSuite(ProgramaAplicacionesEspeciales, titulo));
    QDir::setCurrent(anterior);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡No ha sido posible ejecutar el programa Aplicaciones Especiales!")});
}

TEST_F(Arranque, WarmUpNeedsTheAssistantAndAKey)
{
    const QString cfg = QStringLiteral("ChatGPTAPIKey= sk-123 \r\nLangModel=gpt-x");
    EXPECT_FALSE(PrepararCalentamientoAsistente(cfg, QStringLiteral("Ninguno")));
    // A key made only of blanks counts as no key, even with the access level at "Total".
    EXPECT_FALSE(PrepararCalentamientoAsistente(QStringLiteral("ChatGPTAPIKey=   \r\nLangModel=gpt-x"),
                                                QStringLiteral("Total")));
    const auto c = PrepararCalentamientoAsistente(cfg, QStringLiteral("Total"));
    ASSERT_TRUE(c);
    // The blanks around a usable key are kept as written; trimming serves only to decide whether
    // there is a key at all.
    EXPECT_EQ(c->ClaveAPI, QStringLiteral(" sk-123 "));
    EXPECT_EQ(c->Modelo, QStringLiteral("gpt-x"));
    EXPECT_EQ(c->Archivos, (QStringList{"Database.txt", "Forgkeys.txt", "DBFuncs.txt"}));

    // The promise carries the key and a thread check out of the worker. It is filled before the
    // hook throws, so the test gets its result even though the warm-up fails.
    std::promise<std::pair<QString, bool>> hilo;
    const auto principalHilo = QThread::currentThread();
    GanchosArranque().WarmUpCoreVectorStore = [&](const QString &Clave, const QString &, const QStringList &) {
        hilo.set_value({Clave, QThread::currentThread() != principalHilo});
        throw std::runtime_error("sin red"); // failures stay silent
    };
    ParametrosAplicacion.NivelAccesoIA = QStringLiteral("Ninguno");
    // With the level at "Ninguno" the hook must not run at all: a promise accepts one value only,
    // and that belongs to the start below.
    EXPECT_FALSE(IniciarCalentamientoAsistente(cfg));
    ParametrosAplicacion.NivelAccesoIA = QStringLiteral("Total");
    ASSERT_TRUE(IniciarCalentamientoAsistente(cfg));
    auto resultado = hilo.get_future();
    // The wait is limited to five seconds, so a warm-up that never reaches the hook fails the test
    // instead of hanging it.
    ASSERT_EQ(resultado.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [clave, otroHilo] = resultado.get();
    EXPECT_EQ(clave, QStringLiteral(" sk-123 "));
    EXPECT_TRUE(otroHilo);
}

TEST_F(Arranque, HiddenControlsGoToEachUserUpToTheFirstEmptyCode)
{
    TModuloDatos &m = Modulo();
    AltaUsuario(QStringLiteral("ANA"));
    AltaUsuario(QStringLiteral("LUIS"));
    AltaUsuario(QStringLiteral("EVA"));
    // This list is global and not part of what the fixture's own TearDown restores, so the test
    // empties it at its end.
    ListaControlesNoVisibles = {"fFACTCLIE.EditNif", "fPEDIPEDI.Grid.TablaPrecio"};
    auto guardada = [&](const char *usuario) {
        return m.LeerConfiguracionUsuario(QString::fromUtf8(usuario), QStringLiteral("ControlesNoVisibles"), {});
    };
    // The stored form puts a comma after every entry, the last included, while the form shown to
    // the administrator separates entries with line breaks.
    const QString texto = QStringLiteral("fFACTCLIE.EditNif,fPEDIPEDI.Grid.TablaPrecio,");

    AsignarControlesNoVisibles(m); // not in administrator mode: nothing asked
    EXPECT_TRUE(mensajes.Mostrados.empty());

    ParametrosAplicacion.ModoAdministradorActivado = true;
    // Without a detail viewer the list is shown in a message under its title.
    mensajes.Respuestas = {QStringLiteral("SI"), QString()};
    // The scripted answers are used in order: "SI" to seeing the list, then an empty text for the
    // user codes, which assigns the controls to nobody.
    AsignarControlesNoVisibles(m);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("Controles No Visibles:\r\nfFACTCLIE.EditNif\r\nfPEDIPEDI.Grid.TablaPrecio")});
    mensajes.Mostrados.clear();
    QString visto;
    // Once a viewer is installed it receives the title and the list separately, and the message of
    // kind "I" is no longer needed.
    GanchosArranque().VisualizarDetalle = [&](const QString &Titulo, const QString &Texto) {
        visto = Titulo + QLatin1Char(':') + Texto;
    };
    // The empty code between the two commas ends the round: ANA is saved and LUIS, though named
    // after it, is never reached.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("ANA,,LUIS")};
    AsignarControlesNoVisibles(m);
    EXPECT_EQ(visto, QStringLiteral("Controles No Visibles:fFACTCLIE.EditNif\r\nfPEDIPEDI.Grid.TablaPrecio"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Desea ver la Lista de Controles No Visibles?")});
    EXPECT_EQ(guardada("ANA"), texto);
    EXPECT_EQ(guardada("LUIS"), QString());

    // What a user already has stays, once; only the new entries are added.
    m.GrabarConfiguracionUsuario(QStringLiteral("EVA"), QStringLiteral("ControlesNoVisibles"),
                                 QStringLiteral("fALMAARTI.EditPeso,fFACTCLIE.EditNif,"));
    // ANA already has both entries and must come out unchanged. EVA has one of the two, so only
    // fPEDIPEDI.Grid.TablaPrecio is added after her existing entries, whose order is kept.
    mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("ANA,EVA")};
    AsignarControlesNoVisibles(m);
    EXPECT_EQ(guardada("ANA"), texto);
    EXPECT_EQ(guardada("EVA"), QStringLiteral("fALMAARTI.EditPeso,fFACTCLIE.EditNif,fPEDIPEDI.Grid.TablaPrecio,"));

    mensajes.Respuestas = {QStringLiteral("NO"), QString()};
    AsignarControlesNoVisibles(m);
    // LUIS has still received nothing: his code was cut off in the earlier round and no codes were
    // given in this one.
    EXPECT_EQ(guardada("LUIS"), QString());
    ListaControlesNoVisibles.clear();
}
