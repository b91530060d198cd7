#include "SesionAplicacion.h"

namespace qvn {

TSesionAplicacion SesionAplicacion;
QString TituloInformePersonalizado;

} // namespace qvn
