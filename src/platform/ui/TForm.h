// The system's form: a TControl on a top-level QWidget (or an MDI child of
// the main form) that owns its designed components in creation order and
// finds them by name, ignoring case.
//
// How a form declares its designed components (one way for every form): the
// constructor builds them with Add<T>, naming each with the system's name
// (which becomes the widget's objectName), placing it in its Qt parent with
// bounds or an Align, and setting its other properties in an optional lambda;
// the pointer is kept in a member of the same name. Form properties are set
// with their setters, and events (SetOnShow ...) are wired to the form's handler methods,
// which are also published by name (QVN_PUBLISHED) so that the shell can
// invoke them ("FormActivate", "AgregarClick"):
//
//   TfEJEMPLO::TfEJEMPLO(TComponent *AOwner) : TForm(AOwner, "fEJEMPLO")
//   {
//       SetCaption("Ejemplo");
//       SetClientSize(394, 175);
//       PanelControl = Add<TPanel>(this, "PanelControl", TAlign::alBottom, [](TPanel &p) { p.SetHeight(41); });
//       pbAceptar = Add<TButton>(PanelControl, "pbAceptar", {160, 8, 75, 25}, [](TButton &b) {
//           b.SetCaption("&Aceptar");
//           b.SetModalResult(mrOk);
//       });
//       Timer = Add<TTimer>("Timer");
//       SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
//   }
//
// Create forms with TForm::Create<T>(owner): once the constructor has built
// everything, each owned component's Loaded runs, then the form's, and then
// OnCreate fires (FormCreate sees every component loaded). End a
// form with Free() or Release(), which fire OnDestroy while the form is whole;
// deleting it directly skips OnDestroy.
//
// Life cycle and order of events: Create -> OnCreate; Show -> OnShow,
// OnActivate; Close -> OnCloseQuery (may refuse), OnClose (the action free,
// hide, minimise or none), OnHide, OnDeactivate; Free -> OnDestroy.
// ShowModal shows the form and returns its ModalResult once it is set (by a
// button's ModalResult, SetModalResult or Close, which sets mrCancel) and the
// form agreed to close; under a modal script (ModalScript.h) it never waits.
//
// Key preview: with KeyPreview on, the form's OnKeyDown, OnKeyPress and
// OnKeyUp see every key before the focused control, with the platform's
// virtual-key codes; a handler that sets Key to 0 (or #0) swallows it, and
// one that changes the character of OnKeyPress changes what the control
// receives. Enter presses the focused button or else the form's Default
// button, Esc its Cancel button.
#pragma once

#include "Menus.h"
#include "StdCtrls.h"

#include <QPointer>

class QMdiArea;
class QMdiSubWindow;

namespace qvn {

enum class TCloseAction
{
    caNone,
    caHide,
    caFree,
    caMinimize
};

enum class TFormStyle
{
    fsNormal,
    fsMDIChild,
    fsMDIForm,
    fsStayOnTop
};

enum class TWindowState
{
    wsNormal,
    wsMinimized,
    wsMaximized
};

// bsSingle and bsDialog are fixed-size frames as designed; the shell's form
// configuration turns them into sizeable frames held at their size.
enum class TFormBorderStyle
{
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin
};

enum class TPosition
{
    poDesigned,
    poScreenCenter,
    poMainFormCenter
};

using TCloseQueryEvent = std::function<void(TComponent *Sender, bool &CanClose)>;
using TCloseEvent = std::function<void(TComponent *Sender, TCloseAction &Action)>;
using TMouseMoveEvent = std::function<void(TComponent *Sender, TShiftState Shift, int X, int Y)>;

// Bounds of a designed control: left, top, width, height.
struct TBounds
{
    int Left = 0;
    int Top = 0;
    int Width = -1;
    int Height = -1;
};

class TForm : public TWidgetControl<QWidget>
{
    QVN_PUBLISHED
public:
    // DesignName is the form's name as designed; a second live form of that
    // name is named DesignName + "_1", the next "_2", and so on.
    explicit TForm(TComponent *AOwner, const QString &DesignName = {});
    ~TForm() override;

