// The service form's small services: dictation marking, the restart after
// parameter forms, Base64 text of a file, hint times and the support commands.
#include <support/AbridorGrabador.h>
#include <support/TempFolder.h>
#include <support/datos/MensajesGuionados.h>

#include <genew/data/ParametrosAplicacion.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosSoporte.h>
#include <platform/rtl/Exceptions.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Runs the support services without side effects outside the test: starting a program and ending
// the application go through replaceable hooks, which here record the call. Settings, hooks,
// current folder and dictation mark are shared by the whole process, so TearDown puts them back or
// clears them.
class Soporte : public testing::Test
{
protected:
    void SetUp() override
    {
        RegistrarServicioMensajes(&mensajes);
        // Copied before the hooks are replaced; TearDown needs this copy to put them back.
        original = GanchosArranque();
        GanchosArranque().IniciarPrograma = [this](const QString &Programa, const QStringList &Argumentos,
                                                   const QByteArray &Entrada) {
            programas.append(Programa);
            argumentos.append(Argumentos);
            entradas.append(Entrada);
            // Read at the time of the call, so a test can set resultado after SetUp and simulate a
            // failed start.
            return resultado;
        };
        // Counts the request instead of ending the test process.
        GanchosArranque().TerminarAplicacion = [this] { ++terminados; };
        // The program's folder is not the data folder the run works in.
        ParametrosAplicacion.DirectorioAplicacion = programa.Path() + QLatin1Char('/');
        ParametrosAplicacion.DirectorioTrabajo = carpeta.Path() + QLatin1Char('/');
        // Stands for a run started without I=, so the settings path has to come from ArchivoINI.
        ParametrosAplicacion.ParametroArchivoINI.clear();
        ParametrosAplicacion.ArchivoINI = carpeta.File(QStringLiteral("QVNWIN.INI"));
        ParametrosAplicacion.ParametroIdioma = QStringLiteral("ES");
        // This key and the session's one below are filled in so that a leak into the restart's
        // arguments would show.
        ParametrosAplicacion.ParametroClaveAcceso = QStringLiteral("clave-linea");
        SesionAplicacion.CodigoUsuario = QStringLiteral("ANA");
        SesionAplicacion.ClaveAccesoUsuario = QStringLiteral("secreta");
    }
    void TearDown() override
    {
        // The replaced hooks capture this fixture, so they must not outlive it.
        GanchosArranque() = original;
        ParametrosAplicacion = parametros;
        // A restart changes the current folder of the whole process to a temporary one that goes
        // away with the fixture.
        QDir::setCurrent(inicial);
        RegistrarServicioMensajes(nullptr);
        // The mark is shared state; a target or flag left by one test would change the next.
        MarcaDictado() = TMarcaDictado();
    }

    test::MensajesGuionados mensajes;
    test::TempFolder carpeta;
    test::TempFolder programa;
    TGanchosArranque original;
    QStringList programas;
    QList<QStringList> argumentos;
    QList<QByteArray> entradas;
    StartResult resultado = StartResult::Started;
    int terminados = 0;
    const QString inicial = QDir::currentPath();
    // Initialised when the fixture is built, before SetUp changes the settings, so it holds the
    // values to return to.
    const TParametrosAplicacion parametros = ParametrosAplicacion;
};

} // namespace

