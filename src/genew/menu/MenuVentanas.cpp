#include "MenuVentanas.h"

#include "Pedimenu.h"

#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/TForm.h>

namespace qvn {

void OnClickWindowMenu(TComponent *Sender)
{
    auto *ventanas = dynamic_cast<TMenuItem *>(Sender);
    if (!ventanas)
        return;
    while (ventanas->Count() > 1)
        delete ventanas->Items(ventanas->Count() - 1);
    TForm *principal = Application().MainForm();
    if (!principal || principal->MDIChildCount() == 0)
        return;
    auto *separador = new TMenuItem(ventanas->Owner());
    separador->SetCaption(QStringLiteral("-"));
    ventanas->Add(separador);
    TForm *activo = principal->ActiveMDIChild();
    for (int i = 0; i < principal->MDIChildCount(); ++i) {
        TForm *hijo = principal->MDIChildren(i);
        auto *entrada = new TMenuItem(ventanas->Owner());
        entrada->SetCaption(hijo->Caption());
        entrada->SetChecked(hijo == activo);
        entrada->SetOnClick(&OnClickWindowMenuSubItem);
        ventanas->Add(entrada);
    }
    AsignarDrawItem(ventanas);
}

void OnClickWindowMenuSubItem(TComponent *Sender)
{
    auto *entrada = dynamic_cast<TMenuItem *>(Sender);
    TForm *principal = Application().MainForm();
    if (!entrada || !principal)
        return;
    const QString caption = QString(entrada->Caption()).remove(u'&');
    for (int i = 0; i < principal->MDIChildCount(); ++i)
        if (TForm *hijo = principal->MDIChildren(i); hijo->Caption() == caption) {
            hijo->Show();
            return;
        }
}

} // namespace qvn
