// The tests' one scripted message service: it keeps every message shown, with
// the answer and default it came with, and answers confirmations and prompts
// from a script. A question left without a scripted answer keeps what it came
// with, as a user pressing Enter does.
#pragma once

#include <genew/data/Mensajes.h>

#include <QList>
#include <QStringList>

namespace qvn::test {

class MensajesGuionados : public IServicioMensajes
{
public:
    struct TMostrado
    {
        QString Tipo;
        QString Texto;
        QString Entrada; // the answer the caller passed in
        QString Defecto;
    };

    void Mensaje(const QString &Tipo, const QString &Texto, QString &Respuesta, const QString &Defecto) override
    {
        Mostrados.append({Tipo, Texto, Respuesta, Defecto});
        if ((Tipo == u"C" || Tipo == u"P") && !Respuestas.isEmpty())
            Respuesta = Respuestas.takeFirst();
    }
    QString GradoSilencioProceso() const override { return Grado; }
    QString MensajeProceso() const override { return Proceso; }
    void SetMensajeProceso(const QString &Texto) override { Proceso = Texto; }

    // The texts shown, of one kind or of all.
    QStringList Textos(const QString &Tipo = {}) const
    {
        QStringList textos;
        for (const TMostrado &m : Mostrados)
            if (Tipo.isEmpty() || m.Tipo == Tipo)
                textos.append(m.Texto);
        return textos;
    }
    // Each message as "kind:text".
    QStringList Lineas() const
    {
        QStringList lineas;
        for (const TMostrado &m : Mostrados)
            lineas.append(m.Tipo + QLatin1Char(':') + m.Texto);
        return lineas;
    }

    QList<TMostrado> Mostrados;
    QStringList Respuestas;
    QString Grado;
    QString Proceso;
};

} // namespace qvn::test