// There is a single place for the saved colour. Marking a second control overwrites it with that
// control's green, so the yellow of the first is lost and OFF can restore just the second.
TEST_F(Soporte, MarkingAnotherControlBeforeRestoringSavesOnlyTheSecondOnesColour)
{
    TEdit primero(nullptr, nullptr);
    TEdit segundo(nullptr, nullptr);
    primero.SetColor(Qt::yellow);
    segundo.SetColor(Qt::green);
    TMarcaDictado &m = MarcaDictado();

    // The target is set by the caller before marking; the restore later works on this stored
    // target.
    m.DictadoControlObjetivo = &primero;
    MarcarControlDictado(&primero, QStringLiteral("ON"));
    m.DictadoControlObjetivo = &segundo;
    MarcarControlDictado(&segundo, QStringLiteral("ON"));
    EXPECT_EQ(m.DictadoControlColorOriginal, QColor(Qt::green));
    EXPECT_EQ(primero.Color(), ColorMarcaDictado);
    // Written out as numbers to pin the mark's actual colour as well as the constant.
    EXPECT_EQ(segundo.Color(), QColor(0xFF, 0xEB, 0xEB));

    // No control is passed: OFF finds the one to restore through the stored target, and then
    // clears the target and both flags.
    MarcarControlDictado(nullptr, QStringLiteral("OFF"));
    EXPECT_EQ(segundo.Color(), QColor(Qt::green));
    EXPECT_EQ(primero.Color(), ColorMarcaDictado); // the first stays marked
    EXPECT_FALSE(m.DictadoControlColorGuardado);
    EXPECT_FALSE(m.DictadoControlStyleElementsGuardado);
    EXPECT_TRUE(m.DictadoControlObjetivo.isNull());
}

TEST_F(Soporte, TheMarkShowsThroughAStyleSheetAndTheSheetComesBack)
{
    TEdit control(nullptr, nullptr);
    const QString hoja = QStringLiteral("color: blue;");
    control.setStyleSheet(hoja);
    MarcaDictado().DictadoControlObjetivo = &control;
    MarcarControlDictado(&control, QStringLiteral("ON"));
    // The control has its own style sheet, so the mark is looked for in the sheet's text.
    EXPECT_TRUE(control.styleSheet().contains(ColorMarcaDictado.name()));
    MarcarControlDictado(&control, QStringLiteral("OFF"));
    // The original sheet must return exactly, with nothing of the mark left in it.
    EXPECT_EQ(control.styleSheet(), hoja);
}

TEST_F(Soporte, RestoringWithoutATargetOnlyClearsTheFlags)
{
    TMarcaDictado &m = MarcaDictado();
    // Flags set by hand with no target: a state with nothing to restore, which must still end up
    // cleared.
    m.DictadoControlColorGuardado = true;
    m.DictadoControlStyleElementsGuardado = true;
    MarcarControlDictado(nullptr, QString());
    EXPECT_FALSE(m.DictadoControlColorGuardado);
    EXPECT_FALSE(m.DictadoControlStyleElementsGuardado);

    // "ON" without a control saves nothing either.
    m.DictadoControlColorGuardado = true;
    MarcarControlDictado(nullptr, QStringLiteral("ON"));
    EXPECT_FALSE(m.DictadoControlColorGuardado);

    // A target freed meanwhile is not touched.
    auto *control = new TEdit(nullptr, nullptr);
    m.DictadoControlObjetivo = control;
    MarcarControlDictado(control, QStringLiteral("ON"));
    // Deleted between ON and OFF, so the stored target has to notice the deletion; a plain pointer
    // would dangle here.
    delete control;
    MarcarControlDictado(nullptr, QStringLiteral("OFF"));
    EXPECT_FALSE(m.DictadoControlColorGuardado);
}

