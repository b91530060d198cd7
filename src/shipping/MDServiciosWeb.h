// The carriers' data module (global instance MDServiciosWeb): a delivery
// note registered as a shipment with its parcel carrier, its labels stored
// with the note and printed, the shipment cancelled, the carrier's service
// types listed. Three dispatchers route each request by the line
// ProveedorServicio of the carrier's [Configuracion] (TRANSPRT.CfgServicioWeb)
// to the carrier's routines, one table of providers (MDServiciosWeb.cpp).
// Results are texts: empty on success, "Error: ..." on failure,
// "Advertencia: ..." for a cancellation done only here; no exception leaves
// a dispatcher and no routine shows a message of its own, printing aside.
// The shipment record and its detail lines (DatosExpedicion.cpp), REST calls
// with their reply record (PeticionesREST.cpp), and the carriers
// (one .cpp each) complete the module.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>
#include <functional>

namespace qvn {

class TJSONOrdenado;
struct TPeticionHTTP;

// The carrier-neutral description of a shipment, filled from a delivery
// note; its properties are read by name by the file-drop templates.
class TMDServiciosWeb_DatosExpedicion
{
    Q_GADGET
    Q_PROPERTY(QString Destinatario_Nombre MEMBER Destinatario_Nombre)
    Q_PROPERTY(QString Destinatario_Direccion MEMBER Destinatario_Direccion)
    Q_PROPERTY(QString Destinatario_CodigoPostal MEMBER Destinatario_CodigoPostal)
    Q_PROPERTY(QString Destinatario_Poblacion MEMBER Destinatario_Poblacion)
    Q_PROPERTY(QString Destinatario_Provincia MEMBER Destinatario_Provincia)
    Q_PROPERTY(QString Destinatario_Telefono MEMBER Destinatario_Telefono)
    Q_PROPERTY(QString Destinatario_CodigoPais MEMBER Destinatario_CodigoPais)
    Q_PROPERTY(QString Destinatario_PersonaContacto MEMBER Destinatario_PersonaContacto)
    Q_PROPERTY(QString Destinatario_Email MEMBER Destinatario_Email)
    Q_PROPERTY(int Destinatario_CodigoCliente MEMBER Destinatario_CodigoCliente)
    Q_PROPERTY(QString Destinatario_CIF MEMBER Destinatario_CIF)
    Q_PROPERTY(QDateTime FechaTransporte MEMBER FechaTransporte)
    Q_PROPERTY(QDateTime HoraTransporte MEMBER HoraTransporte)
    Q_PROPERTY(int Bultos MEMBER Bultos)
    Q_PROPERTY(double Peso MEMBER Peso)
    Q_PROPERTY(QString TipoPortes MEMBER TipoPortes)
    Q_PROPERTY(QString DescripcionMercancia MEMBER DescripcionMercancia)
    Q_PROPERTY(QString AbreviaturaMoneda MEMBER AbreviaturaMoneda)
    Q_PROPERTY(QString Incoterms MEMBER Incoterms)
    Q_PROPERTY(QDateTime FechaAlbaran MEMBER FechaAlbaran)
    Q_PROPERTY(int NumeroAlbaran MEMBER NumeroAlbaran)
    Q_PROPERTY(QString Emisor_Nombre MEMBER Emisor_Nombre)
    Q_PROPERTY(QString Emisor_Direccion MEMBER Emisor_Direccion)
    Q_PROPERTY(QString Emisor_CodigoPostal MEMBER Emisor_CodigoPostal)
    Q_PROPERTY(QString Emisor_Poblacion MEMBER Emisor_Poblacion)
    Q_PROPERTY(QString Emisor_Provincia MEMBER Emisor_Provincia)
    Q_PROPERTY(QString Emisor_PersonaContacto MEMBER Emisor_PersonaContacto)
    Q_PROPERTY(QString Emisor_Telefono MEMBER Emisor_Telefono)
    Q_PROPERTY(QString Emisor_Email MEMBER Emisor_Email)
    Q_PROPERTY(QString Emisor_CIF MEMBER Emisor_CIF)
public:
    QString Destinatario_Nombre, Destinatario_Direccion, Destinatario_CodigoPostal, Destinatario_Poblacion,
        Destinatario_Provincia, Destinatario_Telefono, Destinatario_CodigoPais, Destinatario_PersonaContacto,
        Destinatario_Email;
    int Destinatario_CodigoCliente = 0;
    QString Destinatario_CIF;
    QDateTime FechaTransporte, HoraTransporte;
    int Bultos = 0;
    double Peso = 0; // kilograms, as the note keeps them
    QString TipoPortes, DescripcionMercancia, AbreviaturaMoneda, Incoterms;
    QDateTime FechaAlbaran;
    int NumeroAlbaran = 0;
    QString Emisor_Nombre, Emisor_Direccion, Emisor_CodigoPostal, Emisor_Poblacion, Emisor_Provincia,
        Emisor_PersonaContacto, Emisor_Telefono, Emisor_Email, Emisor_CIF;
};

// One detail line of a shipment (customs declarations).
struct TMDServiciosWeb_LineaDetalleExpedicion
{
    int Numero = 0;
    double Cantidad = 0;
    QString Medida;
    QString Descripcion;
    Decimal Precio; // unit price without VAT, in the base currency
    double PesoNeto = 0;
    double PesoBruto = 0;
    QString ISOCodigoPaisFabricacion;
};
using TTMDServiciosWeb_ListaLineasDetalleExpedicion = QList<TMDServiciosWeb_LineaDetalleExpedicion>;

// What one REST call brought back.
struct TMDServiciosWeb_RespuestaServicioWeb
{
    int StatusCode = 0; // -1 when the call failed in transport
    QString StringContent;
    QJsonValue JSONContent =
        QJsonValue(QJsonValue::Undefined); // the body parsed, when JSON but no array; else undefined
    QJsonValue JSONContentArray =
        QJsonValue(QJsonValue::Undefined); // the body parsed, when a JSON array; else undefined
    QString MsgError;
};

// One parcel of a note's packing list: a container, or a package when the
// list has no containers; its weight and measures ("LxWxH") as stored.
struct TBultoPacking
{
    QString Envase; // the container's or the package's number
    QString Peso;
    QString Medidas;
};

// XPO's RegistraExpedicionRequest: its fields and those of its expedicion, in order.
struct TPeticionXPO
{
    QList<QPair<QString, QString>> Campos, Expedicion;
};

// MRW's TransmEnvio request: the consignee, its address, the service and its
// parcels and notifications (the lists empty when not asked for).
struct TBultoMRW
{
    QString Alto, Largo, Ancho, Referencia, Peso;
};
struct TNotificacionMRW
{
    QString Canal, Tipo, MailSMS;
};
struct TPeticionMRW
{
    QList<QPair<QString, QString>> DatosEntrega, Direccion, DatosServicio;
    QList<TBultoMRW> Bultos;
    QString NumeroBultos, Peso;
    QList<TNotificacionMRW> Notificaciones;
};

// TOURLINE's PutExpeditionRequest: its set fields in order, and the parcels.
struct TPeticionTOURLINE
{
    QList<QPair<QString, QString>> Campos;
    int ItemsNum = 0;
};

class TMDServiciosWeb : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDServiciosWeb(TComponent *AOwner = nullptr);
    ~TMDServiciosWeb() override;

