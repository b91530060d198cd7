#include "TForm.h"

#include "Application.h"
#include "ModalScript.h"

#include <platform/base/Exception.h>
#include <platform/rtl/ScopeGuard.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <optional>
#include <utility>

namespace qvn {

const TMetaClass &TForm::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TForm"), &TControl::StaticMetaClass())
            .Property(QStringLiteral("Caption"), &TForm::Caption, &TForm::SetCaption)
            .Property(QStringLiteral("KeyPreview"), &TForm::KeyPreview, &TForm::SetKeyPreview)
            .Property(QStringLiteral("ModalResult"), &TForm::ModalResult, &TForm::SetModalResult);
    return meta;
}

namespace {

QString UniqueFormName(const QString &designName)
{
    if (designName.isEmpty() || !Screen().FindForm(designName))
        return designName;
    for (int n = 1;; ++n) {
        const QString candidate = designName + u'_' + QString::number(n);
        if (!Screen().FindForm(candidate))
            return candidate;
    }
}

} // namespace

TForm::TForm(TComponent *AOwner, const QString &DesignName) : TWidgetControl(AOwner, nullptr)
{
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetName(UniqueFormName(DesignName));
    Screen().AddForm(this);
    Application().InstallKeyHook();
    setMouseTracking(true);
}

void TForm::SetAutoSize(bool Value)
{
    autoSize_ = Value;
    FitControls();
}

void TForm::FitControls()
{
    if (!autoSize_)
        return;
    const QRect controles = childrenRect();
    resize(std::max(width(), controles.right() + 1), std::max(height(), controles.bottom() + 1));
}

void TForm::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (OnMouseMove()) {
        const QPoint p = event->position().toPoint();
        OnMouseMove()(this, ShiftStateOf(*event), p.x(), p.y());
    }
}

TForm::~TForm()
{
    // The MDI area and its child windows go while this form is still whole:
    // closing them activates other windows, whose signal reaches this form's
    // handlers, and the child forms' destructors look at their frames.
    if (mdiArea_) {
        QObject::disconnect(mdiArea_, nullptr, nullptr, nullptr);
        delete std::exchange(mdiArea_, nullptr);
    }
    // The derived form is already gone, but its controls' Qt parts still
    // signal as they go (a grid's header resizes when its model leaves):
    // nothing they emit may reach this form's handlers any more. Likewise a
    // page control losing its pages announces a new current page.
    for (QObject *parte : findChildren<QObject *>())
        QObject::disconnect(parte, nullptr, this, nullptr);
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *paginas = dynamic_cast<TPageControl *>(Components(i)))
            paginas->SetOnChange(nullptr);
    DestroyComponents();
    Screen().RemoveForm(this);
    if (QMdiSubWindow *sub = MdiSubWindow()) {
        setParent(nullptr);
        sub->deleteLater();
    }
}

void TForm::DoCreate()
{
    // The designed components are all there: each finishes its own set-up
    // (in creation order), then the form, before OnCreate sees them.
    // Components that a Loaded creates (a grid's own popup menu) were not designed.
    const int designed = ComponentCount();
    for (int i = 0; i < designed; ++i)
        Components(i)->Loaded();
    Loaded();
    Fire(OnCreate());
}

void TForm::Free()
{
    if (!destroyFired_) {
        destroyFired_ = true;
        Fire(OnDestroy());
    }
    delete this;
}

void TForm::Release()
{
    if (const TNotifyEvent &liberacion = Application().OnFormRelease())
        liberacion(this);
    QMetaObject::invokeMethod(
        this, [this] { Free(); }, Qt::QueuedConnection);
}

void TForm::Fire(const TNotifyEvent &event)
{
    if (event)
        event(this);
}

TControl *TForm::ActiveControl() const
{
    if (QWidget *focus = focusWidget(); focus && focus->isVisible())
        if (TControl *control = ControlOf(focus); control && control != this)
            return control;
    return activeControl_;
}

void TForm::SetActiveControl(TControl *Value)
{
    activeControl_ = Value;
    if (Value && isVisible() && Value->CanFocus())
        Value->SetFocus();
}

