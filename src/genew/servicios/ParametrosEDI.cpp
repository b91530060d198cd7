#include "ParametrosEDI.h"

namespace qvn {

int ClienteFTP = 0;
int ClienteEDIFactura = 0;
int NumeroFacturaEDIDesde = 0, NumeroFacturaEDIHasta = 0;
QDate FechaFacturaEDIDesde, FechaFacturaEDIHasta;
int RespuestaCodigoCliente = 0, RespuestaDesdeRegistro = 0, RespuestaHastaRegistro = 0;
QDate RespuestaDesdeFecha, RespuestaHastaFecha;
int ExpedicionCodigoCliente = 0, ExpedicionDesdeAlbaran = 0, ExpedicionHastaAlbaran = 0;
QDate ExpedicionDesdeFecha, ExpedicionHastaFecha, ExpedicionFechaLlegada;

} // namespace qvn
