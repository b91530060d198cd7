// The EDI data module (global instance MDOdette): the EDI parameters
// (PARAODET) and the Facturae writer, which turns one issued invoice into a
// Facturae 3.2, 3.2.1 or 3.2.2 document, checks 3.2.1 and 3.2.2 documents
// against the published schema of the "XSD" folder before they are signed,
// saves it where the user chooses and has it signed beside it (the name up
// to its first "." + "_signed.xml") under the Facturae policy of the
// settings URLPoliticaFirmaFacturae and HashPoliticaFirmaFacturae (the
// published policy by default).
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <functional>

namespace qvn {

class TQVNTable;

class TMDOdette : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDOdette(TComponent *AOwner = nullptr);
    ~TMDOdette() override;

    // PARAODET: ContadorEtiquetas, DireccionProveedor. The platform's access
    // key is stored encrypted: a post encrypts one typed or left in the clear.
    TQVNTable *Parametros = nullptr;
    bool MetodoExtImplementado(const QString &NombreMetodo) const;

    // The path of the save dialog once it closes (the proposed one when
    // cancelled); empty when the generation stopped before it.
    QString GenerarFacturae(int NumeroFactura, const QString &OficinaContable, const QString &OrganoGestor,
                            const QString &UnidadTramitadora, const QString &OrganoProponente, bool Esquemav32,
                            bool Esquemav321, bool Esquemav322);
    // The document's text (one line) of the invoice, or empty with the
    // warning shown; the questions of the writer are asked here.
    QString DocumentoFacturae(int NumeroFactura, const QString &OficinaContable, const QString &OrganoGestor,
                              const QString &UnidadTramitadora, const QString &OrganoProponente, bool Esquemav32,
                              bool Esquemav321, bool Esquemav322);
    // Decimals 4, 6 and 8 as asked, any other count 2; "." and no grouping.
    static QString FormatearNumeroFacturae(int Decimales, const Decimal &Valor);
    // "J" for an identifier between "A" and "zzzz" (ordinal), else "F".
    static QString TipoPersonaFacturae(const QString &CIF);
    // The alpha-3 code of an alpha-2 country code ("ESP" for "ES" or empty).
    static QString CodigoPaisFacturae(const QString &CodigoISO);

    // The platform account of PARAODET, its access key decrypted (empty when
    // this installation cannot decrypt it); both empty without the table.
    struct TCuentaGaiaNet
    {
        QString Usuario, Clave;
    };
    static TCuentaGaiaNet CuentaGaiaNet();
    // Sends a document (type "Oferta", ...) to the Gaia Net exchange
    // platform; the reply text, empty when sent. The platform has no client
    // here yet: the reply says it is not available.
    static QString EnviarDocumentoGaiaNet(const QString &TipoDocumento, int NumeroDocumento, int IdDocumentoPlataforma,
                                          const QString &Formato);
    // The platform's manifest of one file, its values through the XML writer.
    static QString GetManifestGaiaNet(const QString &Protocolo, const QString &PathArchivo,
                                      const QString &CIFDestinatario, const QString &TipoDocumento,
                                      const QString &NumeroDocumento, const QString &FechaDocumento,
                                      const QString &Cultura);
    // Uploads the file with its manifest: the platform's document id, or 0
    // after saying so. The platform has no client here yet: always 0.
    static int EnviarArchivoGaiaNet(const QString &PathArchivo, const QString &Manifest);
    // The folder of the documents for the platform (PARAODET.CarpetaDocumentosGAIANET).
    QString CarpetaDocumentosGaiaNet();
    // The Facturae of an invoice to be mailed (GanchosPlataforma.h): with the
    // customer's administrative centres as the electronic invoice dialog
    // confirms them (nothing when cancelled), else schema 3.2.2 without
    // centres and no mail; its signed copy when one was written.
    QString FacturaeParaCorreo(int NumeroFactura, int CodigoCliente, bool &EnviarCorreo);
    // The Facturae of an invoice as the invoice history asks for it
    // (GanchosPlataforma.h): with the customer's administrative centres as the
    // dialog confirms them, else version 3.2.2 when the user asks for it and
    // 3.2.1 otherwise; its signed copy when one was written.
    QString FacturaeFactura(int NumeroFactura, int CodigoCliente);

private:
    // The Facturae through the dialog when the customer has administrative
    // centres (ConCentros set once written), else as SinCentros writes it; the
    // signed copy when there is one, empty when no file was written.
    QString FacturaeCliente(int NumeroFactura, int CodigoCliente, const std::function<QString()> &SinCentros,
                            bool &ConCentros);

public:
    // The signer (the suite's TbcFacturaE.FirmarFacturaE); tests replace it.
    std::function<bool(const QString &Archivo, const QString &Huella, QString &Msg)> FirmadorFacturae;
};

// The hook module's writer: an empty stand-in, none of its hooks implemented.
struct TMDOdetteExt
{
    static QString GenerarFacturae(int, const QString &, const QString &, const QString &, const QString &, bool, bool,
                                   bool)
    {
        return {};
    }
};

extern TMDOdette *MDOdette;

// Registers the EDI data module with the company's data modules.
void RegistrarModulosEDI();

} // namespace qvn