void TForm::SetFormStyle(TFormStyle Value)
{
    formStyle_ = Value;
    setWindowFlag(Qt::WindowStaysOnTopHint, Value == TFormStyle::fsStayOnTop);
    if (Value == TFormStyle::fsMDIForm && !mdiArea_) {
        mdiArea_ = new QMdiArea(this);
        mdiArea_->setObjectName(QStringLiteral("ClientArea"));
        SetWidgetAlign(mdiArea_, TAlign::alClient);
        QObject::connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *activated) {
            for (int i = 0; i < MDIChildCount(); ++i) {
                TForm *child = MDIChildren(i);
                if (child->MdiSubWindow() != activated)
                    child->DoDeactivate();
            }
            TForm *activo = activated ? dynamic_cast<TForm *>(activated->widget()) : nullptr;
            FusionarMenu(activo);
            if (activo && !activo->placing_)
                activo->DoActivate();
        });
    }
}

TMainMenu *TForm::Menu() const
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *menu = dynamic_cast<TMainMenu *>(Components(i)))
            return menu;
    return nullptr;
}

void TForm::FusionarMenu(TForm *Activo)
{
    TMainMenu *barra = Menu();
    if (!barra)
        return;
    TMainMenu *hijo = Activo ? Activo->Menu() : nullptr;
    if (hijo)
        hijo->SetVisible(false);
    barra->Merge(hijo);
}

QMdiSubWindow *TForm::MdiSubWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

