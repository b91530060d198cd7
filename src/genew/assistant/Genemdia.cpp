/*
 * Builds a small modal form around a media player that either records a voice note or plays a
 * given file, and hands the caller a file name. AbrirGrabadoraAudio sets Opciones between creation
 * and ShowModal, so the options are first read in FormShow, which picks the mode. When recording,
 * MyPlayerClick passes the record and stop buttons on to the recorder service. pbGrabarClick then
 * fills Resultado, which reaches the caller only if the form closes with mrOk.
 */
#include "Genemdia.h"

#include <genew/audio/GrabadorAudio.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/TempFolders.h>

#include <QToolButton>
#include <memory>

namespace qvn {

namespace {

const QString FiltroAudio = QStringLiteral("Archivos de Audio (*.WAV)|*.WAV");

// The path after the first "FileName:", up to the next comma.
QString ArchivoAReproducir(const QString &Opciones)
{
    // The 9 is the length of "FileName:". In "PlayOnly,FileName:/tmp/a.wav,X" the mark is found at
    // 9, the text from 18 on is "/tmp/a.wav,X" and its first section is "/tmp/a.wav". Without the
    // mark the result is empty.
    const qsizetype inicio = Opciones.indexOf(QLatin1String("FileName:"));
    return inicio < 0 ? QString() : Opciones.mid(inicio + 9).section(u',', 0, 0);
}

} // namespace

const TMetaClass &TfGENEMDIA::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEMDIA"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENEMDIA::FormCreate)
                                       .Method(QStringLiteral("FormShow"), &TfGENEMDIA::FormShow)
                                       .Method(QStringLiteral("pbGrabarClick"), &TfGENEMDIA::pbGrabarClick);
    return meta;
}

