// The rules of the non-conformity reports (NOCONFM) that their entry form
// runs without a window: the next report number and the resolving of a
// report by a follow-up one. A report is resolved and its follow-up stored
// together or not at all; the follow-up takes the next free number, moving
// past numbers another workstation took meanwhile (a bounded number of times).
#pragma once

#include <QString>

namespace qvn {

// The highest report number + 1 (1 for an empty table), read without locks.
int SiguienteInformeNC();
// Resolves report NumeroInforme by a follow-up report of type TipoNC
// ("Inutilidad" or "Recuperable"): the old one becomes "Resuelto" and a copy
// of every one of its fields is stored under the next number, dated today,
// "No Resuelto", its reasons headed by the line "Este Informe ha sido creado
// al resolver el Informe de No Conformidad: " + the old number. A resolved
// report is resolved again only when PuedeRevocar. Answers the new number,
// or 0 once the user was told why nothing changed.
int ResolverInformeNC(int NumeroInforme, const QString &TipoNC, bool PuedeRevocar);

} // namespace qvn
