// Strict conversions of variant values, with the platform's error texts: a
// value that is not a number of the asked kind raises EConvertError instead of
// silently becoming 0. Texts are read with the program's conventions; a point
// is also taken as the decimal separator, as values written by code use it.
#pragma once

#include <QVariant>

namespace qvn {

qint64 VarToInt64(const QVariant &value);
double VarToFloat(const QVariant &value);
bool VarToBool(const QVariant &value);

} // namespace qvn
