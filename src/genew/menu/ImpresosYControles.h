// Small form services: choosing a print format and its printer, holding a
// control's repainting, opening a pop-up menu under a control, the script of
// a temporary copy of a table and the prefix of an XML namespace.
#pragma once

#include <QString>

namespace qvn {

class TControl;
class TPopupMenu;

// The print format of the document type the user picks and its printer:
// code + "|" + printer (the workstation's QMIMPRES row, else the print
// dialog's choice), or "Cancelar".
QString SeleccionarImpreso(const QString &TipoDocumento);

// Stops (true) or resumes (false) the control's repainting; resuming repaints it whole.
void LockControl(TControl *C, bool Lock);

// Opens the pop-up menu at the control's lower-left corner. Opciones is not read.
void ShowPopUpMenu(TPopupMenu *PopUpMenu, TControl *Control, const QString &Opciones);

// The creation script of the structure with every table named "TEMP_" + name.
QString GetScriptTablaTemporal(const QString &EstructuraTabla, const QString &Opciones);

// The prefix the XML text binds to the namespace UniversalLocation: "" for a
// default declaration or none. Opciones is not read.
QString GetXMLNameSpace(const QString &Texto, const QString &UniversalLocation, const QString &Opciones);

} // namespace qvn
