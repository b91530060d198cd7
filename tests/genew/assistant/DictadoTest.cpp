// Dictation with a scripted sound input against the loopback service: the
// text added to plain and data-aware controls, the request's model and
// language, the wave file's format, and every failure ending as one warning
// with no recording left open and no control left highlighted.
#include "EntornoIA.h"

#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/assistant/Dictado.h>
#include <genew/assistant/RegistroAsistente.h>
#include <genew/configuracion/Genepara.h>
#include <genew/consultas/Genecsql.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/documentacion/Genedoce.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosSoporte.h>
#include <platform/data/DataSource.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/TForm.h>
#include <platform/ui/VirtualKeys.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

using namespace qvn;
using namespace qvn::test;

namespace {

// The sound input's script: the step that fails (with its reason), the
// steps asked for and the file recorded into.
struct GuionEntrada
{
    // Compared with each step's name in Paso. Empty, as it is by default, it equals no name, so
    // every step succeeds until a test names one.
    QString Falla;
    QString Motivo = QStringLiteral("sin dispositivo");
    // Holds the steps in the order they were asked for, the one that failed included, so a test
    // can check both the order and the last step.
    QStringList Pasos;
    // Stays empty when the script fails before Grabar, which is how the failure test knows there
    // is no path to check or remove.
    QString Archivo;
};

// Works on the fixture's script by reference. The steps can therefore still be read after this
// object is gone, and every input the factory makes writes into the same script.
class EntradaFalsa : public TEntradaDictado
{
public:
    explicit EntradaFalsa(GuionEntrada &Guion) : guion_(Guion) {}
    QString Abrir() override { return Paso(QStringLiteral("Abrir")); }
    QString Configurar(const WaveFormat &Formato) override
    {
        // Kept because Guardar needs it to write the header and to work out how many bytes a tenth
        // of a second takes.
        formato_ = Formato;
        return Paso(QStringLiteral("Configurar"));
    }
    QString Grabar(const QString &Archivo) override
    {
        // Only the path is noted here. The file appears on disk in Guardar, so a failure in Grabar
        // or Detener leaves a name but no file.
        guion_.Archivo = Archivo;
        return Paso(QStringLiteral("Grabar"));
    }
    QString Detener() override { return Paso(QStringLiteral("Detener")); }
    // A tenth of a second of silence in the format asked for, through the program's own writer.
    QString Guardar() override
    {
        // The file is written before Paso gives its verdict, so a scripted failure of Guardar
        // still leaves a wave file on disk, which the failure case that keeps its file relies on.
        WaveWriter escritor(guion_.Archivo, formato_);
        escritor.open(QIODevice::WriteOnly);
        // The rate is divided first and then multiplied by whole blocks, so no block is cut. At
        // 44,100 samples/s and 2 bytes a block this is 4,410 * 2 = 8,820 bytes.
        escritor.write(QByteArray(formato_.sampleRate / 10 * formato_.BlockAlign(), '\0'));
        escritor.close();
        return Paso(QStringLiteral("Guardar"));
    }
    // Closing has no result to report, so it notes its step directly instead of going through
    // Paso, and a script cannot make it fail.
    void Cerrar() override { guion_.Pasos << QStringLiteral("Cerrar"); }

private:
    // Notes the step before comparing it, so a failed step is in the list too. An empty string
    // means success and any other text is the reason shown to the user.
    QString Paso(const QString &Nombre)
    {
        guion_.Pasos << Nombre;
        return Nombre == guion_.Falla ? guion_.Motivo : QString();
    }
    GuionEntrada &guion_;
    WaveFormat formato_;
};

// The start shared by the warnings that carry a reason. The warning for a missing key is a
// different sentence and does not use it.
const QString Aviso = QStringLiteral("No ha sido posible transcribir el audio. Motivo: ");

// Fixture with a company whose general parameters hold the service's key and model, and with the
// sound input's factory replaced by one that makes scripted inputs. Tests call
// ActivarDesactivarDictado once to start and again to stop, then look at the control, the script,
// the messages and the requests the service recorded.
class Dictado : public EntornoIA<ModuloFixture>
{
protected:
    void SetUp() override
    {
        EntornoIA<ModuloFixture>::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAGENE")}));
        // CfgIAG holds one name=value pair per line with CRLF between them: here the key and the
        // model.
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CfgIAG) VALUES (1, ?)"),
                {QStringLiteral("ChatGPTAPIKey=") + Clave + CRLF + QStringLiteral("LangModel=gpt-prueba")});
        // Opened after the INSERT, so the row with the key is already there.
        Modulo().AbrirEIniciarTablaOK(Modulo().ParamGenerales);
        // The user's code becomes part of the recording's name, as in
        // "Audio_7_20250311_093015123.wav".
        SesionAplicacion.CodigoUsuario = QStringLiteral("7");
        // Saved before it is replaced, both to put it back in TearDown and for the test that wants
        // the real input. The replacement captures this fixture, so leaving it in place would make
        // later dictations use a destroyed object.
        microfono = FabricaEntradaDictado();
        FabricaEntradaDictado() = [this] { return std::make_unique<EntradaFalsa>(guion); };
    }
    void TearDown() override
    {
        FabricaEntradaDictado() = microfono;
        EntornoIA<ModuloFixture>::TearDown();
    }
    // Scripts one answer for the transcription address. Tests that do not call it get the loopback
    // service's own answer.
    void Transcripcion(int Estado, const QJsonValue &Cuerpo) const
    {
        servidor.Guion({{QStringLiteral("POST /v1/audio/transcriptions"), QJsonArray{Respuesta(Estado, Cuerpo)}}});
    }
    static QJsonObject Texto(const QString &Texto) { return {{QStringLiteral("text"), Texto}}; }
    // Shared by reference with each input. Tests reset it by assigning to it, which keeps those
    // references valid.
    GuionEntrada guion;
    // Owner given to the controls and the data source that the tests create.
    TComponent formulario;
    std::function<std::unique_ptr<TEntradaDictado>()> microfono; // the program's own input
};

