/*
 * Keeps the ownership tree of components and tells its members when one arrives or leaves.
 * InsertComponent and RemoveComponent change the owner's list and the component's owner_ together
 * and announce it through Notification, which passes the news down to the owned components. The
 * mutual links in freeNotifies_ also reach components outside that tree. The destructor tells the
 * linked components first, then frees what it owns and last leaves its owner.
 */
#include "TComponent.h"

#include "Exception.h"

#include <algorithm>

namespace qvn {

namespace {

bool IsValidIdent(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Letters are ASCII only, so Edit_1 passes while 1Edit and Año do not.
    auto isAlpha = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!isAlpha(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](QChar c) { return isAlpha(c) || (c >= u'0' && c <= u'9'); });
}

// Lists hold each component once, and owners free theirs last first: the
// search starts from the end.
void Erase(std::vector<TComponent *> &list, TComponent *item)
{
    const auto donde = std::find(list.rbegin(), list.rend(), item);
    if (donde != list.rend())
        list.erase(std::next(donde).base());
}

} // namespace

const TMetaClass &TComponent::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TComponent"), nullptr)
                                       .Property(QStringLiteral("Name"), &TComponent::Name, &TComponent::SetName)
                                       .Property(QStringLiteral("Tag"), &TComponent::Tag, &TComponent::SetTag);
    return meta;
}

TComponent::TComponent(TComponent *AOwner)
{
    // This runs before the derived constructor, so the owner's Notification sees the component
    // unnamed and only as a TComponent.
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    destroying_ = true;
    // Moving the list out leaves freeNotifies_ empty, so a listener's handler that calls
    // RemoveFreeNotification does not alter the vector being walked.
    const std::vector<TComponent *> listeners = std::move(freeNotifies_);
    for (TComponent *listener : listeners) {
        Erase(listener->freeNotifies_, this);
        listener->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::SetName(const QString &NewName)
{
    if (NewName == name_)
        return;
    if (!NewName.isEmpty() && !IsValidIdent(NewName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
    // Checked before the assignment, so a refused name leaves the old one in place; passing this
    // allows a mere change of case, as from edit1 to Edit1.
    if (owner_)
        owner_->CheckUniqueName(NewName, this);
    name_ = NewName;
}

void TComponent::CheckUniqueName(const QString &NewName, const TComponent *ignore) const
{
    if (NewName.isEmpty())
        return;
    const TComponent *found = FindComponent(NewName);
    if (found && found != ignore)
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
}

int TComponent::ComponentIndex() const
{
    if (!owner_)
        return -1;
    const auto &siblings = owner_->components_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

std::vector<TComponent *> TComponent::ComponentsLastToFirst() const
{
    return {components_.rbegin(), components_.rend()};
}

TComponent *TComponent::FindComponent(const QString &AName) const
{
    if (AName.isEmpty())
        return nullptr;
    for (TComponent *component : components_)
        if (component->name_.compare(AName, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent *AComponent)
{
    if (AComponent->owner_ == this)
        return;
    // A name clash throws here, while the component still belongs to its previous owner.
    CheckUniqueName(AComponent->name_, AComponent);
    if (AComponent->owner_)
        AComponent->owner_->RemoveComponent(AComponent);
    components_.push_back(AComponent);
    AComponent->owner_ = this;
    Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent *AComponent)
{
    if (AComponent->owner_ != this)
        return;
    Notification(AComponent, TOperation::opRemove);
    Erase(components_, AComponent);
    AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent *last = components_.back();
        // Detaching first clears owner_, so the destructor does not announce the removal to this
        // owner again. The list's end is read afresh each turn because handlers may change the
        // list.
        RemoveComponent(last);
        delete last;
    }
}

void TComponent::FreeNotification(TComponent *AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    auto add = [](std::vector<TComponent *> &list, TComponent *item) {
        if (std::find(list.begin(), list.end(), item) == list.end())
            list.push_back(item);
    };
    // Both sides record the link, so whichever is destroyed first can reach the other and take
    // itself off its list.
    add(freeNotifies_, AComponent);
    add(AComponent->freeNotifies_, this);
}

void TComponent::RemoveFreeNotification(TComponent *AComponent)
{
    Erase(freeNotifies_, AComponent);
    Erase(AComponent->freeNotifies_, this);
}

void TComponent::Notification(TComponent *AComponent, TOperation Operation)
{
    // A plain change of owner passes here too, so it also drops the link between this component
    // and the one leaving.
    if (Operation == TOperation::opRemove && AComponent)
        RemoveFreeNotification(AComponent);
    // One pass, without copying the list: a handler may free or add owned
    // components, so after each call the walk goes on from where the
    // component just told now stands (or stood, when it is gone).
    for (size_t i = 0; i < components_.size();) {
        TComponent *component = components_[i];
        if (component != AComponent)
            component->Notification(AComponent, Operation);
        if (i < components_.size() && components_[i] == component) {
            ++i;
            continue;
        }
        // With {A, B, C} and i = 1, if B's handler frees A, B is found at 0 and the walk goes on
        // at 1 with C; if B itself is gone, i stays 1, where C now stands.
        const auto donde = std::find(components_.begin(), components_.end(), component);
        if (donde != components_.end())
            i = size_t(donde - components_.begin()) + 1;
    }
}

bool TComponent::InvokeMethod(const QString &MethodName, TComponent *Sender)
{
    const TMetaClass::PublishedMethod *method = MetaClass().FindMethod(MethodName);
    if (!method)
        return false;
    method->invoke(*this, Sender);
    return true;
}

bool TComponent::HasProperty(const QString &PropName, Qt::CaseSensitivity cs) const
{
    return MetaClass().FindProperty(PropName, cs) != nullptr;
}

QVariant TComponent::ReadProperty(const QString &PropName) const
{
    const TMetaClass::PublishedProperty *property = MetaClass().FindProperty(PropName);
    if (!property)
        throw EComponentError(QStringLiteral("Property %1 does not exist").arg(PropName));
    return property->read(*this);
}

void TComponent::WriteProperty(const QString &PropName, const QVariant &Value)
{
    const TMetaClass::PublishedProperty *property = MetaClass().FindProperty(PropName);
    if (!property)
        throw EComponentError(QStringLiteral("Property %1 does not exist").arg(PropName));
    // A read-only property has an empty write, and calling that would throw std::bad_function_call
    // instead.
    if (!property->write)
        throw EComponentError(QStringLiteral("Property %1 is read-only").arg(PropName));
    property->write(*this, Value);
}

} // namespace qvn
