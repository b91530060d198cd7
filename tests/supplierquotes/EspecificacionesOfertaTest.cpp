// The quantity ranges of a price agreement made from picked offer lines: one
// per line in increasing quantity, the last one open, any number of lines;
// lines of two articles make none.
#include <support/ImprimirQString.h>
#include <support/datos/ConServicioMensajes.h>

#include <supplierquotes/EspecificacionesOferta.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Turns a list of quantities into offer lines, asks RangosEspecificacion for their ranges and
// flattens each range into one text, so that a whole result compares as a string list. A line of a
// second article can be added to bring about the refusal, which comes back as the single text
// "ninguno". The fixture's message service gathers the messages of all the calls, and the test
// reads them at the end.
QStringList Rangos(const QList<int> &Cantidades, const QString &Otro = {})
{
    QList<TLineaEspecificacion> lineas;
    // The price is the quantity divided by 100 in whole numbers, so 500 costs 5 and a range shows
    // which line it came from.
    for (int c : Cantidades)
        lineas.append({QStringLiteral("A"), Decimal(c), Decimal(c / 100), Decimal(2), {}, {}});
    if (!Otro.isEmpty())
        lineas.append({Otro, Decimal(1), {}, {}, {}, {}});
    const auto r = RangosEspecificacion(lineas, QStringLiteral("Ha seleccionado artículos distintos!"));
    if (!r)
        return {QStringLiteral("ninguno")};
    QStringList t;
    for (const TRangoEspecificacion &x : *r)
        t << QStringLiteral("%1:%2-%3 %4 %5 %6-%7")
                 .arg(x.Linea)
                 .arg(x.DesdeCantidad.ToString(), x.HastaCantidad.ToString(), x.Precio.Normalized().ToString(),
                      x.Dto1.ToString(), x.DesdeFecha.ToQDate().toString(Qt::ISODate),
                      x.HastaFecha.ToQDate().toString(Qt::ISODate));
    return t;
}

using EspecificacionesOferta = test::ConServicioMensajes;

TEST_F(EspecificacionesOferta, OneRangePerLineInIncreasingQuantity)
{
    struct Caso
    {
        QList<int> Cantidades;
        QStringList Esperado;
    } Casos[] = {
        {{100, 500, 1000},
         {"1:100-499 1 2 1900-01-01-9940-12-31", "2:500-999 5 2 1900-01-01-9940-12-31",
          "3:1000-9999999 10 2 1900-01-01-9940-12-31"}},
        {{500, 100}, {"1:100-499 1 2 1900-01-01-9940-12-31", "2:500-9999999 5 2 1900-01-01-9940-12-31"}},
    };
    for (const Caso &C : Casos)
        EXPECT_EQ(Rangos(C.Cantidades), C.Esperado);
    // More lines than any fixed table held.
    QList<int> muchas;
    // Quantities 10 to 150 in steps of ten: the fifteenth range starts at 150 and, being the last,
    // runs to 9999999.
    for (int i = 1; i <= 15; ++i)
        muchas << i * 10;
    const QStringList quince = Rangos(muchas);
    ASSERT_EQ(quince.size(), 15);
    EXPECT_TRUE(quince.last().startsWith(u"15:150-9999999"));
    EXPECT_EQ(Rangos({100, 500}, QStringLiteral("B")), QStringList{QStringLiteral("ninguno")});
    // One message in all, so the calls with a single article added none.
    EXPECT_EQ(servicio.Textos(), QStringList{QStringLiteral("Ha seleccionado artículos distintos!")});
}

} // namespace