// Each case starts and stops one dictation on a new control. The marks are checked while recording
// and again afterwards, so a colour or target left over from one case shows up at once.
TEST_F(Dictado, TheTextIsAddedAsANewLineOfTheControlWithoutOneFinalPoint)
{
    TQVNTable *parametros = TablaEmpresa(QStringLiteral("PARAGENE"));
    auto *origen = new TDataSource(&formulario);
    origen->SetDataSet(parametros);
    struct Caso
    {
        QString Control; // "edit", "memo" (data-aware) or "memo plano"
        QString Actual;
        QString Transcrito;
        QString Esperado;
    };
    // One final point is dropped ("hola." gives "hola") but an ellipsis stays. " arroba tres " is
    // trimmed and turned into the reference "@3". The line break is put in only when the control
    // already has text, so "" with "dos" gives "dos" and not a blank first line.
    const Caso casos[] = {{"edit", "", "hola.", "hola"},
                          {"edit", "", "hola...", "hola..."},
                          {"edit", "Calle", " arroba tres ", "Calle\r\n@3"},
                          {"memo", "uno", "hola.", "uno\r\nhola"},
                          {"memo", "", "dos", "dos"},
                          {"memo plano", "uno", "dos.", "uno\r\ndos"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Control.toStdString() + " <- " + c.Transcrito.toStdString());
        TControl *control = nullptr;
        // Each kind of control is read in its own way, so every branch sets this function together
        // with the control.
        std::function<QString()> texto;
        if (c.Control == u"edit") {
            auto *edit = new TEdit(&formulario, nullptr);
            edit->SetText(c.Actual);
            control = edit;
            texto = [edit] { return edit->Text(); };
        } else if (c.Control == u"memo") {
            // The starting text is posted before the memo is bound, so the record is not being
            // edited when dictation begins. The edit state checked later must then come from the
            // dictation itself.
            parametros->Edit();
            parametros->FieldByName(QStringLiteral("CfgCorreoElectronico"))->SetAsString(c.Actual);
            parametros->Post();
            auto *memo = new TDBMemo(&formulario, nullptr);
            memo->SetDataSource(origen);
            memo->SetDataField(QStringLiteral("CfgCorreoElectronico"));
            control = memo;
            texto = [parametros] {
                // The dictated text has to be in a pending edit of the record: written to the
                // field, but not yet posted.
                EXPECT_EQ(parametros->State(), TDataSetState::dsEdit);
                return parametros->FieldByName(QStringLiteral("CfgCorreoElectronico"))->AsString();
            };
        } else {
            auto *memo = new TMemo(&formulario, nullptr);
            memo->SetText(c.Actual);
            control = memo;
            // Joined with CRLF so the result can be compared with the same separator the edit and
            // the field use.
            texto = [memo] { return memo->Lines().join(CRLF); };
        }
        Transcripcion(200, Texto(c.Transcrito));
        ActivarDesactivarDictado(control);
        // An assertion, because the same call both starts and stops: if the start had failed, the
        // next call would begin a recording instead of ending one.
        ASSERT_TRUE(GrabandoDictado());
        EXPECT_EQ(control->Color(), ColorMarcaDictado);
        ActivarDesactivarDictado(control);
        EXPECT_FALSE(GrabandoDictado());
        EXPECT_EQ(texto(), c.Esperado);
        EXPECT_NE(control->Color(), ColorMarcaDictado);
        // The target is released as well as the colour; otherwise the mark would go on pointing at
        // a control that may be freed.
        EXPECT_FALSE(MarcaDictado().DictadoControlObjetivo);
        // A transcription that succeeds deletes its wave file. Compare the failure cases, where
        // some files are kept.
        EXPECT_FALSE(QFileInfo::exists(guion.Archivo)) << guion.Archivo;
        // Drops the dictated text so that the next case can start its own edit from the posted
        // record.
        if (parametros->State() == TDataSetState::dsEdit)
            parametros->Cancel();
    }
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Lineas().join(u'\n');
}

