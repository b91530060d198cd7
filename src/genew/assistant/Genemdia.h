// The audio recorder ("Grabadora de Audio"): records a voice note with the
// media player and returns the file, or plays one back ("Reproductor de
// Audio"). The electronic documentation opens it through AbrirGrabadoraAudio.
#pragma once

#include <platform/media/MediaPlayer.h>
#include <platform/ui/TForm.h>

namespace qvn {

// Options: a Name=Value text whose "Opciones" line holds a comma-separated
// list: "PlayOnly" (the player), "FileName:" + a path up to the next comma
// (the file to play), "SaveDialogON" (ask where to save). The recording's
// file, an "Error: " text or "" (closed without "&Guardar").
QString AbrirGrabadoraAudio(const QString &Opciones);

class TfGENEMDIA : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEMDIA(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormShow(TComponent *Sender);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void MyPlayerClick(TComponent *Sender, TMPBtnType Button, bool &DoDefault);
    void pbGrabarClick(TComponent *Sender);
    // Where a recording is saved: "Audio_<user>.wav" in the run's private folder.
    static QString ArchivoGrabacion();

    QString Opciones;
    QString Resultado;

    TPanel *MainPanel;
    TMediaPlayer *MyPlayer;
    TLabel *lbStatus;
    TPanel *PanelBotones;
    TButton *pbGrabar;
    TButton *pbSalir;

private:
    QString GuardarGrabacionComo();
};

} // namespace qvn