    // Dispatch (MDServiciosWeb.cpp). CodigoTransportista 0 takes the note's
    // carrier; an empty CfgEtiqueta is read from the note.
    void GenerarExpedicion(int NumeroAlbaran, int CodigoTransportista, QString &Resultado, const QString &CfgEtiqueta,
                           const Decimal &TotalAlbaran);
    void EliminarExpedicion(int NumeroAlbaran, int CodigoTransportista, QString &Resultado, const QString &IdEnvio);
    void ConsultarTiposServicio(int NumeroAlbaran, int CodigoTransportista, QString &Resultado,
                                const QString &CfgEtiqueta, const Decimal &TotalAlbaran);

    // The carrier's configuration text, its secrets (ClaveAcceso,
    // ClientSecret) decrypted; empty when the carrier has none.
    static QString CfgServicioWeb(int CodigoTransportista);
    // The value of a key of [Configuracion] (Seccion "Configuracion") or [Plantilla].
    static QString ValorConfiguracion(const QString &Cfg, const QString &Clave,
                                      const QString &Seccion = QStringLiteral("Configuracion"));
    // The workstation's label printer for the note's carrier, else Impresora of the configuration.
    void ObtenerImpresoraEtiquetas(const QString &Cfg, int NumeroAlbaran, QString &Impresora);
    // Copies of each label: Copias, 1 when it is no integer.
    static int CopiasEtiqueta(const QString &Cfg);
    // Label printing: a PDF as a file job, printer-language text as a raw
    // job, an image on one page at its own size. A failed job warns
    // "¡Error Imprimiendo!. Motivo: ..." and the caller goes on.
    void ImprimirPDFEtiqueta(const QString &Archivo, const QString &Impresora);
    void ImprimirTextoEtiqueta(const QByteArray &Texto, const QString &Impresora);
    void ImprimirImagenEtiqueta(const QString &Archivo, const QString &Impresora);
    void ImprimirEtiquetaPDF(const QString &Archivo, const QString &Impresora)
    {
        ImprimirPDFEtiqueta(Archivo, Impresora);
    }
    void ImprimirEtiquetaTexto(const QByteArray &Texto, const QString &Impresora)
    {
        ImprimirTextoEtiqueta(Texto, Impresora);
    }
    void ImprimirEtiquetaImagen(const QString &Archivo, const QString &Impresora)
    {
        ImprimirImagenEtiqueta(Archivo, Impresora);
    }