std::vector<TForm *> TForm::MDIChildList() const
{
    std::vector<TForm *> children;
    if (!mdiArea_)
        return children;
    // A frame whose form is being freed stays in the area until the next event.
    for (QMdiSubWindow *sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (auto *child = dynamic_cast<TForm *>(sub->widget()))
            children.push_back(child);
    return children;
}

int TForm::MDIChildCount() const
{
    return static_cast<int>(MDIChildList().size());
}

TForm *TForm::MDIChildren(int Index) const
{
    return MDIChildList().at(Index);
}

TForm *TForm::ActiveMDIChild() const
{
    if (!mdiArea_)
        return nullptr;
    QMdiSubWindow *sub = mdiArea_->activeSubWindow();
    return sub ? dynamic_cast<TForm *>(sub->widget()) : nullptr;
}

TWindowState TForm::WindowState() const
{
    const QWidget *frame = MdiSubWindow() ? static_cast<const QWidget *>(MdiSubWindow()) : this;
    if (frame->isMinimized())
        return TWindowState::wsMinimized;
    return frame->isMaximized() ? TWindowState::wsMaximized : TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState Value)
{
    QWidget *frame = MdiSubWindow() ? static_cast<QWidget *>(MdiSubWindow()) : this;
    switch (Value) {
    case TWindowState::wsNormal:
        frame->showNormal();
        break;
    case TWindowState::wsMinimized:
        frame->showMinimized();
        break;
    case TWindowState::wsMaximized:
        frame->showMaximized();
        break;
    }
}

void TForm::PlaceOnShow()
{
    if (position_ == TPosition::poDesigned)
        return;
    QRect area;
    TForm *main = Application().MainForm();
    if (position_ == TPosition::poMainFormCenter && main && main != this)
        area = main->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

namespace {

// A child window opens wholly inside the main window's client area: one
// designed larger than the area takes the area's size, its form let shrink
// below a size it was held at, so that its aligned parts (a document's grid)
// give up the difference while its bars stay in view; it opens where the
// area would place it, or at a saved place, moved back in as far as it
// overhangs (never past the area's top left corner).
void DentroDelArea(QMdiSubWindow &Sub)
{
    const QSize area = Sub.mdiArea()->viewport()->size();
    const QSize cabe = Sub.size().boundedTo(area);
    if (!cabe.isEmpty() && cabe != Sub.size()) {
        if (QWidget *form = Sub.widget())
            form->setMinimumSize(form->minimumSize().boundedTo(cabe - (Sub.size() - form->size())));
        Sub.resize(cabe);
    }
    QRect marco = Sub.geometry();
    marco.moveLeft(std::max(0, std::min(marco.left(), area.width() - marco.width())));
    marco.moveTop(std::max(0, std::min(marco.top(), area.height() - marco.height())));
    if (marco.topLeft() != Sub.pos())
        Sub.move(marco.topLeft());
}

} // namespace

void TForm::Show()
{
    // A form lays its controls out itself and has no size hint, which a new
    // sub-window would take: it takes the form's designed size instead.
    std::optional<QSize> disenado;
    // The area activates the window it adds or shows: a new child's activation waits until it is shown at its
    // size, as a form's activation follows its showing.
    const auto colocado = OnScopeExit([this] { placing_ = false; });
    if (formStyle_ == TFormStyle::fsMDIChild && !MdiSubWindow()) {
        TForm *main = Application().MainForm();
        if (!main || !main->MdiArea())
            throw EComponentError(QStringLiteral("Cannot create form. No MDI forms are currently active"));
        disenado = size();
        // The main window's bar shows this form's menu merged with its own: the form's bar is never shown.
        if (TMainMenu *propio = Menu(); propio && main->Menu())
            propio->SetVisible(false);
        placing_ = true;
        QMdiSubWindow *sub = main->MdiArea()->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        // The form fills its background itself, in the colour the window's
        // own filled in under it: a control repainted on the form then stops
        // at the form instead of repainting the window's title and frame too.
        setAutoFillBackground(true);
        sub->setWindowTitle(Caption());
    }
    if (QMdiSubWindow *sub = MdiSubWindow()) {
        show();
        sub->show();
        if (disenado)
            sub->resize(*disenado + sub->size() - size());
        DentroDelArea(*sub);
        sub->raise();
        Application().MainForm()->MdiArea()->setActiveSubWindow(sub);
        if (!active_)
            DoActivate();
        return;
    }
    if (isHidden())
        PlaceOnShow();
    show();
    activateWindow();
    if (activeControl_ && activeControl_->CanFocus())
        activeControl_->SetFocus();
    if (!active_)
        DoActivate();
}

void TForm::Hide()
{
    if (QMdiSubWindow *sub = MdiSubWindow())
        sub->hide();
    hide();
    DoDeactivate();
}

void TForm::BringToFront()
{
    if (QMdiSubWindow *sub = MdiSubWindow()) {
        sub->showNormal();
        sub->mdiArea()->setActiveSubWindow(sub);
        return;
    }
    raise();
    activateWindow();
}

void TForm::SelectNext(bool GoForward)
{
    focusNextPrevChild(GoForward);
}

void TForm::DoActivate()
{
    if (active_)
        return;
    active_ = true;
    if (formStyle_ != TFormStyle::fsMDIForm)
        Screen().SetActiveForm(this);
    Fire(OnActivate());
}

void TForm::DoDeactivate()
{
    if (!active_)
        return;
    active_ = false;
    Fire(OnDeactivate());
}

namespace {

// Where the keyboard was before a modal window: the focused widget and its
// parents, so that the nearest one still there takes it back (a cell's editor
// is gone once a message about its value has been answered; its grid is not).
class TFocoAnterior
{
public:
    TFocoAnterior()
    {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
            cadena_.append(w);
    }
    void Restaurar() const
    {
        for (const QPointer<QWidget> &w : cadena_)
            if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
                w->activateWindow();
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
    }

private:
    QList<QPointer<QWidget>> cadena_;
};

} // namespace

TModalResult TForm::ShowModal()
{
    if (modal_ || isVisible() || formStyle_ == TFormStyle::fsMDIChild)
        throw EComponentError(QStringLiteral("Cannot make a visible window modal"));
    const TFocoAnterior foco;
    const auto devolverFoco = OnScopeExit([&foco] { foco.Restaurar(); });
    modal_ = true;
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    try {
        Show();
        if (TModalScript *script = TModalScript::Current()) {
            script->Run(*this);
            // The script acts once: whatever it left open closes as with the close box.
            if (modalResult_ == mrNone || !CloseModal()) {
                modalResult_ = modalResult_ == mrNone ? mrCancel : modalResult_;
                Hide();
            }
        } else {
            for (;;) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                if (Application().Terminated() && modalResult_ == mrNone)
                    modalResult_ = mrCancel;
                if (modalResult_ != mrNone) {
                    if (CloseModal() || Application().Terminated())
                        break;
                    modalResult_ = mrNone;
                }
            }
        }
    } catch (...) {
        modal_ = false;
        setWindowModality(Qt::NonModal);
        if (isVisible())
            Hide();
        throw;
    }
    modal_ = false;
    setWindowModality(Qt::NonModal);
    if (isVisible())
        Hide();
    return modalResult_;
}

bool TForm::CloseQuery()
{
    // The frame window closes only if each of its children may: a row being
    // typed in one is asked about first.
    if (formStyle_ == TFormStyle::fsMDIForm)
        for (int i = 0; i < MDIChildCount(); ++i)
            if (!MDIChildren(i)->CloseQuery())
                return false;
    bool canClose = true;
    if (OnCloseQuery())
        OnCloseQuery()(this, canClose);
    return canClose;
}

bool TForm::CloseModal()
{
    if (!CloseQuery())
        return false;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose())
        OnClose()(this, action);
    if (action == TCloseAction::caNone)
        return false;
    Hide();
    return true;
}

