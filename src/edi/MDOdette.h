// The EDI data module (global instance MDOdette): the EDI parameters
// (PARAODET), the translator configurations (CFGEDI) and the customers' EDI
// settings (CLIENTE.CadenaConexionEDI) with their lookups; the inbound
// message store (DELINS, LDELINS), its readers (EDIFACT, VDA 4905, X12 850,
// XML, NexMart) and header preview, and the customer orders made from stored
// messages; and the Facturae writer, which turns one issued invoice into a
// Facturae 3.2, 3.2.1 or 3.2.2 document, checks 3.2.1 and 3.2.2 documents
// against the published schema of the "XSD" folder before they are signed,
// saves it where the user chooses and has it signed beside it (the name up
// to its first "." + "_signed.xml") under the Facturae policy of the
// settings URLPoliticaFirmaFacturae and HashPoliticaFirmaFacturae (the
// published policy by default).
#pragma once

#include "PlantillaEDI.h"

#include <platform/base/TDataModule.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QVariantMap>

#include <functional>

namespace qvn {

class TDataSet;
class TQVNTable;
class TLecturaMensajesEDI;
struct TClaveMapeo;
struct TUnidadEDI;

// The header values of a message file as the preview shows them.
struct TCabeceraMensajeEDI
{
    QString NumerosMensaje, FechasMensaje; // CR LF separated, in file order; dates as short dates
    QString FormatoMensaje, SuProveedorMensaje, CodigoCliente, NombreCliente;
};

// One stored message line as the order generation reads it.
struct TLineaPedidoEDI
{
    QString NumeroMensaje, CodigoArticulo, CodigoDireccionEnvio, SuPedido;
    QString TipoEntrega, SituacionPrograma, Observaciones;
    int Linea = 0, CodigoCliente = 0, UltimoAlbaran = 0;
    TDateTime FechaMensaje, FechaEntrega;
    Decimal Cantidad, Precio, Dto1, Dto2, Dto3;
};

// One requested delivery as a reader hands it to the message store.
struct TLineaMensajeEDI
{
    QString NombreFicheroMensaje, NumeroMensaje, CodigoCliente, FormatoMensaje, PuntoDescarga, SuPedido,
        CodigoAlternativo, CodigoEAN;
    QString TipoEntrega, SituacionPrograma; // the message's one-digit codes
    QString CantidadTotalSuministrada;
    QString CodigoArticulo, DescripcionAmpliada; // NexMart: the company's code and the position's text
    TDateTime FechaMensaje, FechaEntrega, FechaUltimoAlbaran;
    int UltimoAlbaran = 0;
    Decimal Cantidad, CantidadUltimoAlbaran, Precio;
    Decimal Dto1, Dto2, Dto3; // NexMart
};

class TMDOdette : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDOdette(TComponent *AOwner = nullptr);
    ~TMDOdette() override;

    // PARAODET: ContadorEtiquetas, DireccionProveedor. The platform's access
    // key is stored encrypted: a post encrypts one typed or left in the clear.
    // PARAODET.CfgEDI: the sections of the mailbox providers, whose
    // ClaveAcceso a post encrypts in each section.
    TQVNTable *Parametros = nullptr;
    bool MetodoExtImplementado(const QString &NombreMetodo) const;

