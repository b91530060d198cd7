/*
 * Offers a key to three takers in a fixed order, and the first that accepts it ends the search.
 */
#include "TeclasConsulta.h"

#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <platform/ui/TForm.h>

namespace qvn {

void TeclaConsulta(TForm &Form, Word &Key, TShiftState Shift, const TTeclasConsulta &Teclas)
{
    if (Key == vk::VK_F9 && (!Teclas.F9SinMayusculas || !Shift)) {
        // Cleared before Aplicar runs, so the key already counts as used.
        Key = 0;
        Teclas.Aplicar();
        return;
    }
    if (Teclas.Rejilla && Teclas.Menu && Form.ActiveControl() == Teclas.Rejilla &&
        AtajoMenuEmergente(*Teclas.Menu, Key, Shift))
        return;
    ServiciosFormularios().FormKeyDownStandard(Form, Key, Shift);
}

} // namespace qvn
