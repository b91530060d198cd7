// The keys of the query windows (a range applied to a grid of results): F9
// applies the range, a shortcut of the grid's pop-up menu runs its item while
// the grid has the focus, and every other key goes to the standard handler.
#pragma once

#include <platform/ui/VirtualKeys.h>

#include <functional>

namespace qvn {

class TControl;
class TForm;
class TPopupMenu;

struct TTeclasConsulta
{
    // What F9 runs: the form's pbAplicarClick.
    std::function<void()> Aplicar;
    // The grid whose pop-up menu's shortcuts the form takes while the grid has the focus; none without.
    TControl *Rejilla = nullptr;
    TPopupMenu *Menu = nullptr;
    // F9 with a shift key held goes to the standard handler instead.
    bool F9SinMayusculas = false;
};

// The form's key preview (FormKeyDown) of a query window.
void TeclaConsulta(TForm &Form, Word &Key, TShiftState Shift, const TTeclasConsulta &Teclas);

} // namespace qvn
