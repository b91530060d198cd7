// The TicketBAI data module (global instance MDTicketBAI): the settings of
// section "TBAI" of the invoicing parameters' CfgOrganismoTributario (test
// mode reads the "...Pruebas" addresses), the chained series, the
// certificate checks, the TicketBAI identifier and QR address of a signed
// invoice; the invoice and cancellation documents written from the fiscal
// model and chained to the previous invoice; their signature, schema check
// and storage with the invoice; their sending to the territory's service
// (or its queueing) with the reply logged in LOGSII and the invoice's state
// moved. ModoDemo holding "TicketBAIDemo" simulates the services; it is
// refused while Modo is "Real", since its placeholder signature would
// chain into real invoices.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QVariantMap>
#include <functional>

namespace qvn {

struct TPeticionHTTP;

class TMDTicketBAI : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDTicketBAI(TComponent *AOwner = nullptr);
    ~TMDTicketBAI() override;

    // Settings, identifier and QR code (MDTicketBAI.cpp).
    QString ValorConfiguracionTBAI(const QString &Clave, bool IgnorarModo) const;
    // Whether the settings hold the test-mode text "Modo=Pruebas".
    bool EsModoPruebas() const;
    static bool EsModoDemo();
    static bool EsSerieFacturaEncadenada(const QString &FuncionSerie);
    bool EsCertificadoValido(const QString &HuellaDigital, QDateTime &FechaExpiracion, QString &Msg);
    // The setting that holds the QR code's base address of the company's
    // territory ("URLQRGipuzkoa", ...); empty outside TicketBAI.
    QString ClaveURLQR() const;
    // Both empty when the invoice is 0 or unsigned.
    void SetTicketBAIValues(int NumeroFactura, QString &IdTicketBAI, QString &QRTicketBAI);
    static QString CRC8TicketBAI(const QString &Texto);
    static QString CodificarURL(const QString &Texto);
    // A POST of an XML document to the address with the tax authority's
    // client certificate; raises Exception("Error al configurar el
    // certificado digital.") when the store does not hold it.
    static TPeticionHTTP PrepararPeticionTBAI(const QString &URL);
    QString ValorElementoXMLGuardado(const QString &IdObjeto, const QString &ClaveTabla, const QString &EtiquetaInicio,
                                     const QString &EtiquetaFin);
    // The schema folder of a format ("ticketbai", "lroe") under the program's "XSD" folder.
    static QString CarpetaXSD(const QString &Formato);

    // Documents (DocumentosTicketBAI.cpp).
    QString GetXMLTicketBAI(int NumeroFactura);
    QString GetXMLAnulaTicketBAI(int NumeroFactura);
    static QString FormatearCantidadTBAI(const QString &Version, const Decimal &Cantidad);
    static QString FormatearImporteUnitarioTBAI(const QString &Version, const Decimal &Importe,
                                                const Decimal &Cantidad);
    // The invoice row with the previous invoice's columns of the chain; empty when none.
    QVariantMap PrepararConsultaEncadenamiento(int NumeroFactura, int NumeroFacturaAnterior);
    static void SerieNumeroDeXMLGuardado(const QString &Archivo, QString &Serie, QString &Numero);
    static QString VersionSoftwareTBAI();
    // The software block's values from [TicketBAI] of FABRICANTE.INI.
    static QString ValorSoftwareTBAI(const QString &Clave);

    // Signing and storage (FirmaTicketBAI.cpp). "" or "Error: ...".
    QString FirmarTicketBAI(int NumeroFactura);
    void FirmarTicketBAIAnulada(int NumeroFactura);
    // The signer (the suite's TbcTicketBAI.Firmar); tests replace it.
    using TFirmador = std::function<bool(const QString &Archivo, const QString &Huella, const QString &Ubicacion,
                                         const QString &UrlPolitica, const QString &HashPolitica, QString &Msg)>;
    TFirmador Firmador;

    // Sending and queueing (EnvioTicketBAI.cpp).
    QString EnviarTicketBAI(int NumeroFactura, const QString &Accion);
    void EnviarTicketBAI_Async(int NumeroFactura, const QString &Accion);
    // Tries of a transfer that broke after the request went out, and the pause before each retry.
    static constexpr int IntentosEnvio = 3;
    // The replies of a batch (lines "invoice|text") in the reply report.
    static void MostrarMsgEnviarTicketBAI(const QString &TextoMsg);
    // True when signed invoices wait to be sent: the user is told and, with
    // the right to it, the sending form "fTBAISRVE" opens.
    bool CheckFacturasTBAIPendientes();
    static std::function<void(int Milisegundos)> &Pausa();

    // Corrections through the territory's Zuzendu service (ZuzenduTicketBAI.cpp).
    // Situacion and SituacionTBAI are the invoice's current values; the
    // result is the reply's text, an "Error: ..." or empty when nothing was sent.
    QString EnviarZUZENDU(int NumeroFactura, const QString &Situacion, const QString &SituacionTBAI);
    // The documents after their schema check, "Error: ..." when it fails, empty without the invoice.
    QString GetXMLZuzenduAlta(int NumeroFactura, const QString &Accion);
    QString GetXMLZuzenduAnula(int NumeroFactura);

    // The territory's query service (ConsultaTicketBAI.cpp): the invoice
    // entries it holds of one invoice (NumeroFactura 1 or more) or of the
    // dates of a year, page after page. MsgError is empty on success, else
    // "Error: ..." with the entries of the pages read before.
    struct TDetalleKontsulta
    {
        QString SerieFactura;
        QString NumFactura;
        QString FechaExpedicionFactura;
        QString EstadoRegistro;
        QString Xml; // the entry as the service wrote it
    };
    using ResultadoKontsulta = QList<TDetalleKontsulta>;
    ResultadoKontsulta ConsultarTicketBAI(int Ejercicio, int NumeroFactura, const QString &DesdeFecha,
                                          const QString &HastaFecha, QString &MsgError);
    // Pages a query reads at most: a service that never says the last page came does not hold it forever.
    static constexpr int PaginasKontsulta = 1000;

private:
    QString cfg() const;
    // The document checked against the schema file of the "ticketbai" folder:
    // the document, or "Error: ..." (a copy kept as "TBAI_ZUZENDU_" + N when Copia).
    // The settings' Version as schema files end: "1-2.xsd".
    QString VersionEsquema() const;
    QString comprobarDocumento(int NumeroFactura, const QString &Documento, const QString &Esquema, bool Copia);
    // The body of the reply to a document posted with the tax authority's
    // certificate, broken transfers tried again (IntentosEnvio); raises the last failure.
    QByteArray publicarTBAI(const QString &Direccion, const QString &Documento, QString &UltimoError);
    QString FirmarDocumento(int NumeroFactura, bool Anulada);
    QString escribirDocumento(int NumeroFactura, bool Anulada);
    // The Bizkaia path of the sending: the LROE return posted to Batuz and its reply processed.
    QString enviarLROE(int NumeroFactura, const QString &Accion, const QString &Direccion, const QString &Modelo);
};

extern TMDTicketBAI *MDTicketBAI;

} // namespace qvn
