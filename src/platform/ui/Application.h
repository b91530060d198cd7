// The application object and the screen: the program's title and main form,
// termination after the current event, the application-wide key and message
// hook, the active-form change hook, the screen cursor with its hourglass
// guard, and the one global exception handler. Exceptions escaping any event
// handler reach TApplication::HandleException through TGuardedApplication
// (the QApplication the program and the form tests run), never ending the
// program; the shell installs its handler in OnException.
#pragma once

#include "TForm.h"

#include <QApplication>
#include <exception>
#include <functional>

namespace qvn {

// The platform's cursor numbers, as the system's code sets them.
enum TCursor : int
{
    crDefault = 0,
    crArrow = -2,
    crHourGlass = -11,
    crNoDrop = -13,
    crSQLWait = -17
};

using TExceptionEvent = std::function<void(TComponent *Sender, const QString &Message)>;
using TMessageEvent = std::function<bool(QObject *Receiver, QEvent *Event)>;

class TApplication
{
public:
    static TApplication &Instance();

    QString Title() const;
    void SetTitle(const QString &Value);
    TForm *MainForm() const { return mainForm_; }
    void SetMainForm(TForm *Value) { mainForm_ = Value; }

    // Ends the run after the current event: every event loop ends and every
    // modal form returns, while the caller's code goes on to its end. The
    // terminate hooks (the database engine's rollback and write refusal) run
    // at once.
    void Terminate();
    bool Terminated() const { return terminated_; }
    void AddTerminateHook(std::function<void()> Hook) { terminateHooks_.push_back(std::move(Hook)); }
    // Lets a test go on after it observed a termination.
    void ResetTerminated() { terminated_ = false; }
    void ProcessMessages();

    // Hands an exception caught around an event to OnException (EAbort is
    // silent); without a handler the message goes to the error log.
    void HandleException(TComponent *Sender, std::exception_ptr Error);
    // Runs Accion; an exception it throws goes to HandleException as one
    // escaping an event would, and the answer is false.
    bool Intentar(TComponent *Sender, const std::function<void()> &Accion);
    static QString ExceptionMessage(std::exception_ptr Error);

    QVN_EVENT(TExceptionEvent, OnException)
    // Sees every event of the application first; true swallows it.
    QVN_EVENT(TMessageEvent, OnMessage)
    QVN_EVENT(TNotifyEvent, OnActiveFormChange)
    // A form asked to be freed once the current event is handled (Release).
    QVN_EVENT(TNotifyEvent, OnFormRelease)

    // The hint of the control under the mouse; a change fires OnHint.
    QString Hint() const { return hint_; }
    void SetHint(const QString &Value);
    QVN_EVENT(TNotifyEvent, OnHint)

    // Whether controls show their Hint as a tooltip.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool Value) { showHint_ = Value; }

    // The key hook behind key preview; installed when the first form is created.
    void InstallKeyHook();

private:
    TApplication() = default;
    QPointer<TForm> mainForm_;
    QString hint_;
    bool terminated_ = false;
    bool showHint_ = true;
    std::vector<std::function<void()>> terminateHooks_;
};

inline TApplication &Application()
{
    return TApplication::Instance();
}

// The long part of a hint "short|long" (the whole hint when it has no "|").
QString GetLongHint(const QString &Hint);

class TScreen
{
public:
    static TScreen &Instance();
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TForm *Forms(int Index) const { return forms_.at(Index); }
    TForm *FindForm(const QString &Name) const;
    TForm *ActiveForm() const { return activeForm_; }
    int Cursor() const { return cursor_; }
    void SetCursor(int Value);

private:
    friend class TForm;
    TScreen() = default;
    void AddForm(TForm *Form) { forms_.push_back(Form); }
    void RemoveForm(TForm *Form);
    void SetActiveForm(TForm *Form);

    std::vector<TForm *> forms_;
    TForm *activeForm_ = nullptr;
    int cursor_ = crDefault;
};

inline TScreen &Screen()
{
    return TScreen::Instance();
}

// Shows the hourglass while a long operation runs, restoring the previous cursor.
class TCursorGuard
{
public:
    explicit TCursorGuard(int Cursor = crHourGlass) : previous_(Screen().Cursor()) { Screen().SetCursor(Cursor); }
    ~TCursorGuard() { Screen().SetCursor(previous_); }
    TCursorGuard(const TCursorGuard &) = delete;
    TCursorGuard &operator=(const TCursorGuard &) = delete;

private:
    int previous_;
};

// The QApplication of the program: every event is delivered inside a guard
// that hands an escaping exception to TApplication::HandleException.
class TGuardedApplication : public QApplication
{
public:
    TGuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace qvn
