// The exemption causes of an invoice by its customer's origin, its bases and
// their VAT, the kind of run and, for a national automatic run, the date of
// its latest note: a table of cases.
#include <support/ImprimirQString.h>

#include <sales/CausasExencion.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Rows are filled by position: the invoice's data first, the expected causes last. A field added
// or moved here shifts the values of the whole table below.
struct Caso
{
    const char *Nombre;
    const char *Origen;
    std::array<int, 3> Bases;
    std::array<int, 3> IVA;
    bool Automatica;
    // A null date, written {} in the table, stands in the rows that are not a national automatic
    // run.
    QDate Fecha;
    const char *ClaveTipoFactura;
    // Expected: CausaBaseNoSujeta, NBaseNoSujeta, CausaExencion.
    const char *NoSujeta;
    int NBase;
    const char *Exencion;
};

TEST(CausasExencion, PorOrigenBasesYFecha)
{
    // The last day before the change and the first day of it: the two opening rows differ in the
    // date alone, and the cause goes from none to E1.
    const QDate septiembre(2024, 9, 30), octubre(2024, 10, 1);
    const Caso casos[] = {
        {"exenta antes de octubre de 2024", "Nacional", {100, 50, 0}, {21, 0, 0}, true, septiembre, "", "", 0, ""},
        {"exenta desde octubre de 2024", "Nacional", {100, 50, 0}, {21, 0, 0}, true, octubre, "", "", 0, "E1"},
        {"todo a cero", "Nacional", {0, 0, 0}, {0, 0, 0}, true, octubre, "", "OT", 1, ""},
        {"fuera de una facturación automática", "Nacional", {100, 50, 0}, {21, 0, 0}, false, {}, "", "OT", 2, ""},
        {"rectificativa R2 fuera de una facturación automática",
         "Nacional",
         {100, 50, 0},
         {21, 0, 0},
         false,
         {},
         "R2",
         "",
         0,
         ""},
        {"intracomunitaria a cero", "Intracomunitario", {0, 0, 0}, {0, 0, 0}, true, {}, "", "RL", 1, ""},
        {"intracomunitaria exenta", "Intracomunitario", {100, 0, 0}, {0, 0, 0}, true, {}, "", "", 0, "E5"},
        {"exportación exenta", "Extracomunitario", {100, 0, 0}, {0, 0, 0}, true, {}, "", "", 0, "E2"},
        {"exportación con IVA", "Extracomunitario", {100, 0, 0}, {21, 0, 0}, true, {}, "", "", 0, ""},
        {"intracomunitaria SP en las bases 2 y 3",
         "Intracomunitario SP",
         {0, 40, 60},
         {0, 0, 0},
         true,
         {},
         "",
         "RL",
         2,
         ""},
        {"extracomunitaria SP", "Extracomunitario SP", {10, 0, 0}, {0, 0, 0}, false, {}, "", "RL", 1, ""},
        {"plaza exenta", "Plaza-Exenta", {0, 0, 30}, {0, 0, 0}, true, {}, "", "", 3, ""},
        {"plaza exenta sin importes", "Plaza-Exenta", {0, 0, 0}, {0, 0, 0}, true, {}, "", "", 0, ""},
        {"otro origen", "REGE", {100, 0, 0}, {0, 0, 0}, true, {}, "", "", 0, ""},
    };
    for (const Caso &c : casos) {
        TFacturaExencion factura;
        factura.Origen = QString::fromUtf8(c.Origen);
        factura.ClaveTipoFactura = QString::fromUtf8(c.ClaveTipoFactura);
        // The arrays count from zero and NBase from one: j = 1 fills the base reported as 2.
        for (int j = 0; j < 3; ++j) {
            factura.BaseImponible[j] = Decimal(c.Bases[j]);
            factura.ImporteIVA[j] = Decimal(c.IVA[j]);
        }
        factura.FacturacionAutomatica = c.Automatica;
        factura.FechaUltimoAlbaran = c.Fecha;
        // A cause not subject to VAT is decided anew every time.
        TCausasExencion causas{QStringLiteral("XX"), 0, QString()};
        // XX goes in as an earlier cause, so a row that expects an empty CausaBaseNoSujeta also
        // shows that the old value was wiped.
        AsignarCausasExencion(factura, causas);
        // These checks do not stop the loop, and the name sent to each tells which row failed.
        EXPECT_EQ(causas.CausaBaseNoSujeta, QString::fromUtf8(c.NoSujeta)) << c.Nombre;
        EXPECT_EQ(causas.NBaseNoSujeta, c.NBase) << c.Nombre;
        EXPECT_EQ(causas.CausaExencion, QString::fromUtf8(c.Exencion)) << c.Nombre;
    }
}

} // namespace