void TForm::Close()
{
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = formStyle_ == TFormStyle::fsMDIChild ? TCloseAction::caMinimize : TCloseAction::caHide;
    if (OnClose())
        OnClose()(this, action);
    // The main form's closing ends the run, whatever its close action says.
    if (action != TCloseAction::caNone && Application().MainForm() == this) {
        Hide();
        Application().Terminate();
        return;
    }
    switch (action) {
    case TCloseAction::caNone:
        break;
    case TCloseAction::caHide:
        Hide();
        break;
    case TCloseAction::caMinimize:
        SetWindowState(TWindowState::wsMinimized);
        break;
    case TCloseAction::caFree:
        Hide();
        Release();
        break;
    }
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FitControls();
    if (!event->spontaneous())
        Fire(OnShow());
}

void TForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        Fire(OnHide());
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Fire(OnResize());
}

void TForm::closeEvent(QCloseEvent *event)
{
    // The close box: the form decides through Close, never Qt.
    event->ignore();
    Close();
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || MdiSubWindow())
        return;
    if (isActiveWindow())
        DoActivate();
    else
        DoDeactivate();
}

void TForm::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == activeControl_)
        activeControl_ = nullptr;
    if (Operation == TOperation::opRemove && AComponent == windowMenu_)
        windowMenu_ = nullptr;
}

TButton *TForm::FindButton(bool (TButton::*flag)() const) const
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *button = dynamic_cast<TButton *>(Components(i)))
            if ((button->*flag)() && button->isVisible() && button->isEnabled())
                return button;
    return nullptr;
}

bool TForm::PreviewKeyDown(QWidget *Target, Word &Key, TShiftState Shift)
{
    if (keyPreview_ && OnKeyDown())
        OnKeyDown()(this, Key, Shift);
    if (Key == 0)
        return true;
    TControl *control = ControlOf(Target);
    if (control && control != this && control->OnKeyDown()) {
        control->OnKeyDown()(control, Key, Shift);
        if (Key == 0)
            return true;
    }
    if (Key == vk::VK_RETURN && Shift == TShiftState()) {
        // A focused tool button (a record bar's "Aceptar") is pressed as a push button is.
        if (auto *rapido = dynamic_cast<TSpeedButton *>(control); rapido && rapido->isEnabled()) {
            rapido->Click();
            return true;
        }
        TButton *button = dynamic_cast<TButton *>(control);
        if (!button && !dynamic_cast<TMemo *>(control))
            button = FindButton(&TButton::Default);
        if (button) {
            button->Click();
            return true;
        }
    }
    if (Key == vk::VK_ESCAPE && Shift == TShiftState())
        if (TButton *button = FindButton(&TButton::Cancel)) {
            button->Click();
            return true;
        }
    return false;
}

bool TForm::PreviewKeyPress(QChar &Key)
{
    if (keyPreview_ && OnKeyPress())
        OnKeyPress()(this, Key);
    if (Key.isNull())
        return true;
    if (TControl *control = ControlOf(focusWidget()); control && control != this && control->OnKeyPress())
        control->OnKeyPress()(control, Key);
    return Key.isNull();
}

bool TForm::PreviewKeyUp(Word &Key, TShiftState Shift)
{
    if (keyPreview_ && OnKeyUp())
        OnKeyUp()(this, Key, Shift);
    if (Key == 0)
        return true;
    if (TControl *control = ControlOf(focusWidget()); control && control != this && control->OnKeyUp())
        control->OnKeyUp()(control, Key, Shift);
    return Key == 0;
}

TForm *ParentForm(QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto *form = dynamic_cast<TForm *>(widget))
            return form;
    return nullptr;
}

} // namespace qvn
