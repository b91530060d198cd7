// The exchange platform (Gaia Net) and the electronic invoice as the sales
// documents reach them: the EDI module builds on the sales documents and
// fills these when it registers. Empty until then, when nothing is sent.
#pragma once

#include <QString>
#include <functional>

namespace qvn {

struct TGanchosPlataforma
{
    // A file uploaded with its manifest (protocol "PDF_EMAIL", "BULK_PARTIES"
    // or "PREFERENCES", the values that do not apply empty): the platform's
    // document id, 0 when the upload failed (it says why).
    std::function<int(const QString &Protocolo, const QString &PathArchivo, const QString &CIFDestinatario,
                      const QString &TipoDocumento, const QString &NumeroDocumento, const QString &FechaDocumento,
                      const QString &Cultura)>
        EnviarArchivoGaiaNet;
    // The folder of the files for the platform (PARAODET.CarpetaDocumentosGAIANET).
    std::function<QString()> CarpetaDocumentosGaiaNet;
    // The Facturae of an invoice to be mailed, its signed copy when there is
    // one; empty when cancelled or not written. EnviarCorreo is set when the
    // customer's administrative centres were confirmed in the electronic
    // invoice dialog; without centres the file is written and not mailed.
    std::function<QString(int NumeroFactura, int CodigoCliente, bool &EnviarCorreo)> FacturaeParaCorreo;
    // The Facturae the user asks for from the invoice history: through the
    // electronic invoice dialog for a customer with administrative centres,
    // else in version 3.2.2 or 3.2.1 as the user answers; its signed copy when
    // there is one; empty when cancelled or not written.
    std::function<QString(int NumeroFactura, int CodigoCliente)> FacturaeFactura;
};

TGanchosPlataforma &GanchosPlataforma();

} // namespace qvn
