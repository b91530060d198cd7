/*
 * Builds, sends and reads the messages exchanged with the card-payment gateway. The configuration
 * memo is first read into a TConfiguracionTPV, which supplies the addresses, merchant data and
 * key. A query is then built as a Version, signed with FirmaTPV, wrapped by MensajeConsultaTPV and
 * sent with ConsultaOperacionesTPV; a payment request takes its data from DatosEntradaTPV and
 * leaves through TrataPeticionTPV. OperacionesTPV splits a query's reply into operations, and
 * PagoTPV turns one of them into a payment, which can be judged once the caller has added the
 * order's own amount.
 */
#include "TPVVirtual.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/ConsultaXML.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/db/SuiteCOM.h>
#include <platform/net/ClienteHTTP.h>

#include <QStringList>
#include <QXmlStreamReader>

namespace qvn {

namespace {

// The services' namespaces and SOAP action, which the gateway's own service
// descriptions fix: one constant each, to be checked against the live service.
const QString EspacioServicioEntrada = QStringLiteral("urn:SerClsWSEntrada");
const QString EspacioServicioConsulta = QStringLiteral("urn:SerClsWSConsulta");
const QString AccionSOAPTPV = QString();

QString Xml(const QString &Texto)
{
    return Texto.toHtmlEscaped();
}

QString Elemento(const QString &Nombre, const QString &Valor)
{
    // Only the value is escaped. The name is written as it is, so it must already be a valid
    // element name.
    return u'<' + Nombre + u'>' + Xml(Valor) + QStringLiteral("</") + Nombre + u'>';
}

QString LlamarServicio(const TConfiguracionTPV &Cfg, const QString &Clave, const QString &Url,
                       const TOperacionSOAP &Operacion)
{
    // Both checks come before the request is built, so a wrong setting is reported under its
    // configuration key instead of as a transport failure. A blank address is tested first because
    // it has a message of its own.
    if (Url.trimmed().isEmpty())
        throw EHTTPError(QStringLiteral("Falta la dirección del servicio del TPV Virtual (") + Clave +
                         QStringLiteral(") en su configuración"));
    if (!EsDireccionHTTPAdmitida(Url.trimmed()))
        throw EHTTPError(QStringLiteral("La dirección del servicio del TPV Virtual (") + Clave +
                         QStringLiteral(") debe ser https: ") + Url);
    TPeticionHTTP Peticion;
    Peticion.Url = Url.trimmed();
    Peticion.ArchivoCA = Cfg.ArchivoCA;
    Peticion.SegundosConexion = 15;
    // The limit is read again for each call, so a change made through SegundosEsperaTPV counts
    // from the next request on.
    Peticion.SegundosEspera = SegundosEsperaTPV();
    return LlamarOperacionSOAP(Peticion, Operacion);
}

QString FechaGuiones(const QDate &Fecha)
{
    return Fecha.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

int &SegundosEsperaTPV()
{
    // The caller gets a reference to this one variable, so assigning to the result changes the
    // limit for the whole program until it is assigned again.
    static int Segundos = 60;
    return Segundos;
}

QString CodigoFPagoTPV(const QString &Cfg)
{
    return ValorParametro(QStringLiteral("CodigoFPago"), Cfg).trimmed();
}

TConfiguracionTPV LeerConfiguracionTPV(const QString &Cfg)
{
    TConfiguracionTPV C;
    const auto Valor = [&](const char *Nombre) { return ValorParametro(QString::fromLatin1(Nombre), Cfg).trimmed(); };
    C.URLServicioWeb = Valor("URLServicioWeb");
    C.URLServicioWebConsultas = Valor("URLServicioWebConsultas");
    C.CodigoComercio = Valor("CodigoComercio");
    C.Terminal = Valor("Terminal");
    C.Moneda = Valor("Moneda");
    C.TipoTransaccion = Valor("TipoTransaccion");
    C.CaducidadEnlace = Valor("CaducidadEnlace");
    // This is the one value read from the decrypted memo; the others come from the memo as stored.
    // ClavesSecretasTPV names the keys to decrypt, so a further secret setting would have to be
    // listed there and read in this way too.
    C.ClaveSHA256 =
        ValorParametro(QStringLiteral("ClaveSHA256"), DescifrarSecretosMemo(Cfg, ClavesSecretasTPV())).trimmed();
    C.CodigoFPago = CodigoFPagoTPV(Cfg);
    // The authorities' file belongs to the program's INI settings and not to the memo, so it is
    // the same whichever memo is passed.
    C.ArchivoCA =
        LeerValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoCAServiciosWeb"), QString());
    return C;
}

QString FirmaTPV(const TConfiguracionTPV &Cfg, const QString &Texto, const QString &NumeroPedido)
{
    return bcUtilidades::CalcularSHA256(Texto, NumeroPedido, Cfg.ClaveSHA256);
}

QString DatosEntradaTPV(const TConfiguracionTPV &Cfg, const Decimal &Importe, const QString &NumeroPedido,
                        const QString &EMail, const QDate &Caducidad)
{
    // The gateway's amount has no decimal separator, so the product is brought to scale 0 before
    // it becomes text: 12.5 gives 1250, and 12.345 gives 1234.5 and then 1235.
    const Decimal Centimos = (Importe * Decimal(100)).Rescaled(0, Rounding::HalfAwayFromZero);
    return QStringLiteral("<DATOSENTRADA>") + Elemento(QStringLiteral("DS_MERCHANT_AMOUNT"), Centimos.ToString()) +
           Elemento(QStringLiteral("DS_MERCHANT_ORDER"), NumeroPedido) +
           Elemento(QStringLiteral("DS_MERCHANT_MERCHANTCODE"), Cfg.CodigoComercio) +
           Elemento(QStringLiteral("DS_MERCHANT_CURRENCY"), Cfg.Moneda) +
           Elemento(QStringLiteral("DS_MERCHANT_TERMINAL"), Cfg.Terminal) +
           Elemento(QStringLiteral("DS_MERCHANT_CUSTOMER_MAIL"), EMail) +
           Elemento(QStringLiteral("DS_MERCHANT_TRANSACTIONTYPE"), Cfg.TipoTransaccion) +
           Elemento(QStringLiteral("DS_MERCHANT_P2F_EXPIRYDATE"),
                    FechaGuiones(Caducidad) + QStringLiteral("-23.59.59.000")) +
           QStringLiteral("</DATOSENTRADA>");
}

QString VersionConsultaPedidoTPV(const TConfiguracionTPV &Cfg, const QString &NumeroPedido)
{
    // The text returned here is what gets signed. It must reach MensajeConsultaTPV unchanged,
    // since even a different blank would no longer match its signature.
    return QStringLiteral("<Version Ds_Version=\"0.0\"><Message><Monitor>") +
           Elemento(QStringLiteral("Ds_MerchantCode"), Cfg.CodigoComercio) +
           Elemento(QStringLiteral("Ds_Terminal"), Cfg.Terminal) + Elemento(QStringLiteral("Ds_Order"), NumeroPedido) +
           QStringLiteral("</Monitor></Message></Version>");
}

QString VersionConsultaMasivaTPV(const TConfiguracionTPV &Cfg, const QDate &Desde, const QDate &Hasta)
{
    // Both limits are written at midnight, so the upper one is the start of the day Hasta, not its
    // end. The fixed order number must also be the one given to FirmaTPV for this message, as the
    // key depends on it.
    return QStringLiteral("<Version Ds_Version=\"0.0\"><Message><MonitorMasiva>") +
           Elemento(QStringLiteral("Ds_Order"), PedidoConsultaMasivaTPV) +
           Elemento(QStringLiteral("Ds_MerchantCode"), Cfg.CodigoComercio) +
           Elemento(QStringLiteral("Ds_Terminal"), Cfg.Terminal) +
           Elemento(QStringLiteral("Ds_Fecha_inicio"), FechaGuiones(Desde) + QStringLiteral("-00.00.00.000000")) +
           Elemento(QStringLiteral("Ds_Fecha_fin"), FechaGuiones(Hasta) + QStringLiteral("-00.00.00.000000")) +
           QStringLiteral("</MonitorMasiva></Message></Version>");
}

QString MensajeConsultaTPV(const QString &Version, const QString &Firma)
{
    // Version is joined as it is because it is already XML; passed through Elemento, its tags
    // would be escaped into plain text.
    return QStringLiteral("<Messages>") + Version + Elemento(QStringLiteral("Signature"), Firma) +
           Elemento(QStringLiteral("SignatureVersion"), VersionFirmaTPV) + QStringLiteral("</Messages>");
}

QString TrataPeticionTPV(const TConfiguracionTPV &Cfg, const QString &DatoEntrada)
{
    // The first text only names the setting in error messages, while the address used is the
    // argument after it. The two must be kept in step, or an error would point at the wrong
    // setting.
    return LlamarServicio(Cfg, QStringLiteral("URLServicioWeb"), Cfg.URLServicioWeb,
                          {EspacioServicioEntrada,
                           QStringLiteral("trataPeticion"),
                           AccionSOAPTPV,
                           {{QStringLiteral("datoEntrada"), DatoEntrada}}});
}

QString ConsultaOperacionesTPV(const TConfiguracionTPV &Cfg, const QString &CadenaXML)
{
    return LlamarServicio(Cfg, QStringLiteral("URLServicioWebConsultas"), Cfg.URLServicioWebConsultas,
                          {EspacioServicioConsulta,
                           QStringLiteral("consultaOperaciones"),
                           AccionSOAPTPV,
                           {{QStringLiteral("cadenaXML"), CadenaXML}}});
}

QList<TOperacionTPV> OperacionesTPV(const QString &Respuesta)
{
    QList<TOperacionTPV> Operaciones;
    QXmlStreamReader Lector(Respuesta);
    int Nivel = 0;          // depth of the element being read
    int NivelRespuesta = 0; // depth of the open "Response", 0 when none
    while (!Lector.atEnd() && !Lector.hasError()) {
        const QXmlStreamReader::TokenType Token = Lector.readNext();
        if (Token == QXmlStreamReader::EndElement) {
            // The comparison uses the depth before it is lowered, which is that of the element now
            // closing. For a Response at depth 2 inside its root, the end tag finds 2 == 2, clears
            // the mark and leaves the depth at 1.
            if (Nivel-- == NivelRespuesta)
                NivelRespuesta = 0;
            continue;
        }
        if (Token != QXmlStreamReader::StartElement)
            continue;
        ++Nivel;
        // A Response found while another is open is not a new operation: it falls to the branch
        // below and is read as a field of the open one.
        if (NivelRespuesta == 0 && Lector.name() == u"Response") {
            NivelRespuesta = Nivel;
            Operaciones.append(TOperacionTPV());
        } else if (NivelRespuesta != 0 && Nivel == NivelRespuesta + 1) {
            const QString Nombre = Lector.name().toString();
            Operaciones.last().append(
                qMakePair(Nombre, Lector.readElementText(QXmlStreamReader::IncludeChildElements)));
            // Without this the depth would stay one too high after each field, so the second field
            // would no longer be at NivelRespuesta + 1 and would be skipped.
            --Nivel; // readElementText read its end
        }
    }
    // A reply that is cut short also ends here, and the operations read before the error are
    // dropped, so a caller gets the whole list or an exception.
    if (Lector.hasError())
        throw EXMLError("La respuesta del TPV Virtual no es un documento XML válido: " +
                        Lector.errorString().toStdString());
    return Operaciones;
}

namespace {

// A response code, when present and a whole number from 0 to 99.
bool CodigoAprobado(const QString &Respuesta)
{
    // Leading zeros do not matter: "0000" and "0099" are approved, "0101" is not. An empty or
    // non-numeric text leaves Ok false and is refused.
    bool Ok = false;
    const int Codigo = Respuesta.trimmed().toInt(&Ok);
    return Ok && Codigo >= 0 && Codigo <= 99;
}

} // namespace

bool TPagoTPV::Aprobado() const
{
    // PagoTPV does not fill ImportePedido, so the caller must set it before asking; until then the
    // amount is compared with 0. An unreadable order number is 0 and fails the first test.
    return NumeroPedido != 0 && Estado == EstadoAprobada && CodigoAprobado(Respuesta) && !ImporteDistinto();
}

TPagoTPV PagoTPV(const TOperacionTPV &Operacion, const std::function<QString(const QString &)> &TextoRespuesta,
                 const QDateTime &Ahora)
{
    // The given moment stands in only when the operation has no date or hour field. A field that
    // is present but unreadable replaces it with an invalid value.
    TPagoTPV P;
    P.Fecha = Ahora.date();
    P.Hora = Ahora.time();
    // Fields are matched by name in whatever order they come; unknown names are ignored, and a
    // repeated one overwrites the earlier value.
    for (const auto &[Nombre, Valor] : Operacion) {
        if (Nombre == u"Ds_Order") {
            bool Ok = false;
            const int Numero = Valor.trimmed().toInt(&Ok);
            // A number too large for an int fails the conversion as well and becomes 0, which
            // Aprobado refuses.
            P.NumeroPedido = Ok ? Numero : 0;
        } else if (Nombre == u"Ds_Date") {
            P.Fecha = QDate::fromString(FechaTPV(Valor.trimmed()), QStringLiteral("dd/MM/yyyy"));
        } else if (Nombre == u"Ds_Hour") {
            P.Hora = QTime::fromString(Valor.trimmed(), QStringLiteral("H:mm"));
            if (!P.Hora.isValid())
                P.Hora = QTime::fromString(Valor.trimmed(), QStringLiteral("H:mm:ss"));
        } else if (Nombre == u"Ds_Amount") {
            // The amount comes in cents, and two more decimals than it has are enough to hold the
            // quotient exactly: 1235 gives 12.35. An unreadable amount counts as 0.
            const Decimal Importe = Decimal::Parse(Valor.trimmed()).value_or(Decimal());
            P.Importe = Importe.Divided(Decimal(100), Importe.Scale() + 2);
        } else if (Nombre == u"Ds_Response") {
            P.Respuesta = Valor.trimmed();
            P.TextoRespuesta = TextoRespuesta(P.Respuesta).left(255);
        } else if (Nombre == u"Ds_SecurePayment") {
            P.PagoSeguro = Valor.trimmed().toInt() != 0 ? QStringLiteral("SI") : QStringLiteral("NO");
        } else if (Nombre == u"Ds_TransactionType") {
            P.TipoOperacion = Valor.trimmed();
        } else if (Nombre == u"Ds_State") {
            P.Estado = TextoEstadoTPV(Valor.trimmed());
        }
    }
    // This waits until the loop is over because it needs both the state and the code, and either
    // may come first.
    if (P.Estado == u"Finalizado" && CodigoAprobado(P.Respuesta))
        P.Estado = EstadoAprobada;
    if (P.TipoOperacion == u"3" && P.TextoRespuesta.isEmpty())
        P.TextoRespuesta = QStringLiteral("Anulación o Devolución");
    return P;
}

QString TextoEstadoTPV(const QString &Estado)
{
    static const QList<QPair<QString, QString>> Estados = {{QStringLiteral("P"), QStringLiteral("En Proceso")},
                                                           {QStringLiteral("F"), QStringLiteral("Finalizado")},
                                                           {QStringLiteral("T"), QStringLiteral("Sin Respuesta")},
                                                           {QStringLiteral("E"), QStringLiteral("Error de Formato")},
                                                           {QStringLiteral("S"), QStringLiteral("Solicitada")},
                                                           {QStringLiteral("I"), QStringLiteral("Incidencia Especial")},
                                                           {QStringLiteral("W"), QStringLiteral("Estado Temporal")}};
    // The match is exact, so a lower-case letter is an unknown state and gives an empty text.
    for (const auto &[Codigo, Texto] : Estados)
        if (Codigo == Estado)
            return Texto;
    return {};
}

QString FechaTPV(const QString &Fecha)
{
    const QStringList Partes = Fecha.split(u'-');
    // value() gives an empty text for a missing piece, so a malformed date does not fail here:
    // "ab" becomes "//ab", which PagoTPV then reads as an invalid date.
    return Partes.value(2) + u'/' + Partes.value(1) + u'/' + Partes.value(0);
}

} // namespace qvn
