// "Listado de Etiquetas ODETTE" (fODETLETI): the Odette transport labels of
// a range of label codes, from the rows the packing step wrote
// (ListadoEtiquetasOdette.h), in a format of the kind "Etiqueta ODETTE" or
// the customer's own, with a send date printed on every label or each
// label's own date, several labels and copies per row. The packing list opens
// it on the labels it has just written (EtiquetaOdetteDesde, EtiquetaOdetteHasta,
// FechaEnvioEtiquetasOdette, the codes reset when it is created).
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

class TComboBox;

class TfODETLETI : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfODETLETI(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;
    // The print run of the range typed: one document per label row.
    void Listado();

    TEdit *DesdeCodigo = nullptr, *HastaCodigo = nullptr, *NumeroEtiquetas = nullptr, *NumeroCopias = nullptr;
    TComboBox *FechaEnvio = nullptr;

private:
    bool ParametrosValidos();
};

} // namespace qvn
