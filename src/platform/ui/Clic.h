// A click on a control that has no click event of its own (a label, an
// image): the left mouse button released over it runs the handler.
#pragma once

#include <functional>

class QWidget;

namespace qvn {

void AsignarClic(QWidget *Control, std::function<void()> Clic);

} // namespace qvn
