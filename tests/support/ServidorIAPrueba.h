// The loopback peer of the language-model service and of the geocoder
// (tests/stubs/servidor_ia.py): plain HTTP on 127.0.0.1, the bearer key it
// expects, each route's answers scripted as a list before the calls, and the
// requests it recorded ("metodo", "ruta", "cabeceras", "cuerpo", "partes")
// read back, all of them or those of one route.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace qvn::test {

class ServidorIAPrueba
{
public:
    bool Iniciar(const QString &Carpeta, const QString &Clave);
    ~ServidorIAPrueba();
    // "http://127.0.0.1:<port>", the base address the client and the geocoder take.
    QString Url() const;
    // Route ("POST /v1/responses", ids as "*") to its answers {"estado", "cuerpo"}, in order.
    void Guion(const QJsonObject &Rutas) const;
    int Peticiones() const;
    QJsonObject Peticion(int N) const;
    // The recorded requests whose method and path (before its query) start with Prefijo ("POST /v1/responses").
    QList<QJsonObject> PeticionesA(const QString &Prefijo) const;
    // A question's answer: its text as the only output, with the tokens used.
    static QJsonObject RespuestaTexto(const QString &Texto, qint64 Entrada = 10, qint64 Salida = 5,
                                      const QString &Id = QStringLiteral("resp_1"));

private:
    QProcess proceso_;
    QString carpeta_;
    int puerto_ = 0;
};

} // namespace qvn::test
