// Whether a value is Null, as QVariant::isNull tells, read in place: fields
// and comparisons ask it of nearly every value they handle, and the library's
// answer costs two calls into it for a value that is not Null.
#pragma once

#include <QVariant>

namespace qvn {

inline bool IsNullVariant(const QVariant &v)
{
    const QVariant::Private &d = v.data_ptr();
    if (d.is_null || !d.typeInterface())
        return true;
    // Only a pointer can hold a null value; the library reads it.
    return (d.type().flags() & QMetaType::IsPointer) && v.isNull();
}

} // namespace qvn
