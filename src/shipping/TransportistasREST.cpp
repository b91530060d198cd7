/*
 * Turns the differences between JSON carriers into a few helpers that raise an Exception on
 * malformed data and report a refused token through Resultado. A carrier call is bracketed:
 * AbrirLlamada opens the log context and runs the token callback, the carrier sends its request,
 * and CerrarLlamada logs the reply and clears the context. A caller that receives an empty token
 * must stop there, because the context is then already cleared.
 */
#include "TransportistasREST.h"

#include "MDServiciosWeb.h"

#include <platform/net/ClienteHTTP.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace qvn::envios {

// A step through something that is not an object yields an empty object, so it fails like a
// missing member, and a JSON null counts as missing too. The message gives the whole path:
// {"a":{"b":null}} read with a, b raises for "a.b".
QJsonValue Miembro(const QJsonValue &Json, const QStringList &Ruta)
{
    QJsonValue v = Json;
    for (const QString &paso : Ruta) {
        v = v.toObject().value(paso);
        if (v.isUndefined() || v.isNull())
            throw Exception(QStringLiteral("La respuesta del transportista no contiene ") + Ruta.join(u'.'));
    }
    return v;
}

// Numbers become text, 123 giving "123", while an object or array gives an empty string, so
// callers needing a value must still test for empty.
QString TextoMiembro(const QJsonValue &Json, const QStringList &Ruta)
{
    const QJsonValue v = Miembro(Json, Ruta);
    return v.isString() ? v.toString() : v.toVariant().toString();
}

QByteArray Formulario(const QList<QPair<QString, QString>> &Campos)
{
    QByteArray r;
    for (const auto &[nombre, valor] : Campos) {
        // Empty only before the first pair, since each pair adds at least "=". The pairs (a, b c)
        // and (d, e&f) give a=b%20c&d=e%26f.
        if (!r.isEmpty())
            r += '&';
        r += QUrl::toPercentEncoding(nombre) + '=' + QUrl::toPercentEncoding(valor);
    }
    return r;
}

QString TokenOAuth(TMDServiciosWeb &Modulo, const QString &URL, const QByteArray &Cuerpo, const QByteArray &Basic,
                   QString &Resultado)
{
    TPeticionHTTP peticion = Modulo.PeticionHTTP(URL, "POST");
    peticion.Cabeceras = {
        {"Accept", "*/*"}, {"Content-Type", "application/x-www-form-urlencoded"}, {"Cache-Control", "no-cache"}};
    if (!Basic.isEmpty()) {
        // Registered before the request that carries it is sent.
        Modulo.SecretoLog(QString::fromLatin1(Basic));
        peticion.Cabeceras.append({"Authorization", "Basic " + Basic});
    }
    peticion.Cuerpo = Cuerpo;
    const TRespuestaHTTP respuesta = EnviarPeticionHTTP(peticion);
    const QString token = QJsonDocument::fromJson(respuesta.Cuerpo).object()[QStringLiteral("access_token")].toString();
    // A body that is not JSON also ends here, because it parses to an empty object without a
    // token.
    if (respuesta.Estado != 200 || token.isEmpty()) {
        Resultado = QStringLiteral("Error: ") + QString::number(respuesta.Estado) +
                    QStringLiteral(" - El servicio de autenticación no concedió el acceso: ") +
                    QString::fromUtf8(respuesta.Cuerpo.left(200));
        return {};
    }
    Modulo.SecretoLog(token);
    return token;
}

QString AbrirLlamada(TMDServiciosWeb &Modulo, const QString &Configuracion, const QString &Transportista,
                     const QString &Operacion, const QString &Envio,
                     const std::function<QString(QString &Resultado)> &Token, QString &Resultado)
{
    Modulo.ActivarLog(Configuracion, Transportista, Operacion);
    Modulo.GuardarLogEnvio(Envio);
    const QString token = Token(Resultado);
    if (token.isEmpty())
        Modulo.DesactivarLog();
    return token;
}

TMDServiciosWeb_RespuestaServicioWeb CerrarLlamada(TMDServiciosWeb &Modulo,
                                                   const TMDServiciosWeb_RespuestaServicioWeb &Respuesta)
{
    // Must precede DesactivarLog, which ends the context this entry belongs to.
    Modulo.GuardarLogRespuesta(Respuesta.MsgError.isEmpty() ? Respuesta.StringContent : Respuesta.MsgError);
    Modulo.DesactivarLog();
    return Respuesta;
}

QString CodigoPortes(const QString &Parametro, const QString &TipoPortesAlbaran)
{
    if (!Parametro.isEmpty())
        return Parametro;
    return TipoPortesAlbaran == u"Debidos" ? QStringLiteral("D") : QStringLiteral("P");
}

int EnteroParametro(const QString &Nombre, const QString &Valor, int Defecto)
{
    // Tested before trimming: "" gives Defecto, " 12 " gives 12, but a lone blank or "12.5"
    // raises.
    if (Valor.isEmpty())
        return Defecto;
    bool ok = false;
    const int n = Valor.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("El parámetro ") + Nombre + QStringLiteral(" no es un número entero: ") + Valor);
    return n;
}

} // namespace qvn::envios
