// The loopback peer of the TicketBAI services (tests/stubs/servidor_tbai.py):
// TLS with a client certificate required, the answers scripted as a list
// before the calls, the requests it recorded read back.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace qvn::test {

class ServidorTBAIPrueba
{
public:
    // Over TLS with the certificate and key, trusting client certificates of
    // the CA; records in Carpeta.
    bool Iniciar(const QString &Certificado, const QString &ClavePrivada, const QString &CA, const QString &Carpeta);
    ~ServidorTBAIPrueba();
    QString Url(const QString &Ruta) const;
    // The next answers, in order, the last one repeated (see the stub).
    void Guion(const QJsonArray &Respuestas) const;
    int Peticiones() const;
    // "ruta", "cabeceras", "cuerpo", "cliente".
    QJsonObject Peticion(int N) const;

protected:
    QProcess proceso_;
    QString carpeta_;
    int puerto_ = 0;
};

} // namespace qvn::test
