// An order line's quantity cut over a batch list when it is imported into a
// delivery note, without a window.
#include <support/ImportePrueba.h>
#include <support/ImprimirQString.h>

#include <sales/ImportacionPedidos.h>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;
namespace ip = qvn::importacionpedidos;

namespace {

// "batch@warehouse quantity" of each share, and the list left.
QString Reparto(QString Lista, const char *Cantidad, bool ControlLotes = true)
{
    QStringList tramos;
    for (const ip::TTramo &t :
         ip::RepartirLotes(Lista, D(Cantidad), ControlLotes, QStringLiteral("ALM"), [](const Decimal &C) { return C; }))
        tramos << t.Lote + u'@' + t.Almacen + u' ' + t.Cantidad.Normalized().ToString();
    return tramos.join(QStringLiteral(", ")) + QStringLiteral(" | ") + Lista;
}

TEST(ImportacionPedidosLotes, CadaLoteSuLineaYElRestoQuedaPrimero)
{
    const struct
    {
        const char *Lista, *Cantidad;
        bool ControlLotes;
        const char *Resultado;
    } casos[] = {
        // 10 over L1 6 and L2 7: 6 + 4, the 3 left of L2 first in the list.
        {"L1;6\r\nL2;7;31/12/2026;B", "10", true, "L1@ALM 6, L2@B 4 | L2;3;;ALM"},
        // Stock that covers part: the rest goes without a batch.
        {"L1;4\r\n;6", "10", true, "L1@ALM 4, @ALM 6 | "},
        // Quantities in the user's format.
        {"L1;2,5\r\nL2;1.000,5", "3", true, "L1@ALM 2.5, L2@ALM 0.5 | L2;1000;;ALM"},
        // "1.000" is a thousand, not one.
        {"L1;1.000", "10", true, "L1@ALM 10 | L1;990;;ALM"},
        // 0 or less, or no batch control: one share without a batch.
        {"L1;6", "0", true, "@ALM 0 | L1;6"},
        {"L1;6", "-2", true, "@ALM -2 | L1;6"},
        {"L1;6", "10", false, "@ALM 10 | L1;6"},
        // An empty list serves nothing.
        {"", "10", true, " | "},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Reparto(QString::fromLatin1(c.Lista), c.Cantidad, c.ControlLotes), QString::fromLatin1(c.Resultado))
            << c.Lista << " " << c.Cantidad;
}

} // namespace
