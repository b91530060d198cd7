// The generated eco-tax lines (9000 up) of a sales document of a "Nacional"
// customer: one per eco article (ECOARTIC) of its lines, the quantities
// summed, in the order of the eco articles' codes, priced at the eco
// article's last rate with the customer's VAT for the modality of the
// document's series. The order and the delivery note keep them alike.
#pragma once

#include <QString>

namespace qvn {

struct TDocumentoEco
{
    QString TablaLineas;    // "LPEDIDO", "LALBARAN"
    QString CampoDocumento; // "NumeroRegistro", "NumeroAlbaran"
    int Numero = 0;
    int CodigoCliente = 0;
    int CodigoMoneda = 0;
};

inline constexpr int PrimeraLineaEco = 9000;

// Deletes the document's lines 9000 up and writes them again, as one unit of
// work joining the caller's; nothing for a customer that is not "Nacional"
// or a company without eco articles. "" when done, else the reason.
QString GenerarLineasEco(const TDocumentoEco &Documento);

} // namespace qvn