    // A label the carrier returned: written to a private temporary file
    // (the id reduced to [A-Za-z0-9_-] in its name), stored with the note in
    // BLOBTAB and printed Copias times, then the pause and the file removed.
    // Tipo "PDF", "TXT", "PNG" or "GIF".
    void GuardarEImprimirEtiqueta(int NumeroAlbaran, const QByteArray &Etiqueta, const QString &NombreArchivo,
                                  const QString &IdObjeto, const QString &Tipo, const QString &Nombre,
                                  const QString &Cfg, const QString &Impresora);
    // The shipment columns after an accepted send (one statement, values quoted).
    static void GuardarExpedicionAlbaran(int NumeroAlbaran, const QString &IdEnvio, const QString &IdEtiquetasEnvio);
    // The shipment columns cleared and the labels whose Nombre ends with
    // PatronEtiqueta (or holds PatronContenido, when given) deleted, in one
    // unit of work: "" or "Error: ...".
    static QString AnularExpedicionAlbaran(int NumeroAlbaran, const QString &PatronEtiqueta,
                                           const QString &PatronContenido = {});

    // Exchange log ("LogTransportistas" of the user's data folder): the
    // context of the call under way, every secret written "********".
    void ActivarLog(const QString &Cfg, const QString &Transportista, const QString &Operacion);
    void GuardarLogEnvio(const QString &Texto);
    void GuardarLogRespuesta(const QString &Texto);
    void DesactivarLog();
    // Values the log must never show (passwords, tokens, Basic values) for the call under way.
    void SecretoLog(const QString &Valor);
    static QString &CarpetaLog();
    QString TransportistaLog, OperacionLog;
    bool LogActivo = false;
    bool LogMESActivo = false;

    // The extension hooks: the hook module's list is empty here, so this is always false.
    bool MetodoExtImplementado(const QString &NombreMetodo) const;

    // The pauses after printing (1000 ms) and between a carrier's calls go
    // through here; tests record them instead of waiting.
    std::function<void(int Milisegundos)> Esperar;
    // Time-outs of every call to a carrier: connecting, and the whole call.
    int SegundosConexion = 10;
    int SegundosEspera = 60;
    // The workstation's time zone: DHL's transport time carries its offset on that date.
    QTimeZone ZonaHoraria = QTimeZone::systemTimeZone();

