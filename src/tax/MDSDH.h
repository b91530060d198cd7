// The invoice-record service's data module (global instance MDSDH): the
// client of the service (SDH) for the Verifactu records of the company's
// invoices and for DeCA transport documents. The settings of section "SDH"
// of the invoicing parameters' CfgOrganismoTributario; each call's step log
// (data folder's LOG folder, owner-only) and its error report; the reply
// report; the canonical record of an invoice; sending, validation,
// correction, queries and cancellation of a record with the invoice's state
// (FACTURA.SituacionSDH), chain link, QR link and the reply's XML kept.
// Requests go through Transporte (the HTTP client; tests replace it):
// connection 10 s, whole request 60 s, TLS 1.2 or later with the peer verified.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/net/ClienteHTTP.h>

#include <QDateTime>
#include <QJsonObject>
#include <QPair>
#include <QStringList>
#include <functional>

namespace qvn {

// A failure already reported to the user, carrying the call's result text:
// the caller stops without another message.
class EAbortoSilencioso : public Exception
{
public:
    using Exception::Exception;
};

class TMDSDH : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDSDH(TComponent *AOwner = nullptr);
    ~TMDSDH() override;

    // Settings, connection, log and reports (ClienteSDH.cpp).
    QString GetParametroSDH(const QString &Clave);
    // The request of one call: POST to URL with the four headers.
    void SetSDHRestClientParameters(const QString &URL);
    void RegistrarLogSDH(const QString &Texto, const QString &Archivo);
    static bool EsSerieFacturaEncadenada(const QString &FuncionSerie);
    // The reply report of a batch; Servicio names the service in its heading,
    // Separador parts each line (the invoice-record results': SeparadorSDH()).
    static void MostrarMsgEnviarSDH(const QString &TextoMsg, const QString &Servicio = QStringLiteral("SDH"),
                                    const QString &Separador = QStringLiteral("|"));
    bool EsCertificadoValido(const QString &HuellaDigital, QDateTime &FechaExpiracion, QString &Msg);
    // The reply report's page of a result text (each line "A|B|C" with "|" the separator).
    static QString PaginaInformeRespuesta(const QString &TextoMsg, const QString &Servicio = QStringLiteral("SDH"),
                                          const QString &Separador = QStringLiteral("|"));
    // What stands between a reply's state word and its details in the
    // invoice-record results: the company's CaracterSeparadorASCII, "|" when none.
    static QString SeparadorSDH();
    // The error report of a call: its heading, and one red entry.
    static QString CabeceraInformeRespuesta(const QString &Titulo);
    static QString EntradaInformeRespuesta(const QString &Texto);
    // Shows an error report under its title.
    static void MostrarInformeErrores(const QString &Informe, const QString &Titulo);
    // "Error: " + T on an empty result, else " - Error: " + T appended.
    static void AnadirError(QString &Resultado, const QString &Texto);

    // The canonical record (RegistroSDH.cpp) of invoice NumeroUsado; empty
    // when the invoice has no row. Provisional: the row of FACTURA2 numbered
    // NumeroFactura; NumeroDeSerie: its number is NumeroUsado's. Log gets the
    // steps; a failure raises Exception.
    using TPasoLog = std::function<void(const QString &Paso, const QString &Texto)>;
    QString GetRegistroSDH(int NumeroFactura, int NumeroUsado, bool Provisional, bool NumeroDeSerie,
                           const TPasoLog &Log = {});
    // The key object of queries and cancellations.
    QString GetClaveFacturaSDH(int NumeroUsado);
    static QString FormatoFechaHoraSDH(const QDateTime &Momento);
    static QString ClaveIVASDH(const QString &Clave);

    // Sending, validation, correction, queries and cancellation (EnvioSDH.cpp, ConsultaSDH.cpp).
    QString EnviarFacturaSDH(int NumeroFactura, const QString &Accion, const QString &Modalidad = {});

