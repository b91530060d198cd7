// "Listado de Certificados de Calidad" (fCALILCER): the certificates of the
// documents and batches chosen (CertificadosCalidad.h), one per document with
// its reports grouped or one per report, printed in a format of the type
// "Certificado Calidad". The delivery-note entry presets its documents,
// batches and lines (ParametrosListadosCalidad.h).
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

class TMemo;

class TfCALILCER : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfCALILCER(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;

    TMemo *NumerosLote = nullptr, *NumerosDocumento = nullptr;
    TCheckBox *AgruparInformesPorDocumento = nullptr;
};

} // namespace qvn