    // Shipment record and detail lines (DatosExpedicion.cpp). A note that is
    // not there raises an Exception naming it.
    void ObtenerDatosExpedicionAlbaran(int NumeroAlbaran, TMDServiciosWeb_DatosExpedicion &Expedicion,
                                       const QString &Opciones);
    void ObtenerLineasDetalleExpedicionAlbaran(int NumeroAlbaran,
                                               TTMDServiciosWeb_ListaLineasDetalleExpedicion &Lineas);
    // The property of that name (any case): integers, dates and texts as
    // they are; an empty text for an unknown name.
    // The note's record with the label configuration's name preference (its key NombreORazonSocial).
    TMDServiciosWeb_DatosExpedicion DatosExpedicionEtiqueta(int NumeroAlbaran, const QString &CfgEtiqueta);
    // The note's parcels in the order of their first line, its packing list
    // generated first when it has none; raises when it cannot be read.
    static QList<TBultoPacking> BultosPacking(int NumeroAlbaran);
    static QVariant ValorPropiedadExpedicion(const TMDServiciosWeb_DatosExpedicion &Expedicion,
                                             const QString &NombrePropiedad);
    static QString QuitarCaracteresXML(const QString &Texto);

    // REST calls (PeticionesREST.cpp). Metodo "GET", "POST", "PUT" or "DEL";
    // any other text is a GET. Transport failures come back as StatusCode -1.
    TMDServiciosWeb_RespuestaServicioWeb PeticionREST(const QString &URL, const QString &BearerToken,
                                                      const QString &Token, const TJSONOrdenado *Cuerpo,
                                                      const QString &Metodo);
    TMDServiciosWeb_RespuestaServicioWeb PeticionRESTGet(const QString &URL, const QString &BearerToken);
    TMDServiciosWeb_RespuestaServicioWeb PeticionRESTPost(const QString &URL, const QString &BearerToken,
                                                          const QString &Token, const TJSONOrdenado &Cuerpo);
    TMDServiciosWeb_RespuestaServicioWeb PeticionRESTDelete(const QString &URL, const QString &BearerToken);
    // Base64 with a CR LF after every 76 characters; raises when the file cannot be read.
    static QString ArchivoEnBase64(const QString &Archivo);
    // The SHA-1 of the text's Windows-1252 bytes, 40 lower-case hexadecimal digits.
    static QString HashSHA1(const QString &Texto);
    // The authority file the carriers' TLS peers are checked against besides the system's.
    static QString ArchivoCA();
    // A request to a carrier: that address and method, its peer checked
    // against ArchivoCA, the module's time-outs.
    TPeticionHTTP PeticionHTTP(const QString &URL, const QByteArray &Metodo) const;

    // DHL Express (DHLExpress.cpp).
    void GenerarExpedicionDHLExpress(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado,
                                     const Decimal &ValorDeclarado, int NumeroAlbaran);
    void EliminarExpedicionDHLExpress(const QString &IdEnvio, const QString &Cfg, QString &Resultado,
                                      int NumeroAlbaran);
    void ConsultarTiposServicioDHLExpress(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado,
                                          const Decimal &ValorDeclarado, int NumeroAlbaran);
    static bool EsDestinoUE(const QString &CodigoPais, const QString &CodigoPostal);
    static QString IncotermsDHL(const QString &Incoterms);
    // The note in its customs format as a PDF, in base64; empty when it
    // cannot be made. The PDF is read once its writer has finished.
    void ObtenerPDFAlbaranAduana(int NumeroAlbaran, QString &ImagenBase64);

