// The component model shared by forms, data modules, datasets and controls.
//
// Design: TComponent is a plain C++ class, not a QObject, so that a form can
// be `class TForm : public QWidget, public TComponent` (QWidget first). A
// component that has a Qt object behind it returns it from AssociatedObject().
// Ownership follows the original platform: the owner destroys what it owns,
// last created first; a destroyed component leaves its owner's list and its
// owner (and, through the owner, every sibling) gets Notification(opRemove),
// as does every component that asked for FreeNotification. A class that owns
// Qt children or needs its members while the owned components go (a form)
// calls DestroyComponents() at the start of its own destructor.
// Names are unique (case-insensitive) among the components of one owner and
// FindComponent ignores letter case. The published interface (methods and
// properties reachable by name) is an explicit registry per class, declared
// with QVN_PUBLISHED (see MetaClass.h).
#pragma once

#include "MetaClass.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QObject;

// An event property of a component, control or dataset, as the platform's:
// OnX() reads the one handler (empty when none), SetOnX installs it. The
// shell's standard handlers install themselves only where a form left the
// event empty:
//   if (!form.OnKeyDown()) form.SetOnKeyDown(...);
// Leaves the class in public access.
#define QVN_EVENT(Type, Name)                                                                                          \
public:                                                                                                                \
    const Type &Name() const                                                                                           \
    {                                                                                                                  \
        return Name##_;                                                                                                \
    }                                                                                                                  \
    void Set##Name(Type Value)                                                                                         \
    {                                                                                                                  \
        Name##_ = std::move(Value);                                                                                    \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type Name##_;                                                                                                      \
                                                                                                                       \
public:

namespace qvn {

enum class TOperation
{
    opInsert,
    opRemove
};

using TNotifyEvent = std::function<void(TComponent *Sender)>;

class TComponent
{
public:
    explicit TComponent(TComponent *AOwner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    static const TMetaClass &StaticMetaClass();
    virtual const TMetaClass &MetaClass() const { return StaticMetaClass(); }
    QString ClassName() const { return MetaClass().ClassName(); }
    bool InheritsFrom(const QString &className) const { return MetaClass().InheritsFrom(className); }

    const QString &Name() const { return name_; }
    // Raises EComponentError for a name that is not an identifier or that
    // another component of the same owner already has.
    virtual void SetName(const QString &NewName);
    qint64 Tag() const { return tag_; }
    void SetTag(qint64 Value) { tag_ = Value; }

    TComponent *Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent *Components(int Index) const { return components_.at(Index); }
    int ComponentIndex() const;
    // A snapshot, so that the caller may free components while walking it.
    std::vector<TComponent *> ComponentsLastToFirst() const;
    TComponent *FindComponent(const QString &AName) const;

    // Takes ownership (from a previous owner, if any) / gives it up without destroying.
    void InsertComponent(TComponent *AComponent);
    void RemoveComponent(TComponent *AComponent);
    // Destroys every owned component, last created first.
    void DestroyComponents();
    bool Destroying() const { return destroying_; }

    // AComponent gets Notification(this, opRemove) when this component is destroyed.
    void FreeNotification(TComponent *AComponent);
    void RemoveFreeNotification(TComponent *AComponent);

    // Called once on each component after its owner's declared components all
    // exist (the form layer calls it when a form has been built).
    virtual void Loaded() {}

    // The Qt object behind this component (a form's widget), if any.
    virtual QObject *AssociatedObject() const { return nullptr; }

    // The published interface. InvokeMethod returns false when the class
    // publishes no such method; exceptions of the method pass to the caller.
    bool HasMethod(const QString &MethodName) const { return MetaClass().FindMethod(MethodName) != nullptr; }
    bool InvokeMethod(const QString &MethodName, TComponent *Sender = nullptr);
    bool HasProperty(const QString &PropName, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;
    // Raise EComponentError when the property is missing (or read-only, on writing).
    QVariant ReadProperty(const QString &PropName) const;
    void WriteProperty(const QString &PropName, const QVariant &Value);

protected:
    // Tells this component that AComponent was inserted or is going away.
    // The default passes it on to every owned component.
    virtual void Notification(TComponent *AComponent, TOperation Operation);

private:
    void CheckUniqueName(const QString &NewName, const TComponent *ignore) const;

    QString name_;
    qint64 tag_ = 0;
    TComponent *owner_ = nullptr;
    std::vector<TComponent *> components_;
    std::vector<TComponent *> freeNotifies_;
    bool destroying_ = false;
};

} // namespace qvn
