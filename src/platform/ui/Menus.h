// Menus and timers, the non-visual components of a form. A menu item is a
// component of its form (found by name, with caption, shortcut, checked,
// tag and click); its Qt action sits in a main menu bar, a popup menu, or the
// sub-menu of a parent item. A timer fires OnTimer every Interval ms while
// Enabled (1000 ms and enabled by default, as on the platform).
#pragma once

#include "TControl.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace qvn {

class TPopupMenu;

// Where a menu item starts a new column: mbBreak without, mbBarBreak with a
// dividing bar. Qt lays a menu too tall for the screen out in columns itself;
// the item keeps the break the program asked for.
enum class TMenuBreak
{
    mbNone,
    mbBreak,
    mbBarBreak
};

// The screen's height and the height of one menu line, in pixels, as the
// program splits long menus into columns: the primary screen and the style
// by default; tests set them.
struct TMedidasMenu
{
    int AltoPantalla = 0;
    int AltoLinea = 0;
};
std::function<TMedidasMenu()> &MedidasMenu();

class TMenuItem : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TMenuItem(TComponent *AOwner);
    ~TMenuItem() override;
    QObject *AssociatedObject() const override { return action_; }
    void SetName(const QString &NewName) override;

    QString Caption() const { return caption_; }
    // "-" makes the item a divider.
    void SetCaption(const QString &Value);
    // A divider shows a line only, whatever its caption.
    void SetSeparator(bool Value);
    QKeySequence ShortCut() const { return action_->shortcut(); }
    void SetShortCut(const QKeySequence &Value) { action_->setShortcut(Value); }
    bool Checked() const { return action_->isChecked(); }
    void SetChecked(bool Value);
    bool Enabled() const { return action_->isEnabled(); }
    void SetEnabled(bool Value) { action_->setEnabled(Value); }
    bool Visible() const { return action_->isVisible(); }
    void SetVisible(bool Value) { action_->setVisible(Value); }
    TMenuBreak Break() const { return break_; }
    void SetBreak(TMenuBreak Value) { break_ = Value; }
    // The merge group of a top-level item of a main menu (see TMainMenu::Merge).
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value) { groupIndex_ = Value; }

    // Sub-items, in the order added.
    void Add(TMenuItem *Item);
    // Places Item before the sub-item at Index (at the end when Index is Count()).
    void Insert(int Index, TMenuItem *Item);
    int IndexOf(const TMenuItem *Item) const;
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem *Items(int Index) const { return items_.at(Index); }
    TMenuItem *Parent() const { return parent_; }
    // The popup menu the item (or its top item) sits in; nullptr elsewhere.
    TPopupMenu *GetParentMenu() const;
    QAction *Action() const { return action_; }

    void Click();
    QVN_EVENT(TNotifyEvent, OnClick)

private:
    friend class TPopupMenu;
    QAction *action_;
    QString caption_;
    QMenu *subMenu_ = nullptr;
    TMenuItem *parent_ = nullptr;
    TPopupMenu *popup_ = nullptr;
    std::vector<TMenuItem *> items_;
    TMenuBreak break_ = TMenuBreak::mbNone;
    int groupIndex_ = 0;
};

// The menu bar of a form; it is placed at the top of the form's client area.
class TMainMenu : public TWidgetControl<QMenuBar>
{
    QVN_PUBLISHED
public:
    TMainMenu(TComponent *AOwner, QWidget *AParent);
    void Add(TMenuItem *Item);
    void Insert(int Index, TMenuItem *Item);
    int IndexOf(const TMenuItem *Item) const;
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem *Items(int Index) const { return items_.at(Index); }

    // The menu of the active MDI child shown in this bar: each of its top
    // items goes after the last item of a lower or equal merge group, beside
    // this bar's own items, none of which it replaces. Merge(nullptr) shows
    // this bar's own items again, as does Unmerge of the menu merged (or of a
    // menu already gone).
    void Merge(TMainMenu *Menu);
    void Unmerge(TMainMenu *Menu);
    TMainMenu *Merged() const { return merged_; }

protected:
    bool event(QEvent *Event) override;

private:
    void Mostrar(const std::vector<TMenuItem *> &Items);
    std::vector<TMenuItem *> items_;
    QPointer<TMainMenu> merged_;
};

class TPopupMenu : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TPopupMenu(TComponent *AOwner);
    ~TPopupMenu() override;
    QObject *AssociatedObject() const override { return menu_; }
    void Add(TMenuItem *Item);
    void Insert(int Index, TMenuItem *Item);
    int IndexOf(const TMenuItem *Item) const;
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem *Items(int Index) const { return items_.at(Index); }
    // The control the menu was last shown for.
    TComponent *PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent *Value) { popupComponent_ = Value; }
    void Popup(int X, int Y);
    QMenu *Menu() const { return menu_; }

private:
    friend class TMenuItem;
    QMenu *menu_;
    std::vector<TMenuItem *> items_;
    TComponent *popupComponent_ = nullptr;
};

class TTimer : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TTimer(TComponent *AOwner);
    QObject *AssociatedObject() const override { return &timer_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    int Interval() const { return timer_.interval(); }
    void SetInterval(int Value);
    QVN_EVENT(TNotifyEvent, OnTimer)

private:
    void Update();
    mutable QTimer timer_;
    bool enabled_ = true;
};

} // namespace qvn
