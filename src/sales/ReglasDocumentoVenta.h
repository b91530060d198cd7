// What the rules of a sales document's entry (an order, a quotation, a
// delivery note) add to every document's (ReglasDocumento.h): the payment
// method and VAT modality the document's series gives, which a document
// numbered without series forgets.
#pragma once

#include <genew/maestros/ReglasDocumento.h>

namespace qvn {

class TReglasDocumentoVenta : public TReglasDocumento
{
public:
    using TReglasDocumento::TReglasDocumento;

    int FormaPagoSerie = 0;
    QString ModalidadIVASerie;

    void SinSerie() override;
};

} // namespace qvn
