// Rounding helpers of prices and rates beyond those of FuncionesValores.h:
// a price to a multiple of a rate's rounding step, and the test that tells
// a leftover of float arithmetic from a real quantity or rate.
#pragma once

#include <platform/rtl/Decimal.h>

namespace qvn {

// To a multiple of the step, halves away from zero; unchanged for step 0.
Decimal RedondearAMultiplo(const Decimal &valor, const Decimal &multiplo);
// A quantity or rate this close to zero (0.00001 at most) is none.
bool EsCero(const Decimal &valor);

} // namespace qvn
