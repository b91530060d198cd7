#include "SesionAplicacion.h"

namespace qvn {

TSesionAplicacion SesionAplicacion;

} // namespace qvn
