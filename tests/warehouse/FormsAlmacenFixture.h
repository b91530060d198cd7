// The warehouse forms on the program's main window: company 1 active with
// the warehouse module, the ledger's tables made, and a form opened by its
// registered name as the launcher opens it.
#pragma once

#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/forms/Lanzador.h>
#include <warehouse/RegistroAlmacen.h>

namespace qvn::test {

class FormsAlmacenFixture : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarFormsAlmacen();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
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