TEST_F(Dictado, TheRecordingIsTheDictationFormatAndItsRequestCarriesTheModelAndLanguage)
{
    TEdit edit(&formulario, nullptr);
    // A fixed time makes the name predictable: 2025-03-11 09:30:15.123 becomes
    // "20250311_093015123".
    Clock::Set(QDateTime(QDate(2025, 3, 11), QTime(9, 30, 15, 123)));
    ActivarDesactivarDictado(&edit);
    // Checked while still recording, since the name is settled at the start and not when the audio
    // is saved.
    EXPECT_EQ(QFileInfo(guion.Archivo).fileName(), QStringLiteral("Audio_7_20250311_093015123.wav"));
    ActivarDesactivarDictado(&edit);
    // The clock is shared by the whole program, so it goes back to real time before any check that
    // could end the test.
    Clock::Reset();
    // Detener comes before Guardar and Cerrar comes last. The whole list is compared, so a
    // repeated or extra step fails too.
    EXPECT_EQ(guion.Pasos, (QStringList{"Abrir", "Configurar", "Grabar", "Detener", "Guardar", "Cerrar"}));

    const QList<QJsonObject> peticiones = servidor.PeticionesA(QStringLiteral("POST /v1/audio/transcriptions"));
    ASSERT_EQ(peticiones.size(), 1);
    EXPECT_EQ(peticiones[0].value("cabeceras").toObject().value("Authorization").toString(), "Bearer " + Clave);
    QStringList campos;
    QString cabecera;
    for (const QJsonValue &parte : peticiones[0].value("partes").toArray()) {
        const QJsonObject p = parte.toObject();
        // A text part has no file name and the file part has no value, so joining both gives
        // "model=gpt-transcribe" for one and "file=Audio_..." for the other.
        campos << p.value("nombre").toString() + u'=' + p.value("valor").toString() + p.value("archivo").toString();
        if (p.contains("cabecera_wav"))
            cabecera = p.value("cabecera_wav").toString();
    }
    EXPECT_EQ(campos, (QStringList{"model=gpt-transcribe", "languages[]=es", "file=Audio_7_20250311_093015123.wav"}));
    // PCM, one channel, 44,100 samples/s, 88,200 bytes/s, blocks of 2, 16 bits.
    const QByteArray fmt = QByteArray::fromHex(cabecera.toLatin1()).mid(20, 16);
    // The slice starts at byte 20, after the 12 bytes of the RIFF header and the 8 of the format
    // chunk's name and size. The readers below do not check their offsets, so a short header has
    // to stop the test here.
    ASSERT_EQ(fmt.size(), 16);
    // Wave files store numbers with the low byte first, so the fields are read that way on any
    // machine.
    const auto u16 = [&fmt](int i) { return qFromLittleEndian<quint16>(fmt.constData() + i); };
    const auto u32 = [&fmt](int i) { return qFromLittleEndian<quint32>(fmt.constData() + i); };
    EXPECT_EQ(u16(0), 1);
    EXPECT_EQ(u16(2), 1);
    EXPECT_EQ(u32(4), 44100u);
    EXPECT_EQ(u32(8), 88200u);
    EXPECT_EQ(u16(12), 2);
    EXPECT_EQ(u16(14), 16);
}

