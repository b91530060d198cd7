// The main window of user ADMIN on company 1 with the order, stock and sales
// modules and the order entry forms registered by name: what the tests of
// the order forms start from.
#pragma once

#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <orders/entrada/RegistroEntradaPedidos.h>

namespace qvn::test {

class EntradaPedidosFixture : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosComerciales();
        RegistrarFormsPedidos();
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
