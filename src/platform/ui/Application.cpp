#include "Application.h"

#include <unistd.h>

#include <platform/base/Exception.h>

#include <QKeyEvent>
#include <QMessageLogger>

namespace qvn {

namespace {

// A character a handler changed goes on as its own key where widgets act on the
// key rather than the text: Enter made Tab steps to the next cell of a grid.
int KeyOfCharacter(QChar ch, int key)
{
    switch (ch.unicode()) {
    case u'\t':
        return Qt::Key_Tab;
    case u'\r':
        return Qt::Key_Return;
    case 0x1b:
        return Qt::Key_Escape;
    case u'\b':
        return Qt::Key_Backspace;
    default:
        return key;
    }
}

// Key preview: the form of the focused control sees each key first. Qt hands a
// key event that a widget ignores on to its parents, and application filters
// see each of those deliveries; only the first (to the focus widget) counts.
class KeyHook : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (Application().OnMessage() && Application().OnMessage()(watched, event))
            return true;
        if (event->type() == QEvent::ToolTip && !Application().ShowHint())
            return true;
        if (event->type() == QEvent::Enter && watched->isWidgetType())
            if (TControl *control = ControlOf(static_cast<QWidget *>(watched)))
                Application().SetHint(control->Hint());
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || resending_ || !watched->isWidgetType())
            return false;
        auto *target = static_cast<QWidget *>(watched);
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (IsPropagation(target, keyEvent))
            return false;
        last_ = {keyEvent, type, keyEvent->timestamp(), target};
        TForm *form = ParentForm(target);
        // A window of its own over the form takes its keys itself: an open
        // drop-down (Escape closes it, not the form), a file dialog (Enter in
        // its name box accepts it instead of stepping like Tab).
        if (!form || target->window() != form->window())
            return false;
        Word key = VirtualKeyOf(*keyEvent);
        const TShiftState shift = ShiftStateOf(*keyEvent);
        if (type == QEvent::KeyRelease)
            return key != 0 && form->PreviewKeyUp(key, shift);
        const bool swallowed = key != 0 && form->PreviewKeyDown(target, key, shift);
        const QString text = keyEvent->text();
        if (text.size() != 1)
            return swallowed;
        QChar ch = text.front();
        const bool pressSwallowed = form->PreviewKeyPress(ch);
        if (swallowed || pressSwallowed)
            return true;
        if (ch == text.front())
            return false;
        QKeyEvent changed(QEvent::KeyPress, KeyOfCharacter(ch, keyEvent->key()), keyEvent->modifiers(), QString(ch));
        resending_ = true;
        QCoreApplication::sendEvent(target, &changed);
        resending_ = false;
        return true;
    }

private:
    // The same event handed on to an ancestor of the widget that ignored it.
    bool IsPropagation(QWidget *target, const QKeyEvent *event) const
    {
        return event == last_.event && event->type() == last_.type && event->timestamp() == last_.timestamp &&
               last_.target && target != last_.target && target->isAncestorOf(last_.target);
    }
    struct Delivery
    {
        const QKeyEvent *event = nullptr;
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPointer<QWidget> target;
    };
    Delivery last_;
    bool resending_ = false;
};

} // namespace

TApplication &TApplication::Instance()
{
    static TApplication application;
    return application;
}

void TApplication::SetHint(const QString &Value)
{
    if (hint_ == Value)
        return;
    hint_ = Value;
    if (OnHint())
        OnHint()(nullptr);
}

QString GetLongHint(const QString &Hint)
{
    const qsizetype barra = Hint.indexOf(QLatin1Char('|'));
    return barra < 0 ? Hint : Hint.mid(barra + 1);
}

QString TApplication::Title() const
{
    return QGuiApplication::applicationDisplayName();
}

void TApplication::SetTitle(const QString &Value)
{
    QGuiApplication::setApplicationDisplayName(Value);
}

void TApplication::Terminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    for (const auto &hook : terminateHooks_)
        hook();
    // The run ends whatever its windows say: quit() asks each window to close, and a
    // form keeping a row open (or one that hides instead) would leave the run going
    // without a window, as a restart's old run did.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

QString TApplication::ExceptionMessage(std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

void TApplication::HandleException(TComponent *Sender, std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const EAbort &) {
        return;
    } catch (...) {
    }
    const QString message = ExceptionMessage(Error);
    if (!OnException()) {
        qCritical().noquote() << message;
        return;
    }
    try {
        OnException()(Sender, message);
    } catch (...) {
        // The handler itself failed: report both rather than lose the first.
        qCritical().noquote() << message << "/" << ExceptionMessage(std::current_exception());
    }
}

bool TApplication::Intentar(TComponent *Sender, const std::function<void()> &Accion)
{
    try {
        Accion();
        return true;
    } catch (...) {
        HandleException(Sender, std::current_exception());
        return false;
    }
}

void TApplication::InstallKeyHook()
{
    static KeyHook *hook = nullptr;
    if (!hook && qApp) {
        hook = new KeyHook();
        hook->setParent(qApp);
        qApp->installEventFilter(hook);
        // OnExit and OnEnter follow the focus from control to control of one
        // form (a message box or another window taking the focus is no exit);
        // the parts of one control (a grid and its cell editor) are one control.
        QObject::connect(qApp, &QApplication::focusChanged, hook, [](QWidget *Antes, QWidget *Ahora) {
            if (!Antes || !Ahora || ParentForm(Antes) != ParentForm(Ahora) || !ParentForm(Ahora))
                return;
            TControl *sale = ControlOf(Antes);
            TControl *entra = ControlOf(Ahora);
            if (sale == entra)
                return;
            auto guarded = [](TControl *control, const TNotifyEvent &evento) {
                Application().Intentar(control, [&] { evento(control); });
            };
            if (sale && sale->OnExit())
                guarded(sale, sale->OnExit());
            if (entra && entra->OnEnter())
                guarded(entra, entra->OnEnter());
        });
    }
}

TScreen &TScreen::Instance()
{
    static TScreen screen;
    return screen;
}

TForm *TScreen::FindForm(const QString &Name) const
{
    for (TForm *form : forms_)
        if (form->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return form;
    return nullptr;
}

void TScreen::RemoveForm(TForm *Form)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
    if (activeForm_ == Form)
        activeForm_ = nullptr;
}

void TScreen::SetActiveForm(TForm *Form)
{
    if (activeForm_ == Form)
        return;
    activeForm_ = Form;
    if (Application().OnActiveFormChange())
        Application().OnActiveFormChange()(Form);
}

void TScreen::SetCursor(int Value)
{
    if (cursor_ != crDefault)
        QGuiApplication::restoreOverrideCursor();
    cursor_ = Value;
    switch (Value) {
    case crDefault:
        return;
    case crHourGlass:
    case crSQLWait:
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        break;
    case crNoDrop:
        QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
        break;
    default:
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        break;
    }
}

namespace {

// Chromium, which shows the assistant's pages, needs contexts shared before
// the application exists; run as root (containers, CI) it starts only
// without its own sandbox.
int &PrepararNavegadorWeb(int &argc)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return argc;
}

} // namespace

TGuardedApplication::TGuardedApplication(int &argc, char **argv) : QApplication(PrepararNavegadorWeb(argc), argv)
{}

bool TGuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        TComponent *sender = nullptr;
        for (QObject *o = receiver; o && !sender; o = o->parent())
            sender = dynamic_cast<TComponent *>(o);
        Application().HandleException(sender, std::current_exception());
        return true;
    }
}

} // namespace qvn
