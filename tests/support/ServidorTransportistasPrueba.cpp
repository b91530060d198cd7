#include "ServidorTransportistasPrueba.h"

#include "ServidorSMTPPrueba.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace qvn::test {

bool ServidorTransportistasPrueba::Iniciar(const QString &Carpeta, const QString &Certificado,
                                           const QString &ClavePrivada)
{
    carpeta_ = Carpeta;
    tls_ = !Certificado.isEmpty();
    QStringList argumentos{QStringLiteral("--carpeta"), Carpeta};
    if (tls_)
        argumentos << QStringLiteral("--certificado") << Certificado << QStringLiteral("--clave-privada")
                   << ClavePrivada;
    puerto_ = IniciarStub(proceso_, QStringLiteral("servidor_transportistas.py"), argumentos);
    return puerto_ > 0;
}

ServidorTransportistasPrueba::~ServidorTransportistasPrueba()
{
    DetenerStub(proceso_);
}

QString ServidorTransportistasPrueba::Url(const QString &Ruta) const
{
    return (tls_ ? QStringLiteral("https://localhost:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(puerto_) + Ruta;
}

void ServidorTransportistasPrueba::Guion(const QJsonArray &Respuestas) const
{
    QFile f(QDir(carpeta_).filePath(QStringLiteral("guion.json")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QJsonDocument(Respuestas).toJson());
}

int ServidorTransportistasPrueba::Peticiones() const
{
    return int(QDir(carpeta_).entryList({QStringLiteral("peticion-*.json")}, QDir::Files).size());
}

QJsonObject ServidorTransportistasPrueba::Peticion(int N) const
{
    QFile f(QDir(carpeta_).filePath(QStringLiteral("peticion-%1.json").arg(N)));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

QJsonObject ServidorTransportistasPrueba::CuerpoJSON(int N) const
{
    return QJsonDocument::fromJson(Peticion(N)[QStringLiteral("cuerpo")].toString().toUtf8()).object();
}

QJsonObject RespuestaStub(const QString &Cuerpo, int Estado)
{
    return QJsonObject{{QStringLiteral("estado"), Estado}, {QStringLiteral("cuerpo"), Cuerpo}};
}

} // namespace qvn::test
