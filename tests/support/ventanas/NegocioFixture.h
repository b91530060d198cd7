// The business start-up the tests of a module's forms begin with: the main
// window of user ADMIN on company 1, started after the test has registered
// what its program has (AntesDeArrancar: the modules and forms it works
// with). A fixture on it begins its own SetUp with
// ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp()). The company file is read
// (or changed, as with a trigger) by sqlite3 itself, outside the program.
#pragma once

#include <support/Programas.h>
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

    // The company file as sqlite3 reads it: one row a line, fields by "|".
    QStringList Sqlite3(const QString &Sentencia)
    {
        int salida = -1;
        const QString texto = SalidaPrograma(QStringLiteral("sqlite3"),
                                             {folder.File(QStringLiteral("qvnmodelo1.db")), Sentencia}, &salida);
        EXPECT_EQ(salida, 0) << Sentencia.toStdString();
        return texto.split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace qvn::test
