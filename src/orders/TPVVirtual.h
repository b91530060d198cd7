// The card-payment gateway as the order module and the payments query talk
// to it: the configuration memo read once per call, the signed messages of a
// payment request, an order's status query and the merchant's bulk query, the
// two SOAP 1.1 services called through the program's one HTTP client, and the
// operations of a query reply read in document order.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace qvn {

inline const QString VersionFirmaTPV = QStringLiteral("HMAC_SHA256_V1");
// The order number of the merchant's bulk query: the operation text its
// signature's key is derived from.
inline const QString PedidoConsultaMasivaTPV = QStringLiteral("999999999999");

// PARAPEDI.CfgTPVVirtual, as the operations read it.
struct TConfiguracionTPV
{
    QString URLServicioWeb;
    QString URLServicioWebConsultas;
    QString CodigoComercio;
    QString Terminal;
    QString Moneda;
    QString TipoTransaccion;
    QString CaducidadEnlace;
    QString ClaveSHA256; // in the clear only for the length of the call
    QString CodigoFPago;
    QString ArchivoCA; // extra trusted authorities of the program's settings
};
TConfiguracionTPV LeerConfiguracionTPV(const QString &CfgTPVVirtual);
// The payment method whose orders the gateway takes, alone: it needs none of the setting's secrets.
QString CodigoFPagoTPV(const QString &CfgTPVVirtual);

// The signature of Texto with the order number's key; empty when the
// configured key is not a usable one.
QString FirmaTPV(const TConfiguracionTPV &Cfg, const QString &Texto, const QString &NumeroPedido);

// The request data of a payment link, values escaped as XML text: the amount
// in cents (half away from zero), the expiry "yyyy-mm-dd-23.59.59.000".
QString DatosEntradaTPV(const TConfiguracionTPV &Cfg, const Decimal &Importe, const QString &NumeroPedido,
                        const QString &EMail, const QDate &Caducidad);
// "<Version Ds_Version=\"0.0\"><Message><Monitor>…" of one order.
QString VersionConsultaPedidoTPV(const TConfiguracionTPV &Cfg, const QString &NumeroPedido);
// "<Version Ds_Version=\"0.0\"><Message><MonitorMasiva>…" of the dates.
QString VersionConsultaMasivaTPV(const TConfiguracionTPV &Cfg, const QDate &Desde, const QDate &Hasta);
// "<Messages>" + Version + its signature + "</Messages>".
QString MensajeConsultaTPV(const QString &Version, const QString &Firma);

// How long a call to the services may take in all, in seconds (60; a test
// waits less).
int &SegundosEsperaTPV();

// The services; each raises EHTTPError (an empty or refused address named
// by its key, a transport failure, a Fault, an answer that is not the operation's).
QString TrataPeticionTPV(const TConfiguracionTPV &Cfg, const QString &DatoEntrada);
QString ConsultaOperacionesTPV(const TConfiguracionTPV &Cfg, const QString &CadenaXML);

// The child elements of each "Response" of a query reply, name and text, in
// document order. Raises EXMLError when the reply is not XML.
using TOperacionTPV = QList<QPair<QString, QString>>;
QList<TOperacionTPV> OperacionesTPV(const QString &Respuesta);
// One operation of the payments query as its list shows it: a response code
// of 0 to 99 turns "Finalizado" into "Aprobada" (a missing code approves
// nothing), a refund (type 3) without text reads "Anulación o Devolución".
// TextoRespuesta gives a code's configured text. ImportePedido is the order's
// amount to pay, which the caller reads: an operation of another amount
// never pays the order.
struct TPagoTPV
{
    int NumeroPedido = 0;
    QDate Fecha;
    QTime Hora;
    Decimal Importe;
    Decimal ImportePedido;
    QString Respuesta;
    QString TextoRespuesta;
    QString PagoSeguro;
    QString TipoOperacion;
    QString Estado;
    bool ImporteDistinto() const { return Importe != ImportePedido; }
    bool Aprobado() const;
};
TPagoTPV PagoTPV(const TOperacionTPV &Operacion, const std::function<QString(const QString &)> &TextoRespuesta,
                 const QDateTime &Ahora);
inline const QString EstadoAprobada = QStringLiteral("Aprobada");

// "En Proceso", "Finalizado", ... of a Ds_State; empty for another value.
QString TextoEstadoTPV(const QString &Estado);
// "yyyy-mm-dd" as "dd/mm/yyyy".
QString FechaTPV(const QString &Fecha);

} // namespace qvn
