// The loopback peer of the TicketBAI services (tests/stubs/servidor_tbai.py):
// TLS with a client certificate required, the answers scripted as a list
// before the calls, the requests it recorded read back.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <initializer_list>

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
    // A scripted list of rows (validations, entries). Built row by row: a
    // one-row brace list of arrays is a copy of that row to some compilers.
    static QJsonArray Filas(std::initializer_list<QJsonArray> Lista)
    {
        QJsonArray filas;
        for (const QJsonArray &fila : Lista)
            filas.append(fila);
        return filas;
    }

protected:
    QProcess proceso_;
    QString carpeta_;
    int puerto_ = 0;
};

} // namespace qvn::test
