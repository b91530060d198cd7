// The warehouse forms on the program's main window: company 1 active with
// the warehouse module, the ledger's tables made, and a form opened by its
// registered name as the launcher opens it.
#pragma once

#include <support/ventanas/MenuFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/forms/Lanzador.h>
#include <warehouse/RegistroAlmacen.h>

namespace qvn::test {

class FormsAlmacenFixture : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Modulo();
        modulo.reset();
        RegistrarModulosAlmacen();
        RegistrarFormsAlmacen();
        Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
        ASSERT_EQ(SesionAplicacion.CodigoEmpresa, 1) << mensajes.Textos().join(u'|').toStdString();
        SesionAplicacion.DecimalesMonedaBase = 2;
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("ARTICULO"), QStringLiteral("TARIFA"), QStringLiteral("ALMACEN"),
                                        QStringLiteral("NALMACEN"), QStringLiteral("MOVIMTO")}));
    }
    template <class T> T *AbrirForm(const QString &NombreForm)
    {
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(NombreForm), abierto, NombreForm, QStringLiteral("Create"));
        mensajes.Mostrados.clear();
        return dynamic_cast<T *>(abierto);
    }
};

} // namespace qvn::test
