#include "Menus.h"

#include <algorithm>

namespace qvn {

const TMetaClass &TMenuItem::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TMenuItem"), &TComponent::StaticMetaClass())
            .Property(QStringLiteral("Caption"), &TMenuItem::Caption, &TMenuItem::SetCaption)
            .Property(QStringLiteral("Checked"), &TMenuItem::Checked, &TMenuItem::SetChecked)
            .Property(QStringLiteral("Enabled"), &TMenuItem::Enabled, &TMenuItem::SetEnabled)
            .Property(QStringLiteral("Visible"), &TMenuItem::Visible, &TMenuItem::SetVisible);
    return meta;
}

const TMetaClass &TMainMenu::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMainMenu"), &TControl::StaticMetaClass());
    return meta;
}

const TMetaClass &TPopupMenu::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TPopupMenu"), &TComponent::StaticMetaClass());
    return meta;
}

const TMetaClass &TTimer::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TTimer"), &TComponent::StaticMetaClass())
                                       .Property(QStringLiteral("Enabled"), &TTimer::Enabled, &TTimer::SetEnabled)
                                       .Property(QStringLiteral("Interval"), &TTimer::Interval, &TTimer::SetInterval);
    return meta;
}

TMenuItem::TMenuItem(TComponent *AOwner) : TComponent(AOwner), action_(new QAction())
{
    QObject::connect(action_, &QAction::triggered, [this] { Click(); });
}

TMenuItem::~TMenuItem()
{
    DestroyComponents();
    if (parent_)
        parent_->items_.erase(std::remove(parent_->items_.begin(), parent_->items_.end(), this), parent_->items_.end());
    if (popup_)
        popup_->items_.erase(std::remove(popup_->items_.begin(), popup_->items_.end(), this), popup_->items_.end());
    for (TMenuItem *item : items_)
        item->parent_ = nullptr;
    delete subMenu_;
    delete action_;
}

void TMenuItem::SetName(const QString &NewName)
{
    TComponent::SetName(NewName);
    action_->setObjectName(NewName);
}

void TMenuItem::SetCaption(const QString &Value)
{
    action_->setText(Value);
    action_->setSeparator(Value == QStringLiteral("-"));
}

void TMenuItem::SetChecked(bool Value)
{
    action_->setCheckable(true);
    action_->setChecked(Value);
}

void TMenuItem::Add(TMenuItem *Item)
{
    if (!subMenu_) {
        subMenu_ = new QMenu();
        action_->setMenu(subMenu_);
    }
    Item->parent_ = this;
    items_.push_back(Item);
    subMenu_->addAction(Item->action_);
}

TPopupMenu *TMenuItem::GetParentMenu() const
{
    const TMenuItem *top = this;
    while (top->parent_)
        top = top->parent_;
    return top->popup_;
}

void TMenuItem::Click()
{
    if (OnClick())
        OnClick()(this);
}

TMainMenu::TMainMenu(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setNativeMenuBar(false);
    resize(width(), sizeHint().height());
    SetAlign(TAlign::alTop);
}

void TMainMenu::Add(TMenuItem *Item)
{
    items_.push_back(Item);
    addAction(Item->Action());
}

TPopupMenu::TPopupMenu(TComponent *AOwner) : TComponent(AOwner), menu_(new QMenu())
{}

TPopupMenu::~TPopupMenu()
{
    for (TMenuItem *item : items_)
        item->popup_ = nullptr;
    DestroyComponents();
    delete menu_;
}

void TPopupMenu::Add(TMenuItem *Item)
{
    Insert(Count(), Item);
}

void TPopupMenu::Insert(int Index, TMenuItem *Item)
{
    Index = std::clamp(Index, 0, Count());
    QAction *before = Index < Count() ? items_[size_t(Index)]->Action() : nullptr;
    items_.insert(items_.begin() + Index, Item);
    Item->popup_ = this;
    menu_->insertAction(before, Item->Action());
}

void TPopupMenu::Popup(int X, int Y)
{
    menu_->popup(QPoint(X, Y));
}

TTimer::TTimer(TComponent *AOwner) : TComponent(AOwner)
{
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (OnTimer())
            OnTimer()(this);
    });
    Update();
}

void TTimer::SetEnabled(bool Value)
{
    enabled_ = Value;
    Update();
}

void TTimer::SetInterval(int Value)
{
    timer_.setInterval(Value);
    Update();
}

void TTimer::Update()
{
    if (enabled_ && timer_.interval() > 0)
        timer_.start();
    else
        timer_.stop();
}

} // namespace qvn