    // UPS (UPS.cpp).
    void GenerarExpedicionUPS(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void EliminarExpedicionUPS(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void ObtenerDatosEnvio_UPS_REST(const QString &CfgEtiqueta, int NumeroAlbaran, TJSONOrdenado &Peticion);
    void ObtenerDatosEtiqueta_UPS_REST(const QString &CfgEtiqueta, int NumeroAlbaran, TJSONOrdenado &Peticion);
    static QString DescripcionServicioUPS(const QString &Codigo);
    static QString DescripcionEmbalajeUPS(const QString &Codigo);

    // SEUR over REST (SEURREST.cpp).
    void GenerarExpedicionSEUR_REST(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado,
                                    int NumeroAlbaran);
    void EliminarExpedicionSEUR_REST(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void ObtenerDatosEnvioSEUR_REST(const QString &CfgEtiqueta, int NumeroAlbaran, TJSONOrdenado &Peticion);

    // DHL Parcel (DHLParcel.cpp).
    void GenerarExpedicionDHLParcel(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado,
                                    int NumeroAlbaran);
    void EliminarExpedicionDHLParcel(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void ObtenerDatosEnvioDHLParcel(const QString &CfgEtiqueta, int NumeroAlbaran, TJSONOrdenado &Peticion);

    // LOGISTICA (LOGISTICA.cpp).
    void GenerarExpedicionLOGISTICA(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado,
                                    int NumeroAlbaran);
    void EliminarExpedicionLOGISTICA(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void ObtenerDatosEnvioLOGISTICA(const QString &CfgEtiqueta, const QString &ProviderCode, TJSONOrdenado &Peticion,
                                    int NumeroAlbaran, const QString &ClaveAcceso);

    // XPO (XPO.cpp).
    void GenerarExpedicionXPO(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    // Local only: "Advertencia:..." reminds the user to confirm it with XPO by telephone.
    void EliminarExpedicionXPO(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void ObtenerDatosEnvioXPO(const QString &CfgEtiqueta, const QString &Usuario, TPeticionXPO &Peticion,
                              int NumeroAlbaran, const QString &ClaveAcceso);

    // SEUR over SOAP (SEUR.cpp): a pickup booked with each shipment when
    // TipoRecogida is "Puntual", the labels, the pickup's cancellation (its
    // text the key ClaveAnulacionRecogida) and the service catalogue.
    void GenerarExpedicionSEUR(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void EliminarExpedicionSEUR(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void ConsultarTiposServicioSEUR(const QString &Cfg, QString &Resultado);
    // The pickup request, or "Error: ..." when the note gives no parcels.
    void ObtenerDatosEnvioSEUR(const QString &CfgEtiqueta, const QString &Usuario, QString &Peticion, int NumeroAlbaran,
                               const QString &ClaveAcceso);
    void ObtenerDatosEtiquetaSEUR(const QString &CfgEtiqueta, int NumeroAlbaran, QString &Peticion,
                                  const TMDServiciosWeb_DatosExpedicion &Expedicion);

    // MRW (MRW.cpp): the shipment, its label (PDF or ZPL) and its cancellation.
    void GenerarExpedicionMRW(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void EliminarExpedicionMRW(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void ObtenerDatosEnvioMRW(const QString &CfgEtiqueta, int NumeroAlbaran, TPeticionMRW &Peticion);
    // One parcel per container or package of the packing list (generated first when there is none).
    void ObtenerListaBultosMRW(int NumeroAlbaran, QList<TBultoMRW> &Bultos);
    // Channel "1" to the first e-mail address, "2" to the telephone; nothing else.
    void ObtenerNotificacionesMRW(const QString &Canal, const QString &Tipo, QList<TNotificacionMRW> &Notificaciones,
                                  const QString &Telefono, const QString &Email);

    // ASM (ASM.cpp): the shipment with its labels in one reply, and its cancellation.
    void GenerarExpedicionASM(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void EliminarExpedicionASM(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    // The request document, or "Error: ..." when the note gives no parcels;
    // raises when TipoServicio is no integer.
    void ObtenerDatosEnvioASM(const QString &CfgEtiqueta, const QString &UidCliente, QString &Peticion,
                              int NumeroAlbaran);

    // TOURLINE (TOURLINE.cpp): the shipment with the note's total declared,
    // its labels, the cancellation and the service types of type "E".
    void GenerarExpedicionTOURLINE(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado,
                                   const Decimal &Importe, int NumeroAlbaran);
    void EliminarExpedicionTOURLINE(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void ConsultarTiposServicioTOURLINE(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado);
    void ObtenerDatosEnvioTOURLINE(const QString &CfgEtiqueta, int NumeroAlbaran, TPeticionTOURLINE &Peticion,
                                   const Decimal &Importe);

    // NACEX (NACEX.cpp): the shipment as 83 texts by position, its label as
    // printer text or PNG images, and the cancellation.
    void GenerarExpedicionNACEX(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado,
                                const Decimal &Importe, int NumeroAlbaran);
    void EliminarExpedicionNACEX(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void ObtenerDatosEnvioNACEX(const QString &CfgEtiqueta, int NumeroAlbaran, QStringList &Lista,
                                const Decimal &Importe);

    // SENDING (SENDING.cpp): the shipment as SENDING's document, its label
    // (ZPL, or a PDF from the address the service gives) and the cancellation.
    void GenerarExpedicionSENDING(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado,
                                  int NumeroAlbaran);
    void EliminarExpedicionSENDING(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    // The document, or "Error: ..." when the note gives no parcels.
    void ObtenerDatosEnvioSENDING(const QString &CfgEtiqueta, const QString &Cliente, QString &Documento,
                                  int NumeroAlbaran);

    // LANGARRI (LANGARRI.cpp): the shipment as GrabarEnvio's 58 texts, its
    // PDF labels and the cancellation.
    void GenerarExpedicionLANGARRI(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado,
                                   const Decimal &Importe, int NumeroAlbaran);
    void EliminarExpedicionLANGARRI(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void ObtenerDatosEnvioLANGARRI(const QString &CfgEtiqueta, const QString &Usuario, QStringList &Argumentos,
                                   const Decimal &Importe, int NumeroAlbaran, const QString &ClaveAcceso);

    // The MES row service (FilasMES.cpp): "" when the MES accepted the row
    // ("OK" in any case), else its reply or "Error: " and why the call failed.
    void GuardarFilaTablaMES(const QString &Configuracion, const QString &NombreTabla, QString &Resultado,
                             const QStringList &Columnas);

    // The shipment-file carriers (FicherosEnvio.cpp): DACHSER and
    // ARGITRANS/RDA write a file and answer nothing; DACHSER_SOAP also sends
    // it to DACHSER's integration service. Their cancellations are local
    // (an "Advertencia:" to cancel in the carrier's program) but DACHSER_SOAP's.
    void GenerarExpedicionDACHSER(const QString &CfgEtiqueta, const QString &Cfg, int NumeroAlbaran);
    void GenerarExpedicionARGITRANSRDA(const QString &CfgEtiqueta, const QString &Cfg, int NumeroAlbaran);
    void GenerarExpedicionDACHSER_SOAP(const QString &CfgEtiqueta, const QString &Cfg, QString &Resultado,
                                       int NumeroAlbaran);
    void EliminarExpedicionDACHSER(const QString &IdEnvio, const QString &Cfg, QString &Resultado, int NumeroAlbaran);
    void EliminarExpedicionARGITRANSRDA(const QString &IdEnvio, const QString &Cfg, QString &Resultado,
                                        int NumeroAlbaran);
    void EliminarExpedicionDACHSER_SOAP(const QString &IdEnvio, const QString &Cfg, QString &Resultado,
                                        int NumeroAlbaran);
    // The file line of the note's template lines (Kind|Source|Type|Width|Format).
    void ObtenerDatosEnvioDACHSER(const QString &CfgEtiqueta, int NumeroAlbaran, QString &Registro);
    void ObtenerDatosEnvioARGITRANSRDA(const QString &CfgEtiqueta, int NumeroAlbaran, QString &Registro);
    // One field: "ftString" cut, "ftInteger" zero-padded and cut to the width,
    // "ftFloat" and "ftDateTime" written with the format; raises on a width that is no number.
    static QString FormatearCampoEnvio(const QString &Valor, const QString &Tipo, const QString &Formato,
                                       const QString &Longitud);

private:
    void GuardarLog(const QString &Tipo, const QString &Texto);
    QStringList secretosLog_;
};

extern TMDServiciosWeb *MDServiciosWeb;

// A key of a carrier's configuration text, section [Configuracion].
QString ValorCfg(const QString &Configuracion, const char *Clave);
// A key of a label's configuration text; the alternative key's value when that one is blank.
QString ParametroEtiqueta(const QString &CfgEtiqueta, const char *Clave, const char *Alternativa = nullptr);

} // namespace qvn