// The cases follow one dictation through its steps, then let the sound input succeed and fail at
// the service or for want of a key. Whatever the cause, the same state must be left behind.
TEST_F(Dictado, EveryFailureIsOneWarningWithNoRecordingOpenAndNoControlHighlighted)
{
    struct Caso
    {
        QString Falla;     // the sound input's step that fails
        int Estado;        // the service's answer
        QString Clave;     // the key configured
        QString Aviso;     // the one message shown
        bool QuedaArchivo; // the wave file is kept for another try
    };
    // A file is kept once there is audio that could be sent again: after a failed save or an error
    // 500 from the service. Failures before that point, and the missing key, leave none.
    const Caso casos[] = {
        {"Abrir", 200, Clave, Aviso + "No se pudo iniciar el microfono: sin dispositivo", false},
        {"Configurar", 200, Clave, Aviso + "No se pudo configurar la calidad del audio: sin dispositivo", false},
        {"Grabar", 200, Clave, Aviso + "No se pudo iniciar la grabacion de audio: sin dispositivo", false},
        {"Detener", 200, Clave, Aviso + "No se pudo detener la grabacion de audio: sin dispositivo", false},
        {"Guardar", 200, Clave, Aviso + "No se pudo guardar el audio: sin dispositivo", true},
        {"", 500, Clave, Aviso + "Error transcribiendo audio (500): {\"error\":\"caido\"}", true},
        {"", 200, "", "No se ha configurado la API Key de IA para transcribir audio.", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Aviso.toStdString());
        // Sets the failing step and puts the other members back to their defaults. Without this
        // the steps and path of the previous case would be judged again.
        guion = {c.Falla};
        mensajes.Mostrados.clear();
        // Replaces the whole text of CfgIAG, so these cases have a key line, possibly with an
        // empty value, and no model line.
        Empresa(QStringLiteral("UPDATE PARAGENE SET CfgIAG = ?"), {QStringLiteral("ChatGPTAPIKey=") + c.Clave});
        // The table is already open, so the changed key is seen only after a refresh.
        TModuloDatos::RefrescarTabla(Modulo().ParamGenerales);
        // The error's body is quoted as it came inside the warning, which is why the case for 500
        // expects {"error":"caido"} in its text. Cases that fail earlier do not use this answer.
        Transcripcion(c.Estado,
                      c.Estado == 200 ? QJsonValue(Texto("hola")) : QJsonValue(QJsonObject{{"error", "caido"}}));
        TEdit edit(&formulario, nullptr);
        ActivarDesactivarDictado(&edit);
        // A start that failed leaves nothing to stop.
        if (GrabandoDictado())
            ActivarDesactivarDictado(&edit);
        EXPECT_FALSE(GrabandoDictado());
        EXPECT_EQ(edit.Text(), QString());
        EXPECT_NE(edit.Color(), ColorMarcaDictado);
        EXPECT_FALSE(MarcaDictado().DictadoControlObjetivo);
        // The full list is compared, so a second message fails the case just as a wrong one does.
        EXPECT_EQ(mensajes.Lineas(), QStringList{"A:" + c.Aviso});
        // An empty list does not end with this step, so the check also requires that an input was
        // made and closed in every case, including the failed open and the missing key.
        EXPECT_TRUE(guion.Pasos.endsWith(QStringLiteral("Cerrar"))) << guion.Pasos.join(u',').toStdString();
        // Empty when opening or configuring failed, as no path had been handed over by then.
        if (!guion.Archivo.isEmpty()) {
            EXPECT_EQ(QFileInfo::exists(guion.Archivo), c.QuedaArchivo);
            // Clears away the recordings that a failure keeps on purpose.
            QFile::remove(guion.Archivo);
        }
    }
}

