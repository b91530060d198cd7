#include "ServidorTBAIPrueba.h"

#include "ServidorSMTPPrueba.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace qvn::test {

bool ServidorTBAIPrueba::Iniciar(const QString &Certificado, const QString &ClavePrivada, const QString &CA,
                                 const QString &Carpeta)
{
    carpeta_ = Carpeta;
    puerto_ = IniciarStub(proceso_, QStringLiteral("servidor_tbai.py"),
                          {QStringLiteral("--carpeta"), Carpeta, QStringLiteral("--certificado"), Certificado,
                           QStringLiteral("--clave-privada"), ClavePrivada, QStringLiteral("--ca"), CA});
    return puerto_ > 0;
}

ServidorTBAIPrueba::~ServidorTBAIPrueba()
{
    DetenerStub(proceso_);
}

QString ServidorTBAIPrueba::Url(const QString &Ruta) const
{
    return QStringLiteral("https://localhost:") + QString::number(puerto_) + Ruta;
}

void ServidorTBAIPrueba::Guion(const QJsonArray &Respuestas) const
{
    QFile f(QDir(carpeta_).filePath(QStringLiteral("guion.json")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QJsonDocument(Respuestas).toJson());
}

int ServidorTBAIPrueba::Peticiones() const
{
    return int(QDir(carpeta_).entryList({QStringLiteral("peticion-*.json")}, QDir::Files).size());
}

QJsonObject ServidorTBAIPrueba::Peticion(int N) const
{
    QFile f(QDir(carpeta_).filePath(QStringLiteral("peticion-%1.json").arg(N)));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

} // namespace qvn::test
