// Strict conversions of variant values, with the platform's error texts: a
// value that is not a number of the asked kind raises EConvertError instead of
// silently becoming 0. Numbers are read in the program's own convention (a
// point or a comma as decimal separator), never with the machine's locale.
#pragma once

#include <QVariant>

namespace qvn {

qint64 VarToInt64(const QVariant &value);
double VarToFloat(const QVariant &value);
bool VarToBool(const QVariant &value);

} // namespace qvn
