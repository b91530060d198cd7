// Tests with the scripted message service registered and the settings the
// helpers read reset around each test.
#pragma once

#include <genew/data/ParametrosAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/rtl/FormatSettings.h>
#include <support/datos/MensajesGuionados.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace qvn::test {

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
        RegistrarServicioMensajes(nullptr);
        ParametrosAplicacion = TParametrosAplicacion();
        FormatSettings() = TFormatSettings();
        Clock::Reset();
    }
    MensajesGuionados servicio;
};

} // namespace qvn::test
