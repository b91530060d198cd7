// The automatic invoicing of a goods receipt (TfCCOMFAC3, made for one run
// and freed after it): the supplier's invoice number and date asked, the
// receipt's un-invoiced lines described in the work table, then the invoice
// written as one unit of work: its register entry (RECIBIDA, numbered by
// accounting), the header (FACTURAC) with its totals per VAT rate, the lines
// marked (a line another run marked meanwhile fails the run), the due dates
// (TMDCompras::CalcularVencimientosFactura) and, for intra-community
// purchases, the trade statistics (INTRSTAT). Any failure leaves nothing
// written and says why in Motivo.
#pragma once

#include <purchasing/TotalesCompra.h>

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QString>

namespace qvn {

class TDataSet;
class TQVNTable;

class TfCCOMFAC3 : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TfCCOMFAC3(TComponent *AOwner = nullptr);
    // Closes and drops the work table; a failure of either is ignored.
    ~TfCCOMFAC3() override;

    // Invoices the receipt's un-invoiced lines: the supplier's invoice number
    // written, or "" when the receipt does not exist (nothing asked), an
    // answer was refused or the run failed (Motivo says why).
    QString FacturacionAutomatica(int NumeroRegistro);
    // Writes the invoices the work table describes, each one whole or not at
    // all; false at the first that could not be (Motivo says why).
    bool ActualizarFacturas();
    // The totals of the invoice of the supplier's invoice number, from the
    // lines marked with it in the work table's receipts, into Totales.
    void CalcularTotalesFactura(int CodigoProveedor, const QString &NumeroFactura);
    // The trade statistics rows of the invoice's lines; "" or the reason.
    QString ActualizarDatosIntrastat(int CodigoProveedor, const QString &NumeroFactura);
    void CreacionTablaTemporal();
    void TemporalFilterRecord(TDataSet *DataSet, bool &Accept);

    TQVNTable *Temporal = nullptr;

    // The run's state.
    Decimal PorcentajeRetencionIRPF;
    int EmpresaContable = 0;
    int ElEjercicio = 0;
    QDateTime FechaFactura;
    QString NumeroDocumentoContable;
    QString Origen;
    QString OrigenImputacion;
    bool Anticipo = false;
    TTotalesFacturaC Totales;
    // The register number of the last invoice written.
    int NumeroDocumento = 0;
    // Why the last run wrote nothing; empty after an invoice was written.
    QString Motivo;

private:
    QString EscribirFactura(int CodigoProveedor, const QString &NumeroFactura, const QList<qint64> &Registros,
                            const QList<QPair<qint64, int>> &Lineas);
    QString GrabarRecibida(int CodigoProveedor, const QString &NumeroFactura, const QString &Prefijo);
};

} // namespace qvn