    // DeCA documents (DeCASDH.cpp): section "DeCA" of the invoicing
    // parameters' CfgTransporte; "Enviar", "Actualizar", "Eliminar" or
    // "Reenviar" a document; "" when the service accepted it, else the
    // errors ("Error: ..."). A failure already shown raises EAbortoSilencioso
    // or Exception.
    static QString GetParametroDeCA(const QString &Parametro);
    void SetSDHRestClientParameters(const QString &URL, const QString &Accion);
    void RegistrarLogDeCA(const QString &Texto, const QString &NombreArchivo);
    void MostrarMsgEnviarDeCA(const QString &TextoMsg) { MostrarMsgEnviarSDH(TextoMsg); }
    QString EnviarDocumentoDeCA(int NumeroDocumento, const QString &Accion);
    // The DeCA document's JSON; with the recipient for "Enviar". Log gets a
    // step before each member group (06 to 14, or 35 to 42 without the recipient).
    QString GetDocumentoDeCA(int NumeroDocumento, bool ConDestinatario, const TPasoLog &Log = {});

    QStringList ListaLogSDH;
    QStringList ListaLogDeCA;
    int NumeroFacturaSDH = 0;
    QString ServicioActual;
    TPeticionHTTP RESTRequestSDH;
    std::function<TRespuestaHTTP(const TPeticionHTTP &)> Transporte = EnviarPeticionHTTP;

private:
    // One call of EnviarFacturaSDH.
    struct TLlamada
    {
        int NumeroFactura = 0; // as the caller gave it
        int Numero = 0;        // the number used
        bool Provisional = false, NumeroDeSerie = false;
        QString Accion, Archivo, Situacion, Resultado, Separador, Huella;
        QString Informe; // the error report of the call (InformeRespuestaSDH)
        int Entradas = 0;
    };
    void log(TLlamada &Llamada, const QString &Paso, const QString &Texto);
    // The one step-log writer: a line appended to the call's file in the data
    // folder's LOG folder when the switch is "SI".
    void registrarLog(const QString &Interruptor, QStringList &Lista, const QString &Texto, const QString &Archivo);
    void entrada(TLlamada &Llamada, const QString &Texto);
    void grabarSituacion(TLlamada &Llamada);
    // The request and the reply of a call that recorded an error, kept with the invoice.
    void grabarDocumentosError(TLlamada &Llamada, const QString &Enviado, const QString &Respuesta,
                               const QString &PasoCanonico, const QString &PasoRespuesta);
    // Executes the request; a transport failure is reported, added to the
    // result and raised as Exception(Prefijo + its message).
    TRespuestaHTTP ejecutar(TLlamada &Llamada, const QString &PasoError, const QString &PasoTexto,
                            const QString &Prefijo);
    // A reply that is no JSON object: reported under its step, added to the
    // result, the report shown when Mostrar; raised with the result text.
    [[noreturn]] void respuestaIlegible(TLlamada &Llamada, const QByteArray &Cuerpo, const QString &Paso,
                                        const QString &TextoPaso, bool Mostrar);
    // Sends the canonical record and keeps what the reply says with the invoice.
    void EnviarRegistro(TLlamada &Llamada);
    // The parts of EnviarRegistro: the record composed (empty when the invoice
    // has no row; a failure shown and raised), the reply read, each of its
    // results kept with the invoice (its XML, its QR link, the previous
    // invoice of the chain), and the invoice's state moved by the reply's states.
    QString ComponerRegistro(TLlamada &Llamada);
    void LeerRespuestaRegistro(TLlamada &Llamada, const QString &Registro, const QByteArray &Cuerpo);
    void GuardarXMLRespuesta(TLlamada &Llamada, const QJsonObject &Resultado, const QString &Iteracion);
    void GuardarEnlaceQR(TLlamada &Llamada, const QJsonObject &Resultado);
    void GuardarFacturaAnterior(TLlamada &Llamada, const QJsonObject &Resultado);
    void RecalcularSituacion(TLlamada &Llamada, const QJsonObject &Respuesta,
                             const QList<QPair<QString, QString>> &Mensajes);
    void Consultar(TLlamada &Llamada);
    void anular(TLlamada &Llamada);
    bool avisoLog_ = false;
};

extern TMDSDH *MDSDH;

} // namespace qvn
