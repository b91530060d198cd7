// Two workstations on one company file each generate 200 purchase orders
// numbered by counter: every order is written once, the numbers run from 1
// to 400 without a gap, and every number one of them had to take again is
// told to its user. The second workstation is this test program started
// again (SegundoPuesto).
#include "ComprasFixture.h"

#include <support/SegundoPuesto.h>

#include <QRegularExpression>

#include <cstdio>

using namespace qvn;
using namespace qvn::test;

namespace {

constexpr int PedidosPorPuesto = 200;

class DosPuestosCompras : public ComprasFixture
{
protected:
    // Generates this workstation's orders: their numbers, each checked to be told when it was taken again.
    QList<int> Generar()
    {
        QList<int> numeros;
        for (int i = 0; i < PedidosPorPuesto; ++i) {
            int numero = 0, linea = 0;
            compras->GeneraPedidoCompras(QStringLiteral("CodigoProveedor=1"), numero, linea,
                                         QStringLiteral("Silencioso"));
            EXPECT_GT(numero, 0) << mensajes.Lineas().join(u'|').toStdString();
            numeros << numero;
        }
        static const QRegularExpression reasignado(QStringLiteral("reasignado con el número (\\d+)"));
        for (const QString &texto : mensajes.Textos(QStringLiteral("I"))) {
            const QRegularExpressionMatch m = reasignado.match(texto);
            EXPECT_TRUE(m.hasMatch()) << texto.toStdString();
            EXPECT_TRUE(numeros.contains(m.captured(1).toInt())) << texto.toStdString();
        }
        return numeros;
    }
};

TEST_F(DosPuestosCompras, Hijo)
{
    SOLO_SEGUNDO_PUESTO();
    const QList<int> numeros = Generar();
    std::printf("REASIGNADOS %lld\n", static_cast<long long>(mensajes.Textos(QStringLiteral("I")).size()));
    std::fflush(stdout);
    EXPECT_EQ(numeros.size(), PedidosPorPuesto);
}

TEST_F(DosPuestosCompras, OrdersFromTwoWorkstationsTakeEveryNumberOnce)
{
    SegundoPuesto hijo(QStringLiteral("DosPuestosCompras.Hijo"), Carpeta());
    const QList<int> propios = Generar();
    EXPECT_EQ(hijo.Esperar(600), 0) << hijo.Salida().toStdString();
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDOC"), QString::number(2 * PedidosPorPuesto));
    EXPECT_EQ(Texto("SELECT COUNT(DISTINCT NumeroPedido) FROM PEDIDOC"), QString::number(2 * PedidosPorPuesto));
    EXPECT_EQ(Texto("SELECT MIN(NumeroPedido) FROM PEDIDOC"), QStringLiteral("1"));
    EXPECT_EQ(Texto("SELECT MAX(NumeroPedido) FROM PEDIDOC"), QString::number(2 * PedidosPorPuesto));
    for (int numero : propios)
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM PEDIDOC WHERE NumeroPedido = %1").arg(numero)),
                  QStringLiteral("1"));
}

} // namespace