TfGENEMDIA::TfGENEMDIA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEMDIA"))
{
    SetCaption(QStringLiteral("Grabadora de Audio"));
    SetClientSize(324, 200);
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetPosition(TPosition::poMainFormCenter);
    SetKeyPreview(true);
    MainPanel = Add<TPanel>(this, QStringLiteral("MainPanel"), TAlign::alClient);
    PanelBotones = Add<TPanel>(MainPanel, QStringLiteral("PanelBotones"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(41);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbGrabar = Add<TButton>(PanelBotones, QStringLiteral("pbGrabar"), {80, 8, 75, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Guardar"));
        b.SetOnClick([this](TComponent *Sender) { pbGrabarClick(Sender); });
    });
    pbSalir = Add<TButton>(PanelBotones, QStringLiteral("pbSalir"), {169, 8, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        // Closing with mrCancel makes AbrirGrabadoraAudio return an empty text, even if something
        // was recorded.
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    MyPlayer = Add<TMediaPlayer>(MainPanel, QStringLiteral("MyPlayer"), TAlign::alTop, [this](TMediaPlayer &m) {
        m.SetHeight(30);
        m.SetOnClick([this](TComponent *Sender, TMPBtnType Button, bool &DoDefault) {
            MyPlayerClick(Sender, Button, DoDefault);
        });
    });
    lbStatus = Add<TLabel>(MainPanel, QStringLiteral("lbStatus"), TAlign::alClient, [](TLabel &l) {
        l.SetAlignment(Qt::AlignCenter);
        l.SetWordWrap(true);
        QFont fuente = l.font();
        fuente.setBold(true);
        l.setFont(fuente);
        l.setStyleSheet(QStringLiteral("color: navy;"));
    });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnKeyDown([this](TComponent *S, Word &Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
}

void TfGENEMDIA::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
}

void TfGENEMDIA::FormShow(TComponent *)
{
    ServiciosFormularios().ConfigurarAspecto(*this);
    ServiciosFormularios().SetInternacionalizacion(*this);
    const bool soloReproducir = Opciones.contains(QLatin1String("PlayOnly"));
    if (soloReproducir) {
        SetCaption(QStringLiteral("Reproductor de Audio"));
        lbStatus->SetCaption(QStringLiteral("Pulse el botón de reproducir"));
        // With this button disabled a playback form leaves Resultado empty.
        pbGrabar->SetEnabled(false);
        MyPlayer->SetFileName(ArchivoAReproducir(Opciones));
        // A file that cannot be opened only raises a warning; the form still appears and can be
        // closed.
        try {
            MyPlayer->Open();
        } catch (const Exception &error) {
            MensajeAviso(error.Message());
        }
    } else {
        SetCaption(QStringLiteral("Grabadora de Audio"));
        lbStatus->SetCaption(QStringLiteral("Pulse el botón para iniciar la grabación"));
    }
    // Comes after Open, so in playback the service receives a player that already has its file.
    SetAudioRecorder(MyPlayer, Opciones);
    // Leaves 20 pixels free on each side: a panel 324 wide gives a player 284 wide.
    MyPlayer->setGeometry(20, MyPlayer->y(), MainPanel->width() - 40, MyPlayer->height());
    pbSalir->SetFocus();
}

void TfGENEMDIA::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

QString TfGENEMDIA::ArchivoGrabacion()
{
    // The name is fixed per user, so a second recording in the same run goes to the same path as
    // the first.
    return RunTempFolder() + QStringLiteral("/Audio_") + SesionAplicacion.CodigoUsuario + QStringLiteral(".wav");
}

void TfGENEMDIA::MyPlayerClick(TComponent *, TMPBtnType Button, bool &DoDefault)
{
    // Only the record button changes DoDefault; the other cases leave it as the player passed it
    // in.
    switch (Button) {
    case btRecord:
        // The recorder service starts the recording itself, or says why it could not.
        DoDefault = false;
        if (StartAudioRecorder(MyPlayer))
            lbStatus->SetCaption(QStringLiteral("Grabando..."));
        break;
    case btStop:
        // The recording is written when it is stopped, not by "&Guardar"; if the service returns
        // false the label keeps its previous text.
        if (EndAudioRecorder(MyPlayer, ArchivoGrabacion()))
            lbStatus->SetCaption(QStringLiteral("La grabación está disponible"));
        break;
    case btPause:
        lbStatus->SetCaption(QStringLiteral("En pausa"));
        break;
    case btPlay:
        lbStatus->SetCaption(QStringLiteral("Reproduciendo..."));
        break;
    default:
        break;
    }
}

void TfGENEMDIA::pbGrabarClick(TComponent *)
{
    // A cancelled save dialog gives an empty Resultado, and the form still closes with mrOk.
    Resultado = Opciones.contains(QLatin1String("SaveDialogON")) ? GuardarGrabacionComo() : MyPlayer->FileName();
    SetModalResult(mrOk);
}

QString TfGENEMDIA::GuardarGrabacionComo()
{
    // The dialog belongs to the shared data module, so its name and filter are set again before
    // each use.
    TFileDialog &dialogo = ModuloDatos->SaveDialog1;
    dialogo.FileName = MyPlayer->FileName();
    dialogo.Filter = FiltroAudio;
    if (!dialogo.Execute())
        return {};
    QString resultado;
    try {
        MyPlayer->Save(dialogo.FileName);
        resultado = dialogo.FileName;
    } catch (const Exception &error) {
        // The failure travels as text: the "Error:" prefix picks the message below and lets the
        // caller tell an error from a path.
        resultado = QStringLiteral("Error: ") + error.Message();
    }
    if (resultado.startsWith(QLatin1String("Error:")))
        MensajeAviso(QStringLiteral("Se ha producido un error al guardar el archivo. ") + resultado);
    else
        MensajeInformacion(QStringLiteral("El archivo ha sido guardado correctamente"));
    return resultado;
}

QString AbrirGrabadoraAudio(const QString &Opciones)
{
    // Created, shown and freed per call.
    std::unique_ptr<TfGENEMDIA> form(TForm::Create<TfGENEMDIA>(nullptr));
    form->Opciones = ValorParametro(QStringLiteral("Opciones"), Opciones);
    return form->ShowModal() == mrOk ? form->Resultado : QString();
}

} // namespace qvn
