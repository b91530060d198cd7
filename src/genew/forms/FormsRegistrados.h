// The names of every form class the modules registered with the launcher,
// for the checks that go over all of them (each opens inside the main
// window, labels whole, Enter in reading order).
#pragma once

#include <QStringList>

namespace qvn {

// Sorted by name.
QStringList FormsRegistrados();

} // namespace qvn
