// The published interface of a component class: its name, its ancestor, and
// the methods and properties other code may reach by name (invoking a handler
// named in a setting, reading a property a configuration names). It is an
// explicit registry each class fills once, not string-based meta-calls.
#pragma once

#include "Variants.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <type_traits>
#include <vector>

namespace qvn {

class TComponent;

class TMetaClass
{
public:
    using Invoker = std::function<void(TComponent &self, TComponent *sender)>;
    using Reader = std::function<QVariant(const TComponent &self)>;
    using Writer = std::function<void(TComponent &self, const QVariant &value)>;

    struct PublishedMethod
    {
        QString name;
        Invoker invoke; // a parameterless method ignores the sender
    };
    struct PublishedProperty
    {
        QString name;
        Reader read;
        Writer write; // empty for a read-only property
    };

    TMetaClass(const QString &className, const TMetaClass *parent) : className_(className), parent_(parent) {}

    const QString &ClassName() const { return className_; }
    const TMetaClass *Parent() const { return parent_; }
    // True for the class itself and every ancestor; names compare case-insensitively.
    bool InheritsFrom(const QString &className) const;

    // An event handler: void C::Handler(TComponent *Sender).
    template <class C> TMetaClass &Method(const QString &name, void (C::*method)(TComponent *))
    {
        methods_.push_back(
            {name, [method](TComponent &self, TComponent *sender) { (static_cast<C &>(self).*method)(sender); }});
        return *this;
    }
    // A parameterless method: void C::Method().
    template <class C> TMetaClass &Method(const QString &name, void (C::*method)())
    {
        methods_.push_back({name, [method](TComponent &self, TComponent *) { (static_cast<C &>(self).*method)(); }});
        return *this;
    }

    // A property of a type a variant converts to (text, integers, floating
    // point, boolean, dates); enumerations publish through the reader/writer form.
    template <class C, class T, class S>
    TMetaClass &Property(const QString &name, T (C::*getter)() const, void (C::*setter)(S))
    {
        using V = std::remove_cvref_t<T>;
        properties_.push_back({name,
                               [getter](const TComponent &self) {
                                   return QVariant::fromValue<V>((static_cast<const C &>(self).*getter)());
                               },
                               [setter](TComponent &self, const QVariant &value) {
                                   (static_cast<C &>(self).*setter)(FromVariant<V>(value));
                               }});
        return *this;
    }
    template <class C, class T> TMetaClass &Property(const QString &name, T (C::*getter)() const)
    {
        using V = std::remove_cvref_t<T>;
        properties_.push_back({name,
                               [getter](const TComponent &self) {
                                   return QVariant::fromValue<V>((static_cast<const C &>(self).*getter)());
                               },
                               {}});
        return *this;
    }
    TMetaClass &Property(const QString &name, Reader read, Writer write = {})
    {
        properties_.push_back({name, std::move(read), std::move(write)});
        return *this;
    }

    // Own members first, then the ancestors'. Methods are found regardless of
    // letter case; properties by the sensitivity asked.
    const PublishedMethod *FindMethod(const QString &name) const;
    const PublishedProperty *FindProperty(const QString &name, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

    // A variant as a property's type; raises EConvertError when it is not one.
    template <class V> static V FromVariant(const QVariant &value)
    {
        if constexpr (std::is_same_v<V, bool>)
            return VarToBool(value);
        else if constexpr (std::is_integral_v<V>)
            return static_cast<V>(VarToInt64(value));
        else if constexpr (std::is_floating_point_v<V>)
            return static_cast<V>(VarToFloat(value));
        else if constexpr (std::is_same_v<V, QString>)
            return value.toString();
        else
            return ConvertOther<V>(value);
    }

private:
    template <class V> static V ConvertOther(const QVariant &value)
    {
        QVariant copy = value;
        if (!copy.convert(QMetaType::fromType<V>()))
            ThrowNotConvertible(value, QMetaType::fromType<V>().name());
        return copy.value<V>();
    }
    [[noreturn]] static void ThrowNotConvertible(const QVariant &value, const char *typeName);

    QString className_;
    const TMetaClass *parent_;
    std::vector<PublishedMethod> methods_;
    std::vector<PublishedProperty> properties_;
};

} // namespace qvn

// Declares a component class's published interface, inside the class body:
//   class TfPEDIPEDI : public TForm { QVN_PUBLISHED  public: ... };
// and in the .cpp:
//   const qvn::TMetaClass &TfPEDIPEDI::StaticMetaClass() {
//       static const qvn::TMetaClass meta = qvn::TMetaClass("TfPEDIPEDI", &TForm::StaticMetaClass())
//           .Method("Table1AfterScroll", &TfPEDIPEDI::Table1AfterScroll);
//       return meta; }
// Like Q_OBJECT, it leaves the class body in private access.
#define QVN_PUBLISHED                                                                                                  \
public:                                                                                                                \
    static const ::qvn::TMetaClass &StaticMetaClass();                                                                 \
    const ::qvn::TMetaClass &MetaClass() const override                                                                \
    {                                                                                                                  \
        return StaticMetaClass();                                                                                      \
    }                                                                                                                  \
                                                                                                                       \
private:
