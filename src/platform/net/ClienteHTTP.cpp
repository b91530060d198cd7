#include "ClienteHTTP.h"

#include "CurlComun.h"

#include <QFile>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>

#include <memory>

namespace qvn {

namespace {

const QString EspacioSOAP = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

struct TRecepcion
{
    QByteArray Datos;
    qsizetype Maximo = 0;
    bool Excedida = false;
};

size_t Recibir(char *Datos, size_t Tamano, size_t Cuenta, void *Usuario)
{
    auto *recepcion = static_cast<TRecepcion *>(Usuario);
    const size_t n = Tamano * Cuenta;
    if (recepcion->Datos.size() + qsizetype(n) > recepcion->Maximo) {
        recepcion->Excedida = true;
        return 0; // stops the transfer
    }
    recepcion->Datos.append(Datos, qsizetype(n));
    return n;
}

bool EsLoopback(const QString &Host)
{
    if (Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (Host == u"::1")
        return true;
    // 127.0.0.0/8, written as four decimal parts.
    const QStringList partes = Host.split(u'.');
    if (partes.size() != 4)
        return false;
    for (const QString &parte : partes) {
        bool ok = false;
        const int n = parte.toInt(&ok);
        if (!ok || n < 0 || n > 255 || parte.isEmpty() || parte.size() > 3)
            return false;
    }
    return partes.first().toInt() == 127;
}

QString Escapar(const QString &Texto)
{
    return Texto.toHtmlEscaped();
}

// The text of the first child element of the element named Respuesta, or a
// Fault's code and string; Encontrada false when neither is there.
struct TLecturaSOAP
{
    bool Encontrada = false;
    bool Fallo = false;
    QString Texto;
};

TLecturaSOAP LeerRespuestaSOAP(const QByteArray &Cuerpo, const QString &Respuesta)
{
    TLecturaSOAP lectura;
    QXmlStreamReader xml(Cuerpo);
    QString codigo, texto;
    bool enRespuesta = false;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString nombre = xml.name().toString();
        if (nombre == u"Fault" && xml.namespaceUri() == EspacioSOAP) {
            lectura.Fallo = true;
        } else if (lectura.Fallo && nombre == u"faultcode") {
            codigo = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (lectura.Fallo && nombre == u"faultstring") {
            texto = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (enRespuesta && !lectura.Encontrada) {
            lectura.Texto = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            lectura.Encontrada = true;
        } else if (nombre == Respuesta) {
            enRespuesta = true;
        }
    }
    if (xml.hasError())
        return {};
    if (lectura.Fallo) {
        lectura.Encontrada = true;
        lectura.Texto = codigo + QStringLiteral(": ") + texto;
    }
    return lectura;
}

size_t RecibirCabecera(char *Datos, size_t Tamano, size_t Cuenta, void *Usuario)
{
    auto *cabeceras = static_cast<QList<QPair<QByteArray, QByteArray>> *>(Usuario);
    const size_t n = Tamano * Cuenta;
    const QByteArray linea = QByteArray(Datos, qsizetype(n)).trimmed();
    // A new status line (after a 100 Continue) starts the headers again.
    if (linea.startsWith("HTTP/"))
        cabeceras->clear();
    const qsizetype dosPuntos = linea.indexOf(':');
    if (dosPuntos > 0)
        cabeceras->append(qMakePair(linea.left(dosPuntos).trimmed(), linea.mid(dosPuntos + 1).trimmed()));
    return n;
}

bool EsTransitorio(CURLcode Codigo)
{
    return Codigo == CURLE_GOT_NOTHING || Codigo == CURLE_RECV_ERROR || Codigo == CURLE_WEIRD_SERVER_REPLY ||
           Codigo == CURLE_PARTIAL_FILE;
}

} // namespace

QByteArray TRespuestaHTTP::Cabecera(const QByteArray &Nombre) const
{
    for (const auto &[nombre, valor] : Cabeceras)
        if (nombre.compare(Nombre, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

bool EsDireccionHTTPAdmitida(const QString &Url)
{
    const QUrl url(Url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString esquema = url.scheme().toLower();
    return esquema == u"https" || (esquema == u"http" && EsLoopback(url.host()));
}

TRespuestaHTTP EnviarPeticionHTTP(const TPeticionHTTP &Peticion)
{
    if (!EsDireccionHTTPAdmitida(Peticion.Url))
        throw EHTTPError(QStringLiteral("Dirección no admitida (debe ser https): ") + Peticion.Url);
    if (!net::IniciarCurl())
        throw EHTTPError(QStringLiteral("No se pudo iniciar la biblioteca de red"));
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw EHTTPError(QStringLiteral("No se pudo iniciar la conexión HTTP"));
    CURL *c = curl.get();
    const QByteArray url = Peticion.Url.toUtf8();
    char errorCurl[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorCurl);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(std::max(1, Peticion.SegundosConexion)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(std::max(1, Peticion.SegundosEspera)));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray archivoCA = QFile::encodeName(Peticion.ArchivoCA);
    if (!archivoCA.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &net::AnadirAutoridades);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &archivoCA);
    }
    if (!Peticion.CertificadoClientePEM.isEmpty()) {
        // Blobs are copied by libcurl.
        curl_blob certificado{const_cast<char *>(Peticion.CertificadoClientePEM.constData()),
                              size_t(Peticion.CertificadoClientePEM.size()), CURL_BLOB_COPY};
        curl_blob clave{const_cast<char *>(Peticion.ClaveClientePEM.constData()),
                        size_t(Peticion.ClaveClientePEM.size()), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &certificado);
        curl_easy_setopt(c, CURLOPT_SSLKEYTYPE, "PEM");
        curl_easy_setopt(c, CURLOPT_SSLKEY_BLOB, &clave);
    }
    net::TListaCurl cabeceras;
    for (const auto &[nombre, valor] : Peticion.Cabeceras)
        cabeceras.Anadir(nombre + ": " + valor);
    cabeceras.Anadir("Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabeceras.Lista);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, Peticion.Metodo.constData());
    if (Peticion.Metodo == "POST" || !Peticion.Cuerpo.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, Peticion.Cuerpo.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Peticion.Cuerpo.size()));
    }
    TRecepcion recepcion{{}, Peticion.TamanoMaximo, false};
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Recibir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recepcion);
    TRespuestaHTTP respuesta;
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &RecibirCabecera);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &respuesta.Cabeceras);

    const CURLcode resultado = curl_easy_perform(c);
    if (recepcion.Excedida)
        throw EHTTPError(QStringLiteral("La respuesta de ") + Peticion.Url +
                         QStringLiteral(" excede el tamaño máximo"));
    if (resultado != CURLE_OK) {
        const QString detalle =
            errorCurl[0] ? QString::fromUtf8(errorCurl) : QString::fromUtf8(curl_easy_strerror(resultado));
        const QString texto =
            QStringLiteral("Error en la conexión con ") + Peticion.Url + QStringLiteral(": ") + detalle;
        if (EsTransitorio(resultado))
            throw EHTTPErrorTransitorio(texto);
        throw EHTTPError(texto);
    }
    long estado = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
    respuesta.Estado = int(estado);
    const char *tipo = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo)
        respuesta.TipoContenido = tipo;
    respuesta.Cuerpo = std::move(recepcion.Datos);
    return respuesta;
}

QByteArray SobreSOAP(const TOperacionSOAP &Operacion)
{
    QString sobre = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                   "<soapenv:Envelope xmlns:soapenv=\"") +
                    EspacioSOAP + QStringLiteral("\"><soapenv:Body><op:") + Operacion.Operacion +
                    QStringLiteral(" xmlns:op=\"") + Escapar(Operacion.EspacioNombres) + QStringLiteral("\">");
    for (const auto &[nombre, valor] : Operacion.Parametros)
        sobre += u'<' + nombre + u'>' + Escapar(valor) + QStringLiteral("</") + nombre + u'>';
    sobre += QStringLiteral("</op:") + Operacion.Operacion + QStringLiteral("></soapenv:Body></soapenv:Envelope>");
    return sobre.toUtf8();
}

QString LlamarOperacionSOAP(TPeticionHTTP Peticion, const TOperacionSOAP &Operacion)
{
    Peticion.Metodo = "POST";
    Peticion.Cuerpo = SobreSOAP(Operacion);
    Peticion.Cabeceras.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/xml; charset=utf-8")));
    Peticion.Cabeceras.append(qMakePair(QByteArray("SOAPAction"), '"' + Operacion.Accion.toUtf8() + '"'));
    const TRespuestaHTTP respuesta = EnviarPeticionHTTP(Peticion);
    const TLecturaSOAP lectura = LeerRespuestaSOAP(respuesta.Cuerpo, Operacion.Operacion + QStringLiteral("Response"));
    if (lectura.Fallo)
        throw EHTTPError(QStringLiteral("El servicio ") + Peticion.Url + QStringLiteral(" respondió con un error: ") +
                         lectura.Texto);
    if (respuesta.Estado != 200)
        throw EHTTPError(QStringLiteral("El servicio ") + Peticion.Url + QStringLiteral(" respondió HTTP ") +
                         QString::number(respuesta.Estado));
    if (!lectura.Encontrada)
        throw EHTTPError(QStringLiteral("La respuesta de ") + Peticion.Url +
                         QStringLiteral(" no es la de la operación ") + Operacion.Operacion);
    return lectura.Texto;
}

} // namespace qvn
