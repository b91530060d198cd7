// The accounting's database-side objects, registered once in the engine's
// registry: the function fnZembro_GetEjercicio (the fiscal year of a date in
// the company of the calling statement) and the view of working days
// vwZembro_CalendarioLaboral (the days the company's CALLABOR marks "SI"),
// and the views of the invoices not computed in the tax returns,
// vwZembro_EmitidasNoComputables and vwZembro_RecibidasNoComputables (the
// register rows whose NoComputable is "SI").
#pragma once

namespace qvn {

void RegistrarObjetosBDContabilidad();

} // namespace qvn
