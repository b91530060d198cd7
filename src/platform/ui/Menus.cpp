#include "Menus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>

namespace qvn {

namespace {

int IndexOfItem(const std::vector<TMenuItem *> &items, const TMenuItem *item)
{
    const auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// A top-level item placed before the one at Index of a menu bar or popup.
void InsertItem(QWidget &menu, std::vector<TMenuItem *> &items, int Index, TMenuItem *Item)
{
    const bool alFinal = Index < 0 || Index >= static_cast<int>(items.size());
    menu.insertAction(alFinal ? nullptr : items.at(Index)->Action(), Item->Action());
    items.insert(alFinal ? items.end() : items.begin() + Index, Item);
}

} // namespace

std::function<TMedidasMenu()> &MedidasMenu()
{
    static std::function<TMedidasMenu()> medidas = [] {
        const QScreen *pantalla = QGuiApplication::primaryScreen();
        QMenu muestra;
        QAction *linea = muestra.addAction(QStringLiteral("X"));
        muestra.sizeHint(); // lays the items out
        return TMedidasMenu{pantalla ? pantalla->availableGeometry().height() : 768,
                            std::max(1, muestra.actionGeometry(linea).height())};
    };
    return medidas;
}

const TMetaClass &TMenuItem::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TMenuItem"), &TComponent::StaticMetaClass())
            .Property(QStringLiteral("Caption"), &TMenuItem::Caption, &TMenuItem::SetCaption)
            .Property(QStringLiteral("Checked"), &TMenuItem::Checked, &TMenuItem::SetChecked)
            .Property(QStringLiteral("Enabled"), &TMenuItem::Enabled, &TMenuItem::SetEnabled)
            .Property(QStringLiteral("Visible"), &TMenuItem::Visible, &TMenuItem::SetVisible)
            .Property(QStringLiteral("GroupIndex"), &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex);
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
    // A click leaves Checked as it was: the item's handler decides it. A
    // checkable QAction flips its state before it reports the trigger.
    QObject::connect(action_, &QAction::triggered, action_, [this](bool Marcado) {
        if (action_->isCheckable()) {
            const QSignalBlocker bloqueo(action_);
            action_->setChecked(!Marcado);
        }
        Click();
    });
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
    caption_ = Value;
    action_->setText(Value);
    SetSeparator(Value == QStringLiteral("-"));
}

void TMenuItem::SetSeparator(bool Value)
{
    action_->setSeparator(Value);
    // Styles draw a divider's text as a section title.
    action_->setText(Value ? QString() : caption_);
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
        // An item with sub-items is clicked as they open, so it can refill them.
        QObject::connect(subMenu_, &QMenu::aboutToShow, action_, [this] { Click(); });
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

void TMenuItem::Insert(int Index, TMenuItem *Item)
{
    if (Index < 0 || Index >= Count()) {
        Add(Item);
        return;
    }
    Item->parent_ = this;
    InsertItem(*subMenu_, items_, Index, Item);
}

int TMenuItem::IndexOf(const TMenuItem *Item) const
{
    return IndexOfItem(items_, Item);
}

void TMenuItem::Click()
{
    if (OnClick())
        OnClick()(this);
}

TMainMenu::TMainMenu(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setNativeMenuBar(false);
    SetAlign(TAlign::alTop);
}

// The bar is as tall as its items need, whatever a form's alignment or
// scaling sets (they keep or scale a control's designed height): the height
// is fixed again whenever the items or the font change. It is first measured
// when the bar is polished (at the latest as it is shown): measuring before
// would polish it under the style sheet, and a bar polished before its form
// is placed in its window is polished again there; a merged child's bar is
// never shown at all.
bool TMainMenu::event(QEvent *Event)
{
    const bool resultado = TWidgetControl::event(Event);
    switch (Event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
    case QEvent::ActionChanged:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        if (!testAttribute(Qt::WA_WState_Polished))
            break;
        [[fallthrough]];
    case QEvent::Polish:
        if (const int alto = sizeHint().height(); alto != minimumHeight() || alto != maximumHeight()) {
            setFixedHeight(alto);
            if (parentWidget())
                QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
        }
        break;
    default:
        break;
    }
    return resultado;
}

void TMainMenu::Add(TMenuItem *Item)
{
    items_.push_back(Item);
    addAction(Item->Action());
}

void TMainMenu::Insert(int Index, TMenuItem *Item)
{
    InsertItem(*this, items_, Index, Item);
}

int TMainMenu::IndexOf(const TMenuItem *Item) const
{
    return IndexOfItem(items_, Item);
}

void TMainMenu::Merge(TMainMenu *Menu)
{
    merged_ = Menu == this ? nullptr : Menu;
    if (!merged_) {
        Mostrar(items_);
        return;
    }
    // Every menu of this bar stays reachable ("Salir" among them): a child's
    // item never takes the place of one of them.
    std::vector<TMenuItem *> barra = items_;
    for (TMenuItem *ajeno : merged_->items_)
        barra.insert(std::find_if(barra.begin(), barra.end(),
                                  [ajeno](const TMenuItem *i) { return i->GroupIndex() > ajeno->GroupIndex(); }),
                     ajeno);
    Mostrar(barra);
}

void TMainMenu::Unmerge(TMainMenu *Menu)
{
    if (!merged_ || merged_ == Menu)
        Merge(nullptr);
}

// The actions stay those of their items: a merged child's items keep working
// in its own bar and leave this one when they are destroyed. Only what differs
// is changed: a shown bar measures all its items again on every change.
void TMainMenu::Mostrar(const std::vector<TMenuItem *> &Items)
{
    std::vector<QAction *> deseadas;
    deseadas.reserve(Items.size());
    for (TMenuItem *item : Items)
        deseadas.push_back(item->Action());
    for (QAction *accion : actions())
        if (std::find(deseadas.begin(), deseadas.end(), accion) == deseadas.end())
            removeAction(accion);
    for (std::size_t i = 0; i < deseadas.size(); ++i) {
        const QList<QAction *> actuales = actions();
        if (i < std::size_t(actuales.size()) && actuales[i] == deseadas[i])
            continue;
        insertAction(i < std::size_t(actuales.size()) ? actuales[i] : nullptr, deseadas[i]);
    }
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
    InsertItem(*menu_, items_, Index, Item);
    Item->popup_ = this;
}

int TPopupMenu::IndexOf(const TMenuItem *Item) const
{
    return IndexOfItem(items_, Item);
}

void TPopupMenu::Popup(int X, int Y)
{
    menu_->popup(QPoint(X, Y));
}

TTimer::TTimer(TComponent *AOwner) : TComponent(AOwner)
{
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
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
