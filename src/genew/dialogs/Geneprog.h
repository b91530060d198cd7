// The small always-on-top window showing the progress text of a long process
// near the bottom of the main window; Esc asks whether to cancel the running
// listing and sets ListadoCancelado. The message service creates, updates and
// frees it; it sizes itself to its text in EditProgresoChange.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

// Cancels the running print job or listing; polled by their loops.
extern bool ListadoCancelado;

class TfGENEPROG : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEPROG(qvn::TComponent *AOwner);

    void FormCreate(qvn::TComponent *Sender);
    void FormShow(qvn::TComponent *Sender);
    void FormActivate(qvn::TComponent *Sender);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void TimerTimer(qvn::TComponent *Sender);
    // Sizes and places the window after its text changed.
    void EditProgresoChange();

    qvn::TPanel *Panel1;
    qvn::TPanel *PanelProgreso;
    qvn::TLabel *EditProgreso;
    qvn::TStatusBar *StatusBar1;
    qvn::TTimer *Timer;
};

extern TfGENEPROG *fGENEPROG;

} // namespace qvn