    // Configuration lookups. None reports: a missing customer, key,
    // configuration or section gives "". Values from files are bound.
    // The CFGEDI.Codigo serving a customer (code, else tax identifier, else
    // the identifier in the file name's third "_" part) for TipoMensaje
    // "Pedidos", "RespuestaPedidos", "Expediciones" or "Facturas"; NexMart
    // files take the company's [NEXMART] section.
    QString GetCodigoConfiguracionEDI(const QString &FullPathFicheroMensaje, const QString &TipoMensaje,
                                      const QString &NormaMensaje, const QString &CodigoCliente,
                                      const QString &CIFCliente);
    // The message type of the first UNH segment ("ORDERS"); "" without one.
    static QString GetFormatoMensajePedidosEDIFACT(const QString &FullPathFicheroMensaje);
    // The transaction set of the first ST segment ("850"); "" without one.
    static QString GetFormatoMensajePedidosX12(const QString &FullPathFicheroMensaje);
    QString GetNormaEDIConfigClienteExpediciones(int CodigoCliente);
    QString GetNormaEDIConfigClienteFacturas(int CodigoCliente);
    QString GetNormaEDIConfigClienteRespuestaPedidos(int CodigoCliente);
    // The sender of a message from the supplier code it gives the company and
    // its unloading point; a mailbox number matches a whole settings line.
    QString GetCodigoClienteEDI(const QString &SuProveedor, const QString &PuntoDescarga);
    bool TieneConexionEDICOM();
    bool TieneConexionEDIVERSA();
    bool TieneConexionNEXMART();
    // A provider's section of PARAODET.CfgEDI ("EDICOM", "EDIVERSA",
    // "NEXMART", matched in capitals) with its ClaveAcceso in the clear.
    QString SeccionCfgEDI(const QString &Seccion);

    // The message store. The syntax of a file: "EDIFACT", "VDA", "XML",
    // "NexMart", "X12" or "DESCONOCIDO".
    static QString GetNormaEDIConfigClientePedidos(const QString &NombreFicheroMensaje);
    // Imports one file with one translator configuration for one customer:
    // the numbers stored, CR LF separated; "" when nothing was stored. Each
    // message is stored whole or not at all.
    QString ImportarMensaje(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                            const QString &CodigoCliente);
    // The number to store a message under: asks when it is stored already
    // ("SI": number/01, /02, ...; otherwise the stored one is deleted).
    QString ComprobarNumeroMensajeOcupado(const QString &NumeroMensaje);
    void GrabarCabeceraDELINS(const QString &NumeroMensaje, const QString &CodigoCliente, TDateTime FechaMensaje,
                              const QString &TipoMensaje);
    void GrabarLineaDELINS(const TLineaMensajeEDI &Linea);
    // A NexMart position: always a closed order, with price, discounts and
    // the first 40 characters of its text as the remark; the article by EAN,
    // customer code or the company's code, the customer's code from its terms.
    void GrabarLineaDELINSNexMart(const TLineaMensajeEDI &Linea);
    void AgregaOtrosDatosDELINS(const QString &NumeroMensaje, const QString &NombreCampo, const QString &Valor);
    // Moves a processed file from the received folder to the processed one.
    void AsignarEstadoMensajeDELINSDELFOR(const QString &NombreFicheroTexto);

    // The readers, each for one syntax (ImportarMensaje chooses).
    QString ImportarMensajeEDIFACT(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                                   const QString &CodigoCliente);
    QString ImportarMensajeVDA(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                               const QString &CodigoCliente);
    QString ImportarMensajeX12(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                               const QString &CodigoCliente);
    QString ImportarMensajeXML(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                               const QString &CodigoCliente);
    QString ImportarMensajeNexMart(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                                   const QString &CodigoCliente);
    // The fixed header summary of an ODETTE DELINS or EDIFACT DELFOR file.
    void DatosCabeceraDELINSDELFOR(const QString &NombreFicheroTexto, QString &NumerosMensaje, QString &FechasMensaje,
                                   QString &FormatoMensaje, QString &SuProveedorMensaje, QString &CodigoCliente,
                                   QString &NombreCliente, QString &ClienteMensaje, QString &NumeroBuzonOrigen);

    // The header preview of a file, read with the configuration's mapping
    // by the reader its kind and format choose; nothing is stored. An
    // unknown pair, an unreadable file or mapping are told and give nothing.
    TCabeceraMensajeEDI MostrarMensaje(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje);
    TCabeceraMensajeEDI MostrarMensajeEDIFACT(const QString &CodigoConfiguracionEDI,
                                              const QString &NombreFicheroMensaje);
    TCabeceraMensajeEDI MostrarMensajeX12(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje);
    TCabeceraMensajeEDI MostrarMensajeVDA(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje);
    TCabeceraMensajeEDI MostrarMensajeXML(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje);
    TCabeceraMensajeEDI MostrarMensajeNexMart(const QString &CodigoConfiguracionEDI,
                                              const QString &NombreFicheroMensaje);

