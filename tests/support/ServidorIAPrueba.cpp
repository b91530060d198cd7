/*
 * Drives a Python HTTP server run as a child process, with a shared folder as the channel between
 * the two. Guion writes the scripted answers there as guion.json, and the request files found
 * there are counted, parsed and filtered by the reading methods. Iniciar sets both the folder and
 * the port, so it comes before the other non-static methods.
 */
#include "ServidorIAPrueba.h"

#include "ServidorSMTPPrueba.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace qvn::test {

bool ServidorIAPrueba::Iniciar(const QString &Carpeta, const QString &Clave)
{
    carpeta_ = Carpeta;
    puerto_ = IniciarStub(proceso_, QStringLiteral("servidor_ia.py"),
                          {QStringLiteral("--carpeta"), Carpeta, QStringLiteral("--clave"), Clave});
    return puerto_ > 0;
}

ServidorIAPrueba::~ServidorIAPrueba()
{
    DetenerStub(proceso_);
}

QString ServidorIAPrueba::Url() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(puerto_);
}

void ServidorIAPrueba::Guion(const QJsonObject &Rutas) const
{
    // Truncating replaces the whole script, so routes from an earlier call are dropped unless
    // Rutas names them again.
    QFile f(QDir(carpeta_).filePath(QStringLiteral("guion.json")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QJsonDocument(Rutas).toJson());
}

int ServidorIAPrueba::Peticiones() const
{
    return int(QDir(carpeta_).entryList({QStringLiteral("peticion-*.json")}, QDir::Files).size());
}

QJsonObject ServidorIAPrueba::Peticion(int N) const
{
    QFile f(QDir(carpeta_).filePath(QStringLiteral("peticion-%1.json").arg(N)));
    // A file that is absent or does not parse as a JSON object gives an empty object.
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

QList<QJsonObject> ServidorIAPrueba::PeticionesA(const QString &Prefijo) const
{
    QList<QJsonObject> peticiones;
    const int total = Peticiones();
    // Requests are read by number from 1 up to the count of files, which relies on their numbering
    // having no gaps.
    for (int n = 1; n <= total; ++n) {
        const QJsonObject p = Peticion(n);
        const QString ruta = p.value(QStringLiteral("ruta")).toString().section(u'?', 0, 0);
        // The query is cut off first, so "/v1/responses?x=1" sent by POST compares as "POST
        // /v1/responses". Being a prefix test, it also accepts longer paths such as "POST
        // /v1/responses/7".
        if ((p.value(QStringLiteral("metodo")).toString() + u' ' + ruta).startsWith(Prefijo))
            peticiones.append(p);
    }
    return peticiones;
}

QJsonObject ServidorIAPrueba::RespuestaTexto(const QString &Texto, qint64 Entrada, qint64 Salida, const QString &Id)
{
    const QJsonObject parte{{QStringLiteral("type"), QStringLiteral("output_text")}, {QStringLiteral("text"), Texto}};
    const QJsonObject mensaje{{QStringLiteral("type"), QStringLiteral("message")},
                              {QStringLiteral("content"), QJsonArray{parte}}};
    return {{QStringLiteral("estado"), 200},
            {QStringLiteral("cuerpo"),
             QJsonObject{{QStringLiteral("id"), Id},
                         {QStringLiteral("output"), QJsonArray{mensaje}},
                         {QStringLiteral("usage"), QJsonObject{{QStringLiteral("input_tokens"), Entrada},
                                                               {QStringLiteral("output_tokens"), Salida}}}}}};
}

} // namespace qvn::test
