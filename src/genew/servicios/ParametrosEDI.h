// The parameters the EDI programs read when they are created: a document form
// sets them just before it opens the program by name (the customer's FTP
// mailbox, the exports' customer and ranges).
#pragma once

#include <QDate>

namespace qvn {

// "Consulta del Buzón FTP": the customer whose mailbox is shown (0: none).
extern int ClienteFTP;
// "Exportación de Mensajes EDI de Facturas": the customer and the invoices exported.
extern int ClienteEDIFactura;
extern int NumeroFacturaEDIDesde, NumeroFacturaEDIHasta;
extern QDate FechaFacturaEDIDesde, FechaFacturaEDIHasta;
// "Exportación de Mensajes EDI de Respuesta de Pedidos de Cliente": the customer (0: none) and its orders.
extern int RespuestaCodigoCliente, RespuestaDesdeRegistro, RespuestaHastaRegistro;
extern QDate RespuestaDesdeFecha, RespuestaHastaFecha;
// "Exportación de Mensajes EDI de Expediciones": the customer (0: none), its notes and the arrival date.
extern int ExpedicionCodigoCliente, ExpedicionDesdeAlbaran, ExpedicionHastaAlbaran;
extern QDate ExpedicionDesdeFecha, ExpedicionHastaFecha, ExpedicionFechaLlegada;

} // namespace qvn