// The restart comes back on the run's data folder and settings (a run started
// without I= read the settings of its working folder), never in the program's
// own folder, where a new installation would begin.
TEST_F(Soporte, TheRestartStartsTheProgramWithTheRunsIdentityButNeverTheKey)
{
    const QString ini = QStringLiteral("I=") + carpeta.File(QStringLiteral("QVNWIN.INI"));
    // Starts from the program's folder, so the check of the current folder further down proves
    // that the restart moved it to the data folder.
    QDir::setCurrent(programa.Path());
    // The order is user, settings file, language. The access key set in SetUp is not among them.
    EXPECT_EQ(ArgumentosEntrada(), (QStringList{"U=ANA", ini, "T=ES"}));
    // Key arguments are added in upper and lower case; the restart must drop both, which leaves
    // the same three arguments as before.
    ASSERT_TRUE(ReiniciarAplicacion(QStringLiteral("/opt/qvn/qvnpedidos"),
                                    ArgumentosEntrada() << QStringLiteral("P=@0") << QStringLiteral("p=x")));
    ASSERT_EQ(programas.size(), 1);
    EXPECT_EQ(programas[0], QStringLiteral("/opt/qvn/qvnpedidos"));
    EXPECT_EQ(argumentos[0], (QStringList{"U=ANA", ini, "T=ES"}));
    EXPECT_TRUE(entradas[0].isEmpty()); // the restarted program asks for the key
    // The canonical path is compared because a temporary folder may be reached through a symbolic
    // link, which the current path shows resolved.
    EXPECT_EQ(QDir::currentPath(), QDir(carpeta.Path()).canonicalPath());
    EXPECT_EQ(terminados, 1);
}

TEST_F(Soporte, AProgramThatDoesNotStartLeavesTheRunGoing)
{
    // The hook now reports a failed start. The run must not end, because no new program has taken
    // over, and the user gets a message instead.
    resultado = StartResult::FileNotFound;
    EXPECT_FALSE(ReiniciarAplicacion(QStringLiteral("/no/existe"), ArgumentosEntrada()));
    EXPECT_EQ(terminados, 0);
    EXPECT_EQ(mensajes.Textos("A"), QStringList{"¡No ha sido posible reiniciar la aplicación!"});
}

TEST_F(Soporte, ClosingAParameterFormOffersTheRestart)
{
    struct Caso
    {
        QString respuesta;
        bool reinicia;
    };
    // Both answers run in one fixture, so the records are cleared at the start of each round.
    for (const Caso &c : {Caso{"NO", false}, Caso{"SI", true}}) {
        programas.clear();
        argumentos.clear();
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {c.respuesta};
        terminados = 0;
        auto *form = new TForm(nullptr, QStringLiteral("fPARAMETROS"));
        form->show();
        ParametrosFormClose(form);
        ASSERT_EQ(mensajes.Mostrados.size(), 1);
        EXPECT_EQ(mensajes.Mostrados[0].Texto, "Para hacer efectivos los cambios realizados puede ser necesario "
                                               "reiniciar la aplicación. ¿Desea hacerlo ahora?");
        // The question defaults to NO, so accepting it without thought does not restart.
        EXPECT_EQ(mensajes.Mostrados[0].Defecto, "NO");
        EXPECT_EQ(terminados, c.reinicia ? 1 : 0) << c.respuesta.toStdString();
        // After NO the form is closed; after SI it is still visible, because the restart ends the
        // application, which the hook here just counts.
        EXPECT_EQ(form->isVisible(), c.reinicia) << c.respuesta.toStdString();
        if (c.reinicia) {
            ASSERT_EQ(programas.size(), 1);
            // The program restarted is the one now running, here the test executable itself.
            EXPECT_EQ(programas[0], QCoreApplication::applicationFilePath());
            EXPECT_EQ(argumentos[0], (QStringList{"U=ANA", "I=" + carpeta.File("QVNWIN.INI"), "T=ES"}));
        } else {
            EXPECT_TRUE(programas.isEmpty());
        }
        // Closing did not free the form, so the test does.
        delete form;
    }
}

