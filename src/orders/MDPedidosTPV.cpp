// The card-payment gateway's methods of the order module.
#include "AccesoEmpresa.h"
#include "MDPedidos.h"
#include "TPVVirtual.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/ConsultaXML.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/net/ClienteHTTP.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <QFile>
#include <QSaveFile>

namespace qvn {

namespace {

// Campo is joined into the statement as a column name, which cannot be bound, so it must be a
// fixed name from the code, as in the calls below, and not a value from outside.
QString ParametroPedidos(const char *Campo)
{
    return bd::Valor(QStringLiteral("SELECT ") + QString::fromLatin1(Campo) + QStringLiteral(" FROM PARAPEDI"))
        .toString();
}

// The request left for inspection in the temporary folder, readable by its owner only.
void GuardarPeticionRechazada(const QString &Mensaje)
{
    // QSaveFile writes aside and puts the file in place on commit, so a failed write does not
    // leave a truncated one. The name is fixed: each rejected request replaces the previous one.
    // The folder is joined without a separator and must already end in one.
    QSaveFile Archivo(ParametrosAplicacion.DirectorioTemporal + QStringLiteral("TpvVirtual.xml"));
    if (!Archivo.open(QIODevice::WriteOnly))
        return;
    // Set before the content is written, so the request is not readable by other users even for a
    // moment.
    Archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Archivo.write(Mensaje.toUtf8());
    Archivo.commit();
}

} // namespace

// Compares the order's payment method with the one in the gateway configuration. Any read error
// answers false, so the order is then treated as not payable by card.
bool TMDPedidos::EsPedidoTPVVirtual(int NumeroRegistro)
{
    try {
        const QString CodigoFPago = CodigoFPagoTPV(ParametroPedidos("CfgTPVVirtual"));
        // Without the empty test, an order with no payment method would match a configuration that
        // names none.
        return !CodigoFPago.isEmpty() &&
               bd::Valor(QStringLiteral("SELECT CodigoFPago FROM PEDIDO WHERE NumeroRegistro = ?"), {NumeroRegistro})
                       .toString() == CodigoFPago;
    } catch (const std::exception &) {
        return false;
    }
}

// Signs with the configuration stored at the time of the call. For the third argument, the
// requests below pass the order number as text.
QString TMDPedidos::FirmarXMLMensajeTPVVirtual(const QString &XML, const QString &Clave)
{
    return FirmaTPV(LeerConfiguracionTPV(ParametroPedidos("CfgTPVVirtual")), XML, Clave);
}

// Looks the code up in the stored list, one "code=text" per line; the first match wins. Codes are
// compared as text, so "0101" does not find "101". The line is cut at its first equals sign:
// "101=A=B" gives "A=B".
QString TMDPedidos::GetTextoErroresTPVVirtual(const QString &Codigo, const QString &Opciones)
{
    const QString Errores = ParametroPedidos("ErroresTPVVirtual");
    QString Texto;
    bool Encontrado = false;
    for (const QString &Linea : LineasDeTexto(Errores)) {
        const qsizetype Igual = Linea.indexOf(u'=');
        if (Igual >= 0 && Linea.left(Igual) == Codigo) {
            Texto = Linea.mid(Igual + 1);
            Encontrado = true;
            break;
        }
    }
    // Unlisted codes below 100 share the text of entry 099. A code that is not a number converts
    // to 0 and falls here too, so an unlisted "SIS0042" gets that text, while an unlisted 190 gets
    // none. Encontrado keeps a listed code with an empty text from being replaced.
    if (!Encontrado && StrToIntDef(Codigo, 0) < 100)
        Texto = ValorParametro(QStringLiteral("099"), Errores);
    return Opciones.contains(QLatin1String("IncluirCodigo")) ? Codigo + QStringLiteral(": ") + Texto : Texto;
}

Decimal TMDPedidos::ImportePagoTPVVirtual(int NumeroRegistro)
{
    TTotalesPedido Totales;
    CalculaTotalesPedido(NumeroRegistro, QStringLiteral("ExcluirAnulados"), Totales);
    return Totales.TotalPedido;
}

// NaN and infinity have no decimal form, so they are turned away before the conversion. The result
// follows the other overload: empty text for success, a message otherwise.
QString TMDPedidos::EnviarSolicitudPagoDePedidoATPVVirtual(int NumeroPedido, int CodigoCliente, double Importe)
{
    if (!std::isfinite(Importe))
        return QStringLiteral("El importe del pedido no es válido.");
    return EnviarSolicitudPagoDePedidoATPVVirtual(NumeroPedido, CodigoCliente, DecimalDeDouble(Importe));
}

// Checks the address and the configuration, signs and sends the request, reads the answer and
// dates the order. Empty text means the gateway accepted it and the date was written; anything
// else is the message to show. Standard exceptions are turned into such a message too.
QString TMDPedidos::EnviarSolicitudPagoDePedidoATPVVirtual(int NumeroPedido, int CodigoCliente, const Decimal &Importe)
{
    try {
        QString EMail;
        if (ModuloDatos)
            EMail = ModuloDatos->GetValorInstruccionTabla(QStringLiteral("CLIENTE"), QString::number(CodigoCliente),
                                                          QStringLiteral("EMailEnvioPedido"));
        if (EMail.trimmed().isEmpty())
            EMail = bd::Valor(QStringLiteral("SELECT DirecCorreoElectronico FROM CLIENTE   WHERE Codigo = ?"),
                              {CodigoCliente})
                        .toString();
        // The field may hold several addresses split by semicolons; the request carries the first:
        // "A; B" gives "A".
        EMail = EMail.section(u';', 0, 0).trimmed();
        if (EMail.isEmpty())
            return QStringLiteral("No hay Direccion de Correo Electrónico rellenado para este cliente.");

        const TConfiguracionTPV Cfg = LeerConfiguracionTPV(ParametroPedidos("CfgTPVVirtual"));
        qint64 Dias = 0;
        // Accepts whole days from 0 to 36500. The link's last day is counted from today, so 0
        // expires today and 3 three days later. A blank or non-numeric setting stops the request
        // before anything is sent.
        if (!EsEntero(Cfg.CaducidadEnlace, Dias) || Dias < 0 || Dias > 36500)
            return QStringLiteral("La caducidad del enlace de pago (CaducidadEnlace) de la configuración del TPV "
                                  "Virtual no es un número de días: '") +
                   Cfg.CaducidadEnlace + u'\'';
        const QString Pedido = QString::number(NumeroPedido);
        const QString Datos = DatosEntradaTPV(Cfg, Importe, Pedido, EMail, Clock::Today().addDays(Dias));
        // The signature is calculated over Datos exactly as it is placed in the message below.
        // Changing the text between the two steps, even its spacing, would make the signature stop
        // matching.
        const QString Firma = FirmaTPV(Cfg, Datos, Pedido);
        if (Firma.isEmpty())
            return QStringLiteral("La clave de firma (ClaveSHA256) de la configuración del TPV Virtual no es válida.");
        const QString Mensaje = QStringLiteral("<REQUEST>") + Datos + QStringLiteral("<DS_SIGNATURE>") + Firma +
                                QStringLiteral("</DS_SIGNATURE><DS_SIGNATUREVERSION>") + VersionFirmaTPV +
                                QStringLiteral("</DS_SIGNATUREVERSION></REQUEST>");

        const QString Respuesta = TrataPeticionTPV(Cfg, Mensaje);
        const QString Codigo = GetValorAtributoXML(QString(), Respuesta, QStringLiteral("RETORNOXML.CODIGO"),
                                                   QStringLiteral("Texto"), {}, {}, 0)
                                   .trimmed();
        // Tested before the numeric check, because a code such as "SIS0042" is not a number and
        // would otherwise be reported as an invalid answer. This is the one outcome that keeps a
        // copy of the request.
        if (Codigo.startsWith(QLatin1String("SIS"))) {
            GuardarPeticionRechazada(Mensaje);
            return GetTextoErroresTPVVirtual(Codigo, QStringLiteral("IncluirCodigo"));
        }
        qint64 Numero = 0;
        if (!EsEntero(Codigo, Numero))
            return QStringLiteral("El TPV Virtual respondió con un código no válido: '") + Codigo + u'\'';
        // Codes up to 100 pass as accepted: 0 goes on to date the order, while 190 returns "190: "
        // followed by its text.
        if (Numero > 100)
            return GetTextoErroresTPVVirtual(Codigo, QStringLiteral("IncluirCodigo"));
        const auto C = ConexionEmpresa();
        if (!C)
            return QStringLiteral("No hay conexión con la empresa.");
        // Written after the answer has been accepted, so a refused or unreadable one leaves the
        // earlier date untouched.
        C->Execute(QStringLiteral("UPDATE PEDIDO SET FechaSolicitudTPVVirtual = ? WHERE NumeroRegistro = ?"),
                   {Clock::Now(), NumeroPedido});
        return {};
    } catch (const std::exception &E) {
        return QStringLiteral("Error en la solicitud de pago al TPV Virtual: ") + QString::fromUtf8(E.what());
    }
}

// Asks the gateway about one order and returns readable text. Each failure handled here starts
// with "Error: ", which tells it apart from the list of operations. The signature is made over the
// same Version text that is sent.
QString TMDPedidos::ConsultaSituacionPagoDePedidoTPVVirtual(int NumeroPedido)
{
    try {
        const TConfiguracionTPV Cfg = LeerConfiguracionTPV(ParametroPedidos("CfgTPVVirtual"));
        const QString Pedido = QString::number(NumeroPedido);
        const QString Version = VersionConsultaPedidoTPV(Cfg, Pedido);
        const QString Firma = FirmaTPV(Cfg, Version, Pedido);
        if (Firma.isEmpty())
            return QStringLiteral("Error: La clave de firma (ClaveSHA256) de la configuración del TPV Virtual no es "
                                  "válida.");
        const QString Respuesta = ConsultaOperacionesTPV(Cfg, MensajeConsultaTPV(Version, Firma));
        // An error answer has a different structure, with the code under ErrorMsg, so it is
        // recognised before the text is formatted as operations.
        if (Respuesta.contains(QLatin1String("<ErrorMsg>")))
            return QStringLiteral("Error: ") +
                   GetTextoErroresTPVVirtual(GetValorAtributoXML(QString(), Respuesta,
                                                                 QStringLiteral("Messages.Version.Message.ErrorMsg."
                                                                                "Ds_ErrorCode"),
                                                                 QStringLiteral("Texto"), {}, {}, 0)
                                                 .trimmed(),
                                             QStringLiteral("IncluirCodigo"));
        return FormatearTextoConsultaTPVVirtual(Respuesta);
    } catch (const std::exception &E) {
        return QStringLiteral("Error: ") + QString::fromUtf8(E.what());
    }
}

// Writes one "name=value" line per known field, in the order the answer gives them, and a row of
// dashes after each operation. Unknown fields are skipped; an answer without operations gives
// empty text.
QString TMDPedidos::FormatearTextoConsultaTPVVirtual(const QString &Texto)
{
    QString Resultado;
    const auto Linea = [&](const QString &L) { Resultado += L + CRLF; };
    for (const TOperacionTPV &Operacion : OperacionesTPV(Texto)) {
        for (const auto &[Nombre, Valor] : Operacion) {
            if (Nombre == u"Ds_Order") {
                Linea(QStringLiteral("Numero Pedido=") + Valor);
            } else if (Nombre == u"Ds_Date") {
                Linea(QStringLiteral("Fecha=") + FechaTPV(Valor));
            } else if (Nombre == u"Ds_Hour") {
                Linea(QStringLiteral("Hora=") + Valor);
            } else if (Nombre == u"Ds_Amount") {
                // The amount comes in hundredths: 1234 is shown as 12.34. Two decimals more than
                // the value has are enough for the division by 100 to be exact. An unreadable
                // amount is shown as zero.
                const Decimal Importe = Decimal::Parse(Valor.trimmed()).value_or(Decimal());
                Linea(QStringLiteral("Importe=") +
                      Importe.Divided(Decimal(100), Importe.Scale() + 2).Normalized().ToString());
            } else if (Nombre == u"Ds_Response") {
                Linea(QStringLiteral("Código Respuesta=") + Valor);
                // Asked for without IncluirCodigo because the line above already shows the code.
                Linea(QStringLiteral("Texto Respuesta=") + GetTextoErroresTPVVirtual(Valor, {}));
            } else if (Nombre == u"Ds_SecurePayment") {
                Linea(QStringLiteral("Pago Seguro=") +
                      (StrToIntDef(Valor, 0) != 0 ? QStringLiteral("SI") : QStringLiteral("NO")));
            } else if (Nombre == u"Ds_TransactionType") {
                Linea(QStringLiteral("Tipo Operación=") + Valor);
            } else if (Nombre == u"Ds_State") {
                if (const QString Estado = TextoEstadoTPV(Valor); !Estado.isEmpty())
                    Linea(QStringLiteral("Estado=") + Estado);
            }
        }
        Linea(QStringLiteral("--------"));
    }
    return Resultado;
}

// Stamps the payment moment on each order inside one transaction and returns how many were
// changed, or -1 if it could not be done. Zero is a valid result: none of the orders was pending.
int TMDPedidos::MarcarPedidosPagadosTPVVirtual(const QList<QPair<int, QDateTime>> &Pagos)
{
    const auto C = ConexionEmpresa();
    TTransaccion Transaccion(ConexionServicio(ConexionDatabase));
    if (!C || !Transaccion.Iniciada())
        return -1;
    int Marcados = 0;
    try {
        // An order already holding a payment date from 1900 on is not touched, so the first date
        // stays and running the list again counts 0. Dates before 1900 are taken as unset.
        for (const auto &[Numero, Momento] : Pagos)
            Marcados +=
                C->Execute(QStringLiteral("UPDATE PEDIDO SET FechaPagoTPVVirtual = ? WHERE NumeroRegistro = ? "
                                          "AND (FechaPagoTPVVirtual IS NULL OR FechaPagoTPVVirtual < '1900-01-01')"),
                           {Momento, Numero});
    } catch (const std::exception &E) {
        // Undone before the warning, so the transaction is not left open while the message is on
        // screen.
        Transaccion.Deshacer();
        MensajeAviso(QStringLiteral("¡ La situación de pago de los pedidos no ha sido actualizada !") + CRLF +
                     QString::fromUtf8(E.what()));
        return -1;
    }
    // The count is valid only if the transaction closes properly; otherwise the caller gets -1 as
    // for any other failure.
    return Transaccion.Finalizar() ? Marcados : -1;
}

} // namespace qvn