    // Customer orders from one stored message, in one transaction. An open
    // order (a schedule) replaces, article by article and delivery point,
    // what earlier schedules left pending and is reduced by what was shipped
    // after the note the customer acknowledged; a closed order's lines are
    // appended to the order of the same customer order number and delivery
    // point, or to a new one. False, with the orders as they were and the
    // reason ("Error: ...") shown and given in Error, when a step fails;
    // false without a word for a kind that is neither.
    bool GenerarPedidosDeCliente(const QString &NumeroMensaje, QString *Error = nullptr);
    // The order to extend (the highest of the customer, delivery point and
    // customer order number holding a line, of the article for an open
    // order) and the next free line; 0 and 1 when there is none.
    void BuscarRegistroYLinea(const QString &TipoPedido, const QString &CodigoArticulo, int CodigoCliente,
                              const QString &SuPedido, const QString &CodigoDireccionEnvio, int &NumeroRegistro,
                              int &LineaRegistro);
    // Deletes the pending lines of the article nothing of which was shipped,
    // closes those partly shipped with the shipped quantity, and deletes an
    // order left without lines.
    void EliminaPedidosPendientesAnteriores(const QString &CodigoArticulo, int CodigoCliente,
                                            const QString &CodigoDireccionEnvio);
    // Takes what was shipped after the last acknowledged note off the
    // earliest pending lines of the article.
    void ReajustaPedido(const QString &CodigoArticulo, int CodigoCliente, const QString &CodigoDireccionEnvio);
    int GetUltimoAlbaranEnvioAceptado(const QString &CodigoArticulo, int CodigoCliente,
                                      const QString &CodigoDireccionEnvio);
    void MarcarUltimoAlbaranEnvioAceptado(const QString &CodigoArticulo, int CodigoCliente,
                                          const QString &CodigoDireccionEnvio, int NumeroAlbaran);
    // PEDIDO: the headers the generation appends.
    TQVNTable *Pedido = nullptr;

    // The mapping of a configuration (CFGEDI.Instrucciones).
    static QString InstruccionesCFGEDI(const QString &CodigoConfiguracionEDI);

private:
    // One message line into its order; a header that cannot be appended stops the generation.
    void TratarLineaPedido(const TLineaPedidoEDI &Linea, bool Abierto);
    int AltaCabeceraRegistro(const TLineaPedidoEDI &Linea);
    void AltaLineaRegistro(const TLineaPedidoEDI &Linea, int NumeroRegistro, int LineaRegistro);
    // The state of an order that keeps lines, or its header deleted.
    void LiquidarPedidoEDI(int NumeroRegistro);