TEST(ImagenAStringBase64, LinesOfSeventySixCharactersJoinedByCrLf)
{
    test::TempFolder carpeta;
    struct Caso
    {
        int bytes;
        QList<int> lineas;
    };
    // Base64 turns 3 bytes into 4 characters, so 57 bytes fill one line of 76. With 58, the one
    // byte left over gives a second line of 4, padding included; 114 bytes fill exactly two lines,
    // and an empty file gives empty text.
    for (const Caso &c : {Caso{57, {76}}, Caso{58, {76, 4}}, Caso{0, {}}, Caso{114, {76, 76}}}) {
        QByteArray datos(c.bytes, '\0');
        // Varied bytes, wrapping past 255, so lost or swapped parts would show when the text is
        // decoded again.
        for (int i = 0; i < c.bytes; ++i)
            datos[i] = char(i * 7);
        const QString archivo = carpeta.Write(QStringLiteral("img%1.png").arg(c.bytes), datos);
        const QString texto = ImagenAStringBase64(archivo);
        // Splitting an empty text would give one empty line, so that case is handled apart.
        const QStringList lineas = texto.isEmpty() ? QStringList() : texto.split(QStringLiteral("\r\n"));
        QList<int> largos;
        for (const QString &l : lineas)
            largos.append(int(l.size()));
        // A line break after the last line would add a length of 0 here and fail, so CRLF stands
        // between lines and not at the end.
        EXPECT_EQ(largos, c.lineas) << c.bytes;
        EXPECT_EQ(QByteArray::fromBase64(lineas.join(QString()).toLatin1()), datos) << c.bytes;
    }
    const QString falta = carpeta.File("falta.png");
    // Caught by hand because the message, with the missing path in it, is checked too.
    try {
        ImagenAStringBase64(falta);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se encuentra el archivo: ") + falta);
    }
}

TEST(HintAppEvent, AHintStaysSixtyMillisecondsPerCharacter)
{
    const std::pair<int, int> casos[] = {{10, 600}, {100, 6000}, {0, 0}};
    for (const auto &[caracteres, ms] : casos)
        EXPECT_EQ(DuracionHint(QString(caracteres, u'x')), ms) << caracteres;

    THintAppEvent::Instalar();
    THintAppEvent::Instalar(); // once
    TEdit control(nullptr, nullptr);
    control.resize(50, 20);
    control.SetHint(QString(10, u'h'));
    // A tooltip event sent directly, so the test needn't wait for the mouse to rest on the
    // control.
    QHelpEvent evento(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(&control, &evento);
    EXPECT_EQ(control.toolTipDuration(), 600);
    // The same control with a longer hint: the time is worked out again at each tooltip, 100
    // characters at 60 ms giving 6000.
    control.SetHint(QString(100, u'h'));
    QApplication::sendEvent(&control, &evento);
    EXPECT_EQ(control.toolTipDuration(), 6000);
}

TEST_F(Soporte, RemoteSupportStartsTheInstalledClientOrOpensItsDownloadAddress)
{
    test::AbridorGrabador abridor;
    TDatosFabricante datos;
    datos.ProgramaSoporteRemoto = QStringLiteral("soporte remoto");
    datos.URLSoporteRemoto = QStringLiteral("https://soporte.example/descarga");
    datos.EMailSoporte = QStringLiteral("soporte@fabricante.example");

    EXPECT_TRUE(AccesoSoporteRemoto(datos)); // not installed: the download page
    EXPECT_EQ(abridor.Recibidos(1), QStringList{"https://soporte.example/descarga"});

    // The fake client creates this file, which proves that it really ran and not just that the
    // call returned true.
    const QString hecho = carpeta.File("iniciado");
    const QString cliente =
        carpeta.Write(datos.ProgramaSoporteRemoto, QStringLiteral("#!/bin/sh\ntouch \"%1\"\n").arg(hecho).toUtf8());
    // The script needs the execute permission before it can be started as a program.
    QFile(cliente).setPermissions(QFile(cliente).permissions() | QFileDevice::ExeOwner);
    EXPECT_TRUE(AccesoSoporteRemoto(datos));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(hecho), 5000);

    EXPECT_TRUE(EnviarEMailASoporte(datos));
    // The first address recorded is the download page and the second is this mail, so starting the
    // client in between opened no address.
    EXPECT_EQ(abridor.Recibidos(2).value(1), QStringLiteral("mailto:soporte@fabricante.example"));
}