TEST_F(Dictado, F7OnAControlThatTakesNoTextDoesNothing)
{
    RegistrarAsistente();
    TForm form(nullptr);
    auto *boton = new TButton(&form, &form);
    auto *edit = new TEdit(&form, &form);
    // F7 reaches dictation through the forms' standard keys, on the form's active control.
    const auto f7 = [&form](TControl *Activo, TShiftState Shift = {}) {
        form.SetActiveControl(Activo);
        Word tecla = vk::VK_F7;
        FormKeyDownStandard(&form, tecla, Shift);
    };
    // The empty step list shows that the sound input was not even opened for a button, rather than
    // opened and closed again.
    f7(boton);
    EXPECT_FALSE(GrabandoDictado());
    EXPECT_TRUE(guion.Pasos.isEmpty());
    EXPECT_NE(boton->Color(), ColorMarcaDictado);
    // With Ctrl held the key is not the dictation key, even on a control that takes text.
    f7(edit, TShiftState(ssCtrl));
    EXPECT_FALSE(GrabandoDictado());
    // F7 on an edit starts, and a second F7 anywhere stops and writes into that edit.
    f7(edit);
    EXPECT_TRUE(GrabandoDictado());
    EXPECT_EQ(edit->Color(), ColorMarcaDictado);
    // The active control is now the button, yet the text must land in the edit: the target is
    // remembered from the start and not looked up again at the stop.
    f7(boton);
    EXPECT_FALSE(GrabandoDictado());
    // No answer was scripted, so this is the loopback service's own text.
    EXPECT_EQ(edit->Text(), QStringLiteral("hola"));
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

TEST_F(Dictado, WithoutAMicrophoneTheStartSaysWhyAndLeavesTheControlAsItWas)
{
    // Puts the real sound input back for this test alone. TearDown assigns the same factory again,
    // which changes nothing.
    FabricaEntradaDictado() = microfono;
    TEdit edit(&formulario, nullptr);
    // Taken before the start so the final check can ask for exactly this colour, which is stricter
    // than asking for any colour but the highlight.
    const QColor color = edit.Color();
    ActivarDesactivarDictado(&edit);
    // With a microphone present the start succeeds, so the recording is stopped before skipping;
    // otherwise it would stay open for the tests that follow.
    if (GrabandoDictado()) {
        ActivarDesactivarDictado(&edit);
        GTEST_SKIP() << "this machine has a microphone";
    }
    EXPECT_EQ(mensajes.Lineas(), QStringList{"A:" + Aviso +
                                             "No se pudo iniciar el microfono: No hay ningún dispositivo de entrada "
                                             "de audio."});
    EXPECT_EQ(edit.Color(), color);
    EXPECT_FALSE(MarcaDictado().DictadoControlObjetivo);
}

// The start-up registration reaches this library from the tools below it.
TEST_F(Dictado, TheStartUpFillsTheHooksOfTheToolsBelow)
{
    RegistrarAsistente();
    // The warm-up names the context files installed in the working folder.
    TempFolder programa;
    programa.Write(QStringLiteral("Database.txt"), "PEDIDO/C/1/NumeroPedido");
    // The working folder is a global setting, so it is saved here and put back right after the
    // warm-up, before any assertion can leave the test early.
    const QString directorio = ParametrosAplicacion.DirectorioTrabajo;
    ParametrosAplicacion.DirectorioTrabajo = programa.Path() + u'/';
    // Given only the bare file name, the hook has to find the file in the working folder just set.
    GanchosArranque().WarmUpCoreVectorStore(Clave, QStringLiteral("gpt-prueba"), {QStringLiteral("Database.txt")});
    ParametrosAplicacion.DirectorioTrabajo = directorio;
    const QList<QJsonObject> subidas = servidor.PeticionesA(QStringLiteral("POST /v1/files"));
    ASSERT_EQ(subidas.size(), 1);
    // The upload form has two parts, the purpose first and the file second, hence index 1.
    EXPECT_EQ(subidas[0].value("partes").toArray()[1].toObject().value("archivo").toString(), "Database.txt");
    // The reset of the global parameters deletes, with the configured key, what was recorded.
    ASSERT_TRUE(LimpiarContextoIA);
    // The account's listing mixes a file of somebody else, "ajeno", with "file-1", which the
    // warm-up uploaded. Only the second may be deleted. has_more is false, so one page is enough.
    servidor.Guion({{QStringLiteral("GET /v1/files"),
                     QJsonArray{Respuesta(200, QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "ajeno"}},
                                                                               QJsonObject{{"id", "file-1"}}}},
                                                           {"has_more", false}})}}});
    LimpiarContextoIA();
    // The file goes before the store, and "ajeno" is in no request.
    EXPECT_EQ(Rutas(QStringLiteral("DELETE")),
              (QStringList{"DELETE /v1/files/file-1", "DELETE /v1/vector_stores/vs_1"}));
    EXPECT_FALSE(QFile::exists(TOpenAIClient::StoreCacheFileName()));
    EXPECT_TRUE(GanchosDocumentacion().AbrirGrabadoraAudio);
    EXPECT_TRUE(GanchosConsultasSQL().ConsultarIA);
    // The hooks are global variables, so these are emptied to keep them from being called by tests
    // that expect none.
    LimpiarContextoIA = nullptr;
    GanchosArranque().WarmUpCoreVectorStore = nullptr;
    GanchosDocumentacion().AbrirGrabadoraAudio = nullptr;
}

} // namespace
