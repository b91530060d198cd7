// The state of an inspection report from its lines, and when its lines make
// it complete: the rules the inspection entry judges every store by.
#pragma once

#include <QString>

namespace qvn {

enum class TCompletitudInspeccion
{
    Incompleto,         // a line "Pendiente" comes first
    CompletoConRechazo, // a line "No Aceptado" comes first
    Completo            // neither
};

// The stored lines in line order; the first "Pendiente" or "No Aceptado" decides.
TCompletitudInspeccion CompletitudInspeccion(int NumeroInforme);
// The report's state from its lines: "Pendiente" when any line is (always for
// a "PP:" reference), else "Retenido" when any line is, else "Terminado";
// false, told, when the report is missing or cannot be stored.
bool AsignaEstadoInspeccionLineas(int NumeroInforme);
// Every line "Pendiente" or "Retenido" takes Estado; when one changed, an
// "Aceptado" report is posted and the state assigned (through the hooks).
void CumplimentaInspeccionLineas(int NumeroInforme, const QString &Estado);

} // namespace qvn
