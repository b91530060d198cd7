// The audio recorder form: what "&Guardar" returns in each mode, the file
// the player mode opens, the save dialog cancelled, and two recordings of one
// user landing in one "Audio_" file. Recordings are made as the player leaves
// them (the temporary recording) since CI has no sound device.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/assistant/Genemdia.h>
#include <genew/audio/GrabadorAudio.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/media/WaveWriter.h>
#include <platform/ui/ModalScript.h>

#include <QFile>
#include <QFileInfo>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fixture for a form that is shown modally. Each test first queues an answer that will act on the
// form once it opens, then calls AbrirGrabadoraAudio, which returns when that answer has pressed a
// closing button. The recording itself is replaced by a file written where the player would have
// left it.
class Grabadora : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        // Gives the recording its name, "Audio_7.wav".
        SesionAplicacion.CodigoUsuario = QStringLiteral("7");
    }
    void TearDown() override
    {
        // The dialog's hook is shared by the whole program, and a test here sets one that captures
        // a local variable by reference, so it must not outlive that test.
        TModuloDatos::DialogosArchivo().Guardar = {};
        ModuloFixture::TearDown();
    }
    // A recording stopped with the player's stop button: the temporary
    // recording holds Muestras samples of silence.
    static void GrabacionDetenida(TfGENEMDIA &Form, int Muestras)
    {
        // The default format takes one byte a sample, unsigned, where 128 is the middle level and
        // so silence. Ten samples are ten bytes of data.
        WaveFormat formato;
        WaveWriter escritor(ArchivoGrabacionTemporal(), formato);
        // If this fails it leaves only this helper, not the test that called it.
        ASSERT_TRUE(escritor.open(QIODevice::WriteOnly));
        escritor.write(QByteArray(Muestras, char(128)));
        // Closed before the player is given the file, so the header and samples are complete on
        // disk.
        escritor.close();
        Form.MyPlayer->SetFileName(ArchivoGrabacionTemporal());
        bool hacer = true;
        // Calls the form's handler as the stop button would. It is this handler that moves the
        // temporary recording to the user's file.
        Form.MyPlayerClick(Form.MyPlayer, btStop, hacer);
    }

    TModalScript guion;
};

TEST_F(Grabadora, SavingBeforeAnyRecordingReturnsNothingAndClosingReturnsNothing)
{
    // The save button with nothing recorded and the exit button must give the same empty result.
    for (const QString &boton : {QStringLiteral("pbGrabar"), QStringLiteral("pbSalir")}) {
        guion.Answer([&boton](TForm &Form) {
            auto &form = dynamic_cast<TfGENEMDIA &>(Form);
            EXPECT_EQ(form.Caption(), QStringLiteral("Grabadora de Audio"));
            EXPECT_EQ(form.lbStatus->Caption(), QStringLiteral("Pulse el botón para iniciar la grabación"));
            TModalScript::Press(boton)(Form);
        });
        EXPECT_EQ(AbrirGrabadoraAudio({}), QString()) << boton;
    }
}

TEST_F(Grabadora, TwoRecordingsOfOneUserOverwriteOneFileWhichSavingReturns)
{
    const QString audio = TfGENEMDIA::ArchivoGrabacion();
    EXPECT_EQ(QFileInfo(audio).fileName(), QStringLiteral("Audio_7.wav"));
    guion.Answer([&audio](TForm &Form) {
        auto &form = dynamic_cast<TfGENEMDIA &>(Form);
        GrabacionDetenida(form, 10);
        const qint64 primera = QFileInfo(audio).size();
        // The file grows by 100 - 10 = 90 bytes, because the header's size does not change. Had
        // the second recording been added to the first, the growth would be 100.
        GrabacionDetenida(form, 100);
        EXPECT_EQ(QFileInfo(audio).size(), primera + 90);
        // The temporary file is moved and not copied, so nothing of it stays behind.
        EXPECT_FALSE(QFileInfo::exists(ArchivoGrabacionTemporal()));
        EXPECT_EQ(form.lbStatus->Caption(), QStringLiteral("La grabación está disponible"));
        TModalScript::Press(QStringLiteral("pbGrabar"))(Form);
    });
    EXPECT_EQ(AbrirGrabadoraAudio({}), audio);
}

TEST_F(Grabadora, TheSaveDialogCancelledStillClosesWithNothingAndAcceptedSavesThere)
{
    const QString destino = Carpeta() + QStringLiteral("/Nota.wav");
    struct Caso
    {
        QString Elegido; // "" cancels the dialog
        QString Resultado;
        QStringList Mensajes;
    };
    // Cancelling gives an empty path and shows no message; choosing a path returns that same path
    // and shows one confirmation. The form closes in both cases.
    const Caso casos[] = {{"", "", {}}, {destino, destino, {"I:El archivo ha sido guardado correctamente"}}};
    for (const Caso &c : casos) {
        mensajes.Mostrados.clear();
        // Replaces the save dialog with the case's choice and checks the file filter on the way.
        TModuloDatos::DialogosArchivo().Guardar = [&c](const QString &, const QString &Filtro, const QString &) {
            EXPECT_EQ(Filtro, QStringLiteral("Archivos de Audio (*.WAV)|*.WAV"));
            return c.Elegido;
        };
        guion.Answer([](TForm &Form) {
            GrabacionDetenida(dynamic_cast<TfGENEMDIA &>(Form), 10);
            TModalScript::Press(QStringLiteral("pbGrabar"))(Form);
        });
        EXPECT_EQ(AbrirGrabadoraAudio(QStringLiteral("Opciones=SaveDialogON")), c.Resultado);
        EXPECT_EQ(mensajes.Lineas(), c.Mensajes);
    }
    // A plain PCM wave file has a header of 44 bytes, so a larger file holds samples too.
    EXPECT_TRUE(QFileInfo(destino).size() > 44);
}

TEST_F(Grabadora, ThePlayerOpensTheNamedFileCutAtAComma)
{
    const QString archivo = Carpeta() + QStringLiteral("/Nota.wav");
    // A valid wave file without samples is enough, since the test opens it but does not play it.
    ASSERT_TRUE(WriteEmptyWave(archivo));
    // Both texts must open the same file: the name runs up to the next comma, so ",Otra" is not
    // part of it.
    for (const QString &opciones :
         {QStringLiteral("Opciones=PlayOnly,FileName:") + archivo,
          QStringLiteral("Opciones=PlayOnly,FileName:") + archivo + QStringLiteral(",Otra")}) {
        guion.Answer([&archivo](TForm &Form) {
            auto &form = dynamic_cast<TfGENEMDIA &>(Form);
            EXPECT_EQ(form.Caption(), QStringLiteral("Reproductor de Audio"));
            EXPECT_EQ(form.lbStatus->Caption(), QStringLiteral("Pulse el botón de reproducir"));
            EXPECT_EQ(form.MyPlayer->FileName(), archivo);
            // The file is open and waiting; playing starts only when the user asks for it.
            EXPECT_EQ(form.MyPlayer->Mode(), TMPModes::mpOpen);
            EXPECT_FALSE(form.pbGrabar->isEnabled());
            TModalScript::Press(QStringLiteral("pbSalir"))(Form);
        });
        // Even with a file open, the player mode hands no path back to its caller.
        EXPECT_EQ(AbrirGrabadoraAudio(opciones), QString()) << opciones;
    }
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Lineas().join(u'\n');
}

} // namespace
