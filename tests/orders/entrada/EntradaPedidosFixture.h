// The main window of user ADMIN on company 1 with the order, stock and sales
// modules and the order entry forms registered by name: what the tests of
// the order forms start from.
#pragma once

#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <support/ventanas/MenuFixture.h>

#include <genew/forms/RegistroModulos.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <orders/entrada/RegistroEntradaPedidos.h>
#include <sales/RegistroVentas.h>
#include <warehouse/RegistroAlmacen.h>

namespace qvn::test {

class EntradaPedidosFixture : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Modulo();
        modulo.reset();
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarModuloDatos(QStringLiteral("TMDPedidos"), [](TComponent *AOwner) { return new TMDPedidos(AOwner); });
        RegistrarModuloDatos(QStringLiteral("TMDCommonComercial"), [](TComponent *AOwner) {
            auto *comercial = new TMDCommonComercial(AOwner);
            comercial->SetConnection(QStringLiteral("ON"), {});
            return comercial;
        });
        RegistrarFormsPedidos();
        Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
        ASSERT_EQ(SesionAplicacion.CodigoEmpresa, 1) << mensajes.Textos().join(u'|').toStdString();
    }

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