    // Each section's ClaveAcceso left in the clear encrypted in place; true
    // when the text changed.
    static bool CifrarClavesCfgEDI(QString &CfgEDI);
    // The header keys of a mapping over a file's units, and its customer.
    TCabeceraMensajeEDI CabeceraPorMapeo(const QList<TUnidadEDI> &Unidades, const QString &CodigoConfiguracionEDI,
                                         const std::function<QString(const TUnidadEDI &, const TClaveMapeo &)> &Valor,
                                         bool NexMart);
    // The customer of a previewed header from a supplier code and unloading point.
    void ClienteCabeceraEDI(TCabeceraMensajeEDI &Cabecera, const QString &SuProveedor, const QString &PuntoDescarga);
    // A reader's reading of one file within its message transactions: the
    // numbers stored, or AvisoSinLineas shown and "".
    QString LeerMensajes(const QString &Titulo, const QString &AvisoSinLineas,
                         void (TMDOdette::*Leer)(TLecturaMensajesEDI &), const QString &CodigoConfiguracionEDI,
                         const QString &NombreFicheroMensaje, const QString &CodigoCliente);
    // The readings behind the readers, within their message transactions.
    void LeerEDIFACT(TLecturaMensajesEDI &Lectura);
    void LeerVDA(TLecturaMensajesEDI &Lectura);
    void LeerX12(TLecturaMensajesEDI &Lectura);
    void LeerXML(TLecturaMensajesEDI &Lectura);
    void LeerNexMart(TLecturaMensajesEDI &Lectura);

public:
    // Outbound messages from the templates of CFGEDI (PlantillaEDI.h). Each
    // generator answers "" when the file is written and logged in LOGEDI,
    // else an "Error: " text, and neither is done; it never asks.
    // True, after a warning, when a file of that norm ("ORDRSP", "AVIEXP",
    // "DESADV", "VDA 4913", "INVOIC") and document lies in its PARAODET
    // folder: the name holds norm + "_" + number + "_".
    bool FicheroEDIPreviamenteGenerado(const QString &NormaMensaje, int NumeroDocumento);
    // The order response of one customer order, its lines ordered by Linea.
    QString GenerarRespuestaPedidoEDI(int NumeroRegistro, const QString &PathArchivo, const QString &CodigoCfgEDI,
                                      const QString &TipoMensaje, bool IncluirCRLF);
    // A field of an order response: the order is PedidoEDI, Linea the
    // current line (null outside the lines); an unknown name gives itself.
    QString ValorCampoRespuestaPedidoEDI(const QString &NombreCampo, const QString &Plantilla, int NumeroLineas,
                                         int NumeroSegmentos, const QVariantMap *Linea, const QVariantMap &Cliente);
    // The order of the last order response (PEDIDO with its currency's
    // AbreviaturaInternacional).
    QVariantMap PedidoEDI;

    // The despatch advice of one delivery note (ODETTE AVIEXP, EDIFACT
    // DESADV, X12 856 or VDA 4913): TipoMensaje beginning "X12" or "VDA"
    // counts as that syntax. The note's articles and containers are gathered
    // into the caller's work tables (EstructuraTemporalAlbaranEDI and
    // EstructuraTemporalContenedoresEDI), which the caller empties between
    // notes: from its packing list when ConListaEmpaque, else from its lines.
    // A "[SISTEMA]" section whose last line is "Jerarquico" walks a packed
    // note by its container hierarchy.
    QString GenerarAlbaranEDI(int NumeroAlbaran, const QString &PathArchivo, const QString &CodigoCfgEDI,
                              const QString &TipoMensaje, const QString &Matricula, const QString &HoraLlegada,
                              const QString &FechaLlegada, bool ConListaEmpaque, bool IncluirCRLF, TQVNTable *Temporal,
                              TQVNTable *TemporalContenedores);
    // A field of a despatch advice other than the counters and levels the
    // engine answers: the note is AlbaranEDI, the article and the container
    // the current rows of the work tables. With TipoMensaje "VDA" the values
    // take the option as their fixed-width mask or picture.
    QString ValorCampoAlbaranEDI(const QString &NombreCampo, const QString &Plantilla, const QString &TipoMensaje,
                                 const QString &FechaLlegada, const QString &HoraLlegada,
                                 const QString &NumeroEtiquetaEnvase, const QString &NumeroLote, int NumeroPosicion,
                                 TQVNTable *Temporal, TQVNTable *TemporalContenedores);
    // Capitals without ".", "+", ":" and "?", the separators of the EDI syntaxes.
    static QString LimpiarTextoEDI(const QString &Texto);
    // The structure texts of the two work tables of the despatch advice.
    static QString EstructuraTemporalAlbaranEDI();
    static QString EstructuraTemporalContenedoresEDI();
    // The invoice message (INVOIC or X12 810) of one invoice: one line
    // section per invoiced delivery line with an article, in its notes'
    // order. As the invoice export form writes it (FormularioFacturas) the
    // "[SISTEMA]" lines are counted though never written, the line fields
    // answer in "[CABECERA]" from the first line, a line whose note is gone
    // is left out and an invoice without notes has no "[CABECERA]". Estado,
    // when given, is told of each line with an article as it is reached.
    QString GenerarFacturaEDI(int NumeroFactura, const QString &PathArchivo, const QString &CodigoCfgEDI,
                              const QString &TipoMensaje, bool IncluirCRLF, TMotorEDI Motor = TMotorEDI::Factura,
                              const std::function<void(const QString &)> &Estado = {});
    // A field of an invoice message: the invoice is FacturaEDI, Linea the
    // current line (null outside the lines), Albaran its note; an unknown
    // name gives itself, as do the fields the export form never answered.
    QString ValorCampoFacturaEDI(const QString &NombreCampo, const QString &Plantilla, int NumeroLineas,
                                 int NumeroSegmentos, const QVariantMap *Linea, const QVariantMap &Albaran,
                                 const QVariantMap &Cliente, TMotorEDI Motor = TMotorEDI::Factura);
    // The invoice of the last invoice message (FACTURA).
    QVariantMap FacturaEDI;

