// The items of a grid's pop-up menu: one item by its name, caption and
// handler; the three "Filtrar Registros por Valor ..." items (equal to, from,
// up to), added in that order with one handler: the handler tells the
// operator by the item's name (see genew/servicios/FiltroValor.h), so the
// names keep each form's own spelling; and the pop-up's shortcuts taken from
// the form's key preview.
#pragma once

#include <platform/base/TComponent.h>
#include <platform/ui/VirtualKeys.h>

#include <QString>

namespace qvn {

class TForm;
class TMenuItem;
class TPopupMenu;

struct TOpcionesFiltroValor
{
    // How the form spells the equal-to item ("IgualA", "Iguala", "Igual") and
    // what follows each of the three names.
    QString Igual = QStringLiteral("IgualA");
    QString Sufijo = QStringLiteral("1");
    // Ctrl+I, Ctrl+D and Ctrl+H, for the forms that filter from the keyboard.
    bool Atajos = false;
};

struct TItemsFiltroValor
{
    TMenuItem *IgualA = nullptr;
    TMenuItem *Desde = nullptr;
    TMenuItem *Hasta = nullptr;
};

// An item owned by Form appended to Menu; the caption "-" makes a separator.
TMenuItem *AgregarItemMenu(TForm &Form, TPopupMenu &Menu, const QString &Nombre, const QString &Caption,
                           const TNotifyEvent &Click = {});

// Items owned by Form, appended to Menu.
TItemsFiltroValor AgregarItemsFiltroValor(TForm &Form, TPopupMenu &Menu, const TNotifyEvent &Click,
                                          const TOpcionesFiltroValor &Opciones = {});

// A key the form previews that is the shortcut of an item of the pop-up
// menu clicks that item, as the pop-up of the control in use would take it;
// true when one was clicked (the key is then spent).
bool AtajoMenuEmergente(TPopupMenu &Menu, Word &Key, TShiftState Shift);

} // namespace qvn