    template <class T, class... Args> static T *Create(TComponent *AOwner, Args &&...args)
    {
        T *form = new T(AOwner, std::forward<Args>(args)...);
        form->DoCreate();
        return form;
    }
    void Free();
    // Frees the form once the current event has been handled.
    void Release();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &Value) { setWindowTitle(Value); }
    void SetClientSize(int AWidth, int AHeight) { resize(AWidth, AHeight); }
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool Value) { keyPreview_ = Value; }
    TControl *ActiveControl() const;
    void SetActiveControl(TControl *Value);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle Value);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle Value) { borderStyle_ = Value; }
    // The form grows to show a control placed beyond its edges (when shown,
    // and at once), within its minimum and maximum sizes.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition Value) { position_ = Value; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState Value);
    // The cursor shown over the form (Qt::WaitCursor for the hourglass).
    void SetCursor(Qt::CursorShape Value) { setCursor(Value); }

    void Show();
    void Hide();
    TModalResult ShowModal();
    bool Modal() const { return modal_; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    // Asks OnCloseQuery and closes as OnClose decides; a modal form gets mrCancel.
    void Close();
    bool CloseQuery();
    bool Active() const { return active_; }
    void BringToFront();
    // Moves the focus to the next (or previous) control in tab order.
    void SelectNext(bool GoForward = true);

    // MDI: the main form (fsMDIForm) lists its children in creation order.
    QMdiArea *MdiArea() const { return mdiArea_; }
    int MDIChildCount() const;
    TForm *MDIChildren(int Index) const;
    TForm *ActiveMDIChild() const;
    QMdiSubWindow *MdiSubWindow() const;
    // The form's main menu: the first among its components (none by default).
    // The main form shows the active child's menu merged into its own; a
    // child whose menu has been merged no longer shows its own bar.
    TMainMenu *Menu() const;
    // The menu item that lists the open MDI windows (none by default).
    TComponent *WindowMenu() const { return windowMenu_; }
    void SetWindowMenu(TComponent *Value) { windowMenu_ = Value; }

    QVN_EVENT(TNotifyEvent, OnCreate)
    QVN_EVENT(TNotifyEvent, OnShow)
    QVN_EVENT(TNotifyEvent, OnActivate)
    QVN_EVENT(TNotifyEvent, OnDeactivate)
    QVN_EVENT(TNotifyEvent, OnResize)
    QVN_EVENT(TNotifyEvent, OnHide)
    QVN_EVENT(TNotifyEvent, OnDestroy)
    QVN_EVENT(TCloseQueryEvent, OnCloseQuery)
    QVN_EVENT(TCloseEvent, OnClose)
    // The mouse moving over the form's own surface, at client coordinates.
    QVN_EVENT(TMouseMoveEvent, OnMouseMove)

    // Designer builder: a visual control in Parent, placed by bounds or by Align.
    template <class T, class Init = std::nullptr_t>
    T *Add(QWidget *Parent, const QString &Name, TBounds Bounds, Init init = nullptr)
    {
        T *control = new T(this, Parent);
        control->SetName(Name);
        if (Bounds.Width >= 0 && Bounds.Height >= 0)
            control->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
        else
            control->move(Bounds.Left, Bounds.Top);
        return Finish(control, init);
    }
    template <class T, class Init = std::nullptr_t>
    T *Add(QWidget *Parent, const QString &Name, TAlign Align, Init init = nullptr)
    {
        T *control = new T(this, Parent);
        control->SetName(Name);
        control->SetAlign(Align);
        return Finish(control, init);
    }
    // Designer builder: a non-visual component (menu item, timer, popup menu, dataset ...).
    template <class T, class Init = std::nullptr_t> T *Add(const QString &Name, Init init = nullptr)
    {
        T *component = new T(this);
        component->SetName(Name);
        return Finish(component, init);
    }

    // The visible, enabled button that Enter presses (Default), if any.
    TButton *DefaultButton() const { return FindButton(&TButton::Default); }
    // Called by the application's key hook; true when the form swallowed the key.
    bool PreviewKeyDown(QWidget *Target, Word &Key, TShiftState Shift);
    bool PreviewKeyPress(QChar &Key);
    bool PreviewKeyUp(Word &Key, TShiftState Shift);

    void DoCreate();
    void DoActivate();
    void DoDeactivate();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    template <class T, class Init> T *Finish(T *component, Init &init)
    {
        if constexpr (!std::is_same_v<Init, std::nullptr_t>)
            init(*component);
        return component;
    }
    bool CloseModal();
    std::vector<TForm *> MDIChildList() const;
    // Shows the active child's menu merged into the main menu (none: its own items).
    void FusionarMenu(TForm *Activo);
    void Fire(const TNotifyEvent &event);
    TButton *FindButton(bool (TButton::*flag)() const) const;
    void PlaceOnShow();
    void FitControls();

    bool keyPreview_ = false;
    bool autoSize_ = false;
    bool modal_ = false;
    bool active_ = false;
    bool placing_ = false; // being put into its MDI window: activated once it is placed and sized
    bool destroyFired_ = false;
    TModalResult modalResult_ = mrNone;
    TFormStyle formStyle_ = TFormStyle::fsNormal;
    TPosition position_ = TPosition::poDesigned;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TControl *activeControl_ = nullptr;
    TComponent *windowMenu_ = nullptr;
    QMdiArea *mdiArea_ = nullptr;
};

// The form a widget sits on (the nearest enclosing TForm).
TForm *ParentForm(QWidget *widget);

} // namespace qvn
