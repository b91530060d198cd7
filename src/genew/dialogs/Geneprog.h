// The small always-on-top window showing the progress text of a long process
// near the bottom of the main window; Esc asks whether to cancel the running
// listing and sets ListadoCancelado. The message service creates, updates and
// frees it; it sizes itself to its text in EditProgresoChange. While a listing
// or the SQL tool runs its statement, Esc stops it (TSentenciaCancelable).
#pragma once

#include <platform/sql/Interrupt.h>
#include <platform/ui/TForm.h>

namespace qvn {

// Cancels the running print job or listing; polled by their loops.
extern bool ListadoCancelado;

// While it lives, Esc stops the statement this thread is running: the statement takes the window's
// events now and then (Interrupt.h), holding back input and timers, which could start another
// statement or close the form that waits, but for Esc, which sets ListadoCancelado; the statement
// then fails as cancelled, undoing what it wrote, and a listing stops with it. The outermost one
// starts with ListadoCancelado cleared.
class TSentenciaCancelable
{
public:
    TSentenciaCancelable();
    ~TSentenciaCancelable();
    TSentenciaCancelable(const TSentenciaCancelable &) = delete;
    TSentenciaCancelable &operator=(const TSentenciaCancelable &) = delete;

private:
    sql::StopWatch anterior_;
};

class TfGENEPROG : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEPROG(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormShow(TComponent *Sender);
    void FormActivate(TComponent *Sender);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void TimerTimer(TComponent *Sender);
    // Sizes and places the window after its text changed.
    void EditProgresoChange();

    TPanel *Panel1;
    TPanel *PanelProgreso;
    TLabel *EditProgreso;
    TStatusBar *StatusBar1;
    TTimer *Timer;
};

extern TfGENEPROG *fGENEPROG;

} // namespace qvn
