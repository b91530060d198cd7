#include "SesionAplicacion.h"

namespace genew {

TSesionAplicacion SesionAplicacion;

} // namespace genew
