// "Vencimientos Calculados" (fCCOMVENC): the payables (PAGO) of one purchase
// invoice in a grid, opened by the invoicing of a goods receipt once the due
// dates are written. The opener sets the invoice (supplier and its invoice
// number, the accounting company) and calls FiltrarPagos; until then no row
// shows. A new row takes the invoice's year, register number, date, payment
// method, bank data, currency and rate, the supplier's account and paying
// bank, "Iniciativa Propia" and the next order number; a row needs a due
// date, an amount other than 0 and one of the three situations, and its
// order number is its key.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

TDeclaracionMaestro DeclaracionVencimientosCalculados();

class TfCCOMVENC : public TFormMaestro
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfCCOMVENC(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    // Set by the opener.
    QString NumeroFactura;
    QString CodigoProveedor;
    int EmpresaContable = 0;

    // Shows the payables of the invoice set; false (warned) when it does not exist.
    bool FiltrarPagos();

    void FormCreateVencimientos(TComponent *Sender);
    void PagoBeforeInsert(TDataSet *DataSet);
    void PagoNewRecord(TDataSet *DataSet);
    void PagoBeforePost(TDataSet *DataSet);
    void DBGrid1ColExitVencimientos(TComponent *Sender);
    void DocumentacionElectronica1VencimientosClick(TComponent *Sender);

    // The refusal of a row's column ("" when it passes): every column when Campo is empty.
    QString ComprobarPago(const QString &Campo) const;

private:
    QVariantMap Factura() const;
    QVariantMap factura_; // the invoice read by the insert that is under way
};

} // namespace qvn
