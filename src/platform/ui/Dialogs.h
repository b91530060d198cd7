// The platform's plain message box (ShowMessage): the text with an OK button,
// the application's title as caption, shown modally (scriptable like any
// modal form, as the form named "MessageBox").
#pragma once

#include <QString>

namespace qvn {

void ShowMessage(const QString &Msg);

} // namespace qvn
