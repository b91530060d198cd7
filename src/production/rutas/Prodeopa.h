// "Maestro de Especificaciones Proveedor-Operación" (fPRODEOPA): what a
// supplier charges, and how long it takes, for one operation of an article's
// route done outside (PROVOPE, keyed by supplier, article, route and
// operation), with its ranges of dates and quantities in PROVOPER on the page
// "Rango", on the record master of agreed terms with its three popup
// commands over the price of every row shown. Saving a row of terms gives
// the route's operation bought from that supplier its price again
// (agreed price × the operation's purchase factor).
#pragma once

#include <masters/Factecla.h>
#include <platform/rtl/Decimal.h>

namespace qvn {

// The agreed price that gives an operation its price back through
// its purchase factor: price ÷ factor to 2 decimals, a factor of 0 counting as 1.
Decimal PrecioEspecificacionDeOperacion(const Decimal &PrecioOperacion, const Decimal &Factor);

class TfPRODEOPA : public TFormEspecificacion
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfPRODEOPA(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfPRODEOPA() override;

    bool ValidarEspecificacion(TControl *Control) override;
    void Table1CalcFields(TDataSet *DataSet);
    void CampoClaveOperacionExit(TComponent *Sender);
    void EditCodigoArticuloExit(TComponent *Sender);
    void EditCodigoRutaExit(TComponent *Sender);

protected:
    // A key part's search: the supplier, the article, the route (article and
    // route) or the operation (article, route and operation) into the row.
    void BuscarDatosEdit(TComponent *Sender) override;
    // The ranges of these terms alone go with them.
    void ComprobarEliminacion() override;

private:
    // The route's operation bought from the terms' supplier takes its price.
    void ActualizarPrecioOperacion();
    // The key part's value: what its edit shows when Control is that edit, else the row's.
    QString Valor(TControl *Control, const QString &Campo) const;
    QVariantList Clave() const;
    bool cambioOperacion_ = false;
};

TDeclaracionMaestro DeclaracionEspecificacionesOperacion();

} // namespace qvn
