// A scripted message service for the helper tests: records what was shown and
// answers from a queue; resets the settings the helpers read around each test.
#pragma once

#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/rtl/FormatSettings.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace qvn::test {

// Each call to Mensaje adds one entry to mostrados, defectos and recibidas, so the same index in
// the three lists means the same call.
class ServicioMensajesPrueba : public IServicioMensajes
{
public:
    void Mensaje(const QString &tipo, const QString &texto, QString &respuesta, const QString &valorDefecto) override
    {
        mostrados.append(tipo + QLatin1Char(':') + texto);
        defectos.append(valorDefecto);
        // Must come before the queue is read, because the scripted answer overwrites respuesta and
        // the caller's incoming text would be lost.
        recibidas.append(respuesta);
        // With no answer queued, respuesta stays as the caller passed it; valorDefecto is recorded
        // but not applied.
        if (!respuestas.isEmpty())
            respuesta = respuestas.takeFirst();
    }
    QString GradoSilencioProceso() const override { return grado; }
    QString MensajeProceso() const override { return proceso; }
    void SetMensajeProceso(const QString &texto) override { proceso = texto; }

    QStringList mostrados, defectos, recibidas, respuestas;
    QString grado, proceso;
};

class ConServicioMensajes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ParametrosAplicacion = TParametrosAplicacion();
        FormatSettings() = TFormatSettings();
        RegistrarServicioMensajes(&servicio);
    }
    void TearDown() override
    {
        // The service was registered by address and is destroyed with the fixture, so it is
        // withdrawn first.
        RegistrarServicioMensajes(nullptr);
        ParametrosAplicacion = TParametrosAplicacion();
        FormatSettings() = TFormatSettings();
        Clock::Reset();
    }
    ServicioMensajesPrueba servicio;
};

} // namespace qvn::test
