// Deleting an invoice from its history: the state of its receipts that
// forbids it, and the clean-up that goes before its row inside the
// deletion's unit of work: its receipts, its Intrastat entries, and its
// delivery notes released to be invoiced again or, for a rectifying invoice
// when the user asks, deleted with their stock movements. No widgets.
#pragma once

#include <QList>
#include <QVariantMap>

namespace qvn {

// "HayEfectosGestionados," when a receipt of the table ("COBRO" or "PAGO")
// has left the pending situations, "HayEfectosAgrupados," when a pending one
// belongs to a grouping; empty when neither.
QString EstadoEfectosFactura(const QList<QVariantMap> &Efectos, const QString &Tabla);

struct TEliminacionFactura
{
    int NumeroFactura = 0;
    bool Provisional = false;       // FACTURA2: no receipts, NumeroFacturaProvisional on the lines
    bool EliminarAlbaranes = false; // a rectifying invoice's notes go with it
    QString TablaEfectos = QStringLiteral("COBRO");
    int EmpresaContable = 0;
};

// Runs the clean-up in the caller's unit of work. Empty when done; else the
// warning it showed, and the caller abandons the deletion so that its unit
// of work undoes what was done.
QString LimpiarFacturaEliminada(const TEliminacionFactura &Eliminacion);

} // namespace qvn
