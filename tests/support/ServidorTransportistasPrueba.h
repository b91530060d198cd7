// The loopback peer of the carriers' web services
// (tests/stubs/servidor_transportistas.py): plain HTTP or TLS with a given
// certificate, answers scripted as a list, every request recorded whole.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace qvn::test {

class ServidorTransportistasPrueba
{
public:
    // Over TLS when Certificado is given; records in Carpeta.
    bool Iniciar(const QString &Carpeta, const QString &Certificado = {}, const QString &ClavePrivada = {});
    ~ServidorTransportistasPrueba();
    QString Url(const QString &Ruta) const;
    // The next answers, in order, the last one repeated (see the stub).
    void Guion(const QJsonArray &Respuestas) const;
    int Peticiones() const;
    // "metodo", "ruta", "cabeceras", "cuerpo" and, for SOAP, "soap".
    QJsonObject Peticion(int N) const;
    // The body of request N read as a JSON object.
    QJsonObject CuerpoJSON(int N) const;

private:
    QProcess proceso_;
    QString carpeta_;
    bool tls_ = false;
    int puerto_ = 0;
};

// A scripted answer of the peer: that body with that status.
QJsonObject RespuestaStub(const QString &Cuerpo, int Estado = 200);

} // namespace qvn::test