    // The name the export forms propose: the folder of PARAODET.Columna and
    // its separator, Norma + "_" + Desde + "_", the CIF and "_" when given,
    // today as yyyymmdd, the hour and minutes of the time text Hora, ".EDI".
    static QString NombreFicheroEDIPropuesto(const QString &Columna, const QString &Norma, const QString &Desde,
                                             const QString &CIF, const QString &Hora);
    // The file of one document of an export run: the name with that
    // document's number in place of the first one's, so that every document
    // keeps its own file and FicheroEDIPreviamenteGenerado finds it; a name
    // of another pattern serves the first document and, prefixed with Norma +
    // "_" + number + "_", the others.
    static QString FicheroEDIDocumento(const QString &Nombre, const QString &Norma, const QString &Desde, int Numero);
    // Where the platform addresses a customer's files: its BuzonGNE, else the CIF.
    static QString DestinatarioGaiaNet(const QString &CodigoCliente, const QString &CIF);

    // The note of the last despatch advice (ALBARAN with its carrier's
    // NombreTransportista).
    QVariantMap AlbaranEDI;
    // The packing method: the last "[SISTEMA]" line of the last despatch
    // advice's template, empty when it had none.
    QString Metodo;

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

    // The EDI service mailboxes of PARAODET.CfgEDI (BuzonesEDI.cpp): EDICOM
    // through the suite's TbcEDICOM, EDIVERSA and NexMart over FTP. Sends
    // to "EDICOM" or "EDIVERSA" (exactly; Opciones: "SinDialogo",
    // "NombreFichero=name", ";"-separated); an EDICOM send is logged
    // "Enviado" in LOGEDI, an EDIVERSA one once acknowledged.
    bool EnviarDocumentoEDI(const QString &PlataformaDestino, const QString &PathArchivo, const QString &Destinatario,
                            const QString &Referencia, const QString &TipoDocumento, const QString &NumeroDocumento,
                            QString &MsgError, const QString &Opciones);
    // Fetches one waiting document of "EDICOM" or "EDIVERSA" into Path; it
    // leaves the service only once fetched.
    bool DescargarDocumentoEDI(const QString &Id, const QString &Referencia, const QString &Path,
                               const QString &Origen);
    // The acknowledgement of an EDIVERSA upload: logged ("Enviado", or
    // "Retenido" without one) before it is deleted on the server; true when
    // delivered.
    bool ComprobarDocumentoEDIVERSA(const QString &PathArchivo, const QString &Referencia, const QString &TipoDocumento,
                                    QString &MsgError);
    // Appends the documents waiting at each configured service (EDICOM,
    // EDIVERSA, NexMart) to the caller's open table.
    void GetListaDocumentosEDI(TDataSet &Temporal);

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
