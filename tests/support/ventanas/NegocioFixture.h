// The business start-up the tests of a module's forms begin with: the main
// window of user ADMIN on company 1, started after the test has registered
// what its program has (AntesDeArrancar: the modules and forms it works
// with). A fixture on it begins its own SetUp with
// ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp()).
#pragma once

#include <support/ventanas/MenuFixture.h>

namespace qvn::test {

class NegocioFixture : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Modulo(); // the user table gets its one user: the start asks no first-run questions
        modulo.reset();
        AntesDeArrancar();
        Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
        ASSERT_EQ(SesionAplicacion.CodigoEmpresa, 1) << mensajes.Textos().join(u'|').toStdString();
    }
    // What the program finds when it starts: the modules and forms the test
    // registers, the services and settings it puts in place.
    virtual void AntesDeArrancar() {}
};

} // namespace qvn::test
