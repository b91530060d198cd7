#include "ParametrosEDI.h"

namespace qvn {

int ClienteFTP = 0;
int ClienteEDIFactura = 0;
int NumeroFacturaEDIDesde = 0, NumeroFacturaEDIHasta = 0;
QDate FechaFacturaEDIDesde, FechaFacturaEDIHasta;

} // namespace qvn
