// The warehouse module's detail viewers and trees, over the figures of
// MDAlmacen. Each viewer shows the documents behind a figure read-only in the
// shared list dialog (nothing for an empty code or 0): the order lines of an
// article still to ship, receive or manufacture, the operations that reserve
// it, the movements of a document, a customer's or supplier's pending
// quotations, orders, delivery notes or receipts and invoices. The trees fill
// a plain outline, cleared first: past 20 levels the user may stop (a silent
// process goes on), past 100 the building stops with a warning.
#pragma once

#include "Outline.h"

#include <QString>

namespace qvn {

void VerDetalleCantidadPendienteEnviar(const QString &CodigoArticulo);
void VerDetalleCantidadPrevistoEnviar(const QString &CodigoArticulo);
void VerDetalleCantidadPendienteRecibir(const QString &CodigoArticulo);
void VerDetalleCantidadPendienteFabricar(const QString &CodigoArticulo);
void VerDetalleCantidadReservadaFabricacion(const QString &CodigoArticulo);
// NumeroDocumento: a number, optionally "/" and a line (any other text lists
// nothing); TiposMovimiento: codes separated by ",".
void VerDetalleMovimientosDocumento(const QString &NumeroDocumento, const QString &TiposMovimiento);
// Ordered first by the column the user picks among the statement's.
void VerDetalleOfertasPendientesCliente(int CodigoCliente);
void VerDetallePedidosPendientesCliente(int CodigoCliente);
void VerDetalleAlbaranesPendientesCliente(int CodigoCliente);
void VerDetalleFacturasCliente(int CodigoCliente);
void VerDetalleOfertasPendientesProveedor(int CodigoProveedor);
void VerDetallePedidosPendientesProveedor(int CodigoProveedor);
void VerDetalleRecepcionesPendientesProveedor(int CodigoProveedor);
void VerDetalleFacturasProveedor(int CodigoProveedor);

// An article's components by route (nodes "component;route;sequence;
// quantity;type"): Modo "Normal" expands only sub-assemblies, "Nivel 1" only
// the article, any other every node.
void CreaOutlineArticulo(const QString &CodigoArticulo, const QString &CodigoRuta, const QString &Modo,
                         TOutline &Outline1);
// A production order's article as the order records it (component codes).
void CreaOutlineArticuloOF(int NumeroOrden, TOutline &Outline1);
// The orders that hang from an order (ORDEN by its "Clave4" index).
void CreaOutlineOF(int NumeroOrden, TOutline &Outline1);

} // namespace qvn
