/*
 * Resolves class names, published methods and published properties by walking the parent_ links
 * from the most derived class up to the root, whose null parent ends the search. A name published
 * again in a derived class therefore hides the ancestor's entry.
 */
#include "MetaClass.h"

#include "Exception.h"

namespace qvn {

bool TMetaClass::InheritsFrom(const QString &className) const
{
    for (const TMetaClass *meta = this; meta; meta = meta->parent_)
        if (meta->className_.compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The result points into the class's own vector, so publishing more methods afterwards may leave
// it dangling.
const TMetaClass::PublishedMethod *TMetaClass::FindMethod(const QString &name) const
{
    for (const TMetaClass *meta = this; meta; meta = meta->parent_)
        for (const PublishedMethod &method : meta->methods_)
            if (method.name.compare(name, Qt::CaseInsensitive) == 0)
                return &method;
    return nullptr;
}

const TMetaClass::PublishedProperty *TMetaClass::FindProperty(const QString &name, Qt::CaseSensitivity cs) const
{
    for (const TMetaClass *meta = this; meta; meta = meta->parent_)
        for (const PublishedProperty &property : meta->properties_)
            if (property.name.compare(name, cs) == 0)
                return &property;
    return nullptr;
}

void TMetaClass::ThrowNotConvertible(const QVariant &value, const char *typeName)
{
    throw EConvertError(QStringLiteral("Could not convert variant '%1' into type (%2)")
                            .arg(value.toString(), QString::fromLatin1(typeName)));
}

} // namespace qvn
