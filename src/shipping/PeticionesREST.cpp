// One JSON call of a REST carrier over the program's HTTP client, with its
// reply record; the base64 and SHA-1 helpers of the carriers.
#include "MDServiciosWeb.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <platform/net/ClienteHTTP.h>
#include <platform/os/TextEncoding.h>
#include <platform/rtl/JSONOrdenado.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qvn {

QString TMDServiciosWeb::ArchivoCA()
{
    return LeerValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoCAServiciosWeb"), QString());
}

// Common start of the carriers' requests: certificate file and both time limits come from here.
// Callers add headers and body to the returned copy, or change a limit for one request, as the
// SENDING label download does.
TPeticionHTTP TMDServiciosWeb::PeticionHTTP(const QString &URL, const QByteArray &Metodo) const
{
    TPeticionHTTP peticion;
    peticion.Url = URL;
    peticion.Metodo = Metodo;
    peticion.ArchivoCA = ArchivoCA();
    peticion.SegundosConexion = SegundosConexion;
    peticion.SegundosEspera = SegundosEspera;
    return peticion;
}

// An Exception raised while preparing or sending the call does not reach the caller: it becomes
// StatusCode -1 with its text in MsgError. An HTTP error status is an ordinary reply here, so
// callers must look at StatusCode.
TMDServiciosWeb_RespuestaServicioWeb TMDServiciosWeb::PeticionREST(const QString &URL, const QString &BearerToken,
                                                                   const QString &Token, const TJSONOrdenado *Cuerpo,
                                                                   const QString &Metodo)
{
    TMDServiciosWeb_RespuestaServicioWeb respuesta;
    try {
        TPeticionHTTP peticion = PeticionHTTP(URL, "GET");
        peticion.Cabeceras = {{"Accept", "*/*"}, {"Content-Type", "application/json"}, {"Cache-Control", "no-cache"}};
        // The two tokens are independent: each adds its own header when it is not empty, and both
        // can go in one request.
        if (!Token.isEmpty())
            peticion.Cabeceras.append({"Token", Token.toUtf8()});
        if (!BearerToken.isEmpty())
            peticion.Cabeceras.append({"Authorization", "Bearer " + BearerToken.toUtf8()});
        // The comparison is exact and DEL is the text that stands for DELETE; any other text,
        // "post" in lower case included, falls to GET.
        peticion.Metodo = Metodo == u"PUT" ? "PUT" : Metodo == u"POST" ? "POST" : Metodo == u"DEL" ? "DELETE" : "GET";
        // A GET carries no body, whatever text named the method.
        if (peticion.Metodo != "GET" && Cuerpo)
            peticion.Cuerpo = Cuerpo->ToJSON();
        const TRespuestaHTTP http = EnviarPeticionHTTP(peticion);
        respuesta.StatusCode = http.Estado;
        // The raw text is kept whether or not it is JSON, so that a reply that cannot be parsed
        // can still be shown.
        respuesta.StringContent = QString::fromUtf8(http.Cuerpo);
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(http.Cuerpo, &error);
        // An empty body or an HTML page fails to parse and leaves both JSON members unfilled,
        // without MsgError. Otherwise just one is filled, according to the outermost value: a
        // reply "[1,2]" goes to JSONContentArray and not to JSONContent.
        if (error.error == QJsonParseError::NoError) {
            if (json.isArray())
                respuesta.JSONContentArray = json.array();
            else
                respuesta.JSONContent = json.object();
        }
    } catch (const Exception &error) {
        respuesta.StatusCode = -1;
        respuesta.MsgError = error.Message();
    }
    return respuesta;
}

TMDServiciosWeb_RespuestaServicioWeb TMDServiciosWeb::PeticionRESTGet(const QString &URL, const QString &BearerToken)
{
    return PeticionREST(URL, BearerToken, QString(), nullptr, QStringLiteral("GET"));
}

// The body is a reference, so a POST made through here carries one, unlike the GET and DELETE
// shortcuts, which pass a null pointer.
TMDServiciosWeb_RespuestaServicioWeb TMDServiciosWeb::PeticionRESTPost(const QString &URL, const QString &BearerToken,
                                                                       const QString &Token,
                                                                       const TJSONOrdenado &Cuerpo)
{
    return PeticionREST(URL, BearerToken, Token, &Cuerpo, QStringLiteral("POST"));
}

TMDServiciosWeb_RespuestaServicioWeb TMDServiciosWeb::PeticionRESTDelete(const QString &URL, const QString &BearerToken)
{
    return PeticionREST(URL, BearerToken, QString(), nullptr, QStringLiteral("DEL"));
}

// Reads the whole file into memory and raises if it cannot be opened. The base64 is split into
// lines of 76 characters with CRLF between them and none after the last: 100 bytes give 136
// characters, a line of 76 and one of 60. An empty file gives an empty text.
QString TMDServiciosWeb::ArchivoEnBase64(const QString &Archivo)
{
    QFile f(Archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("No se puede abrir el archivo ") + Archivo + QStringLiteral(": ") +
                        f.errorString());
    const QByteArray base64 = f.readAll().toBase64();
    QByteArray r;
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i)
            r += "\r\n";
        r += base64.mid(i, 76);
    }
    return QString::fromLatin1(r);
}

// The digest depends on the bytes, so the text is encoded as Windows-1252 first: "é" counts as one
// byte, where UTF-8 would give two and another hash. Going through UCS-4 hands over whole
// characters instead of surrogate halves. The result is 40 hexadecimal digits in lower case.
QString TMDServiciosWeb::HashSHA1(const QString &Texto)
{
    QByteArray bytes;
    bytes.reserve(Texto.size());
    for (const char32_t c : Texto.toUcs4())
        bytes += EncodeWindows1252(c);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

} // namespace qvn
