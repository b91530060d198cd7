// The two computations on a definitive invoice: its Intrastat dispatch
// entries (each line once however often it runs, a negative line
// rectifying, the line amount as statistical value of an invoice of total 0,
// Spain as origin when the article names none, the goods' description) and
// its recycling contribution by each mode, none outside national invoices.
#include "VentasFixture.h"

#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Builds invoices from lines of delivery note 5 and runs two calculations of the data module on
// them. Factura must give the invoice its total, charges and origin, and Linea ties note lines to
// it by invoice number. ActualizaDatosIntrastat writes rows to INTRSTAT, which are read back in
// full, while CalculaImporteAportacionSCRAP returns an amount. The articles of SetUp differ in
// goods code, mass, origin and eco link, so each line reaches a different branch.
class IntrastatTest : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("FACTURA"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                  QStringLiteral("CLIENTE"), QStringLiteral("INTRSTAT"), QStringLiteral("MERCNCIA"),
                  QStringLiteral("ECOARTIC"), QStringLiteral("TARIFA"), QStringLiteral("LPACKING"),
                  QStringLiteral("ENVASE")},
                 QStringLiteral("SI"));
        // FR and FR123 are what each entry must show as CodigoEstado and NIFOperador.
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CIF, CodigoEstadoIS) VALUES (1, 'Client', "
                               "'FR123', 'FR')"));
        // B-001 has a goods code without a MERCNCIA row, so its entry has an empty description.
        // C-001 has no goods code and gives no entry. ECO-1 is never sold here; it carries the
        // recycling rate.
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoMercancia, MasaNeta, PaisOrigen) "
                               "VALUES ('B-001', 'Caja', '4819', 0.5, 'PT'), ('C-001', 'Palet', '', 0, ''), "
                               "('ECO-1', 'Eco', '', 0, '')"));
        // No origin is set for A-001 here, and its entry is expected with ES, while B-001 keeps
        // its PT.
        Empresa(QStringLiteral("UPDATE ARTICULO SET CodigoMercancia = '7318', MasaNeta = 0.2 WHERE Codigo = 'A-001'"));
        Empresa(QStringLiteral("INSERT INTO MERCNCIA (CodigoMercancia, Descripcion) VALUES ('7318', 'Tornillería')"));
        Empresa(
            QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente) VALUES (5, '2025-03-15', 1)"));
    }
    // Each invoice carries 10 of ImportePortes and no packaging. That 10 against the total is what
    // raises the statistical value above the line amount.
    void Factura(int Numero, const char *Total, const char *Origen)
    {
        Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Cambio, TotalFactura, "
                               "ImportePortes, ImporteEmbalaje, Origen) VALUES (?, '2025-03-20', 1, 1, ?, 10, 0, ?)"),
                {Numero, QString::fromLatin1(Total), QString::fromLatin1(Origen)});
    }
    // Lines go to note 5, and the line number becomes the second half of DocumentoOrigen, as in
    // 5/1. A line of another note needs its own INSERT.
    void Linea(int NumeroFactura, int Linea, const char *Articulo, const char *Cantidad, const char *Importe)
    {
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Importe, "
                               "NumeroFactura) VALUES (5, ?, ?, ?, ?, ?)"),
                {Linea, QString::fromLatin1(Articulo), QString::fromLatin1(Cantidad), QString::fromLatin1(Importe),
                 NumeroFactura});
    }
};

TEST_F(IntrastatTest, CadaLineaUnaVezConSuCaracterValorYOrigen)
{
    // Charges of 10 on a total of 100 add 10 % to each line: 60 becomes 66 and -20 becomes -22.
    Factura(7001, "100.00", "Intracomunitario");
    Linea(7001, 1, "A-001", "10", "60.00");
    // The sign of the amount makes the entry Rectificativa. The quantity is positive, so the mass
    // stays positive too: 4 × 0.5 = 2.
    Linea(7001, 2, "B-001", "4", "-20.00");
    Linea(7001, 3, "C-001", "1", "50.00"); // no goods code
    Linea(7001, 4, "A-001", "1", "0");     // no amount
    // An empty text means no error. The second call must find the entries of the first, or the
    // query below would return four rows instead of two.
    EXPECT_EQ(md->ActualizaDatosIntrastat(7001), u"");
    EXPECT_EQ(md->ActualizaDatosIntrastat(7001), u"");
    EXPECT_EQ(Tabla("SELECT Ejercicio, Mes, Caracter, NumeroPartida, DocumentoOrigen, CodigoMercancia, Descripcion, "
                    "CodigoEstado, PaisOrigen, MasaNeta, UnidadSuplementaria, ImporteFacturado, ValorEstadistico, "
                    "NIFOperador FROM INTRSTAT ORDER BY DocumentoOrigen"),
              QStringList({QStringLiteral("2025|3|Normal|1|5/1|7318|Tornillería|FR|ES|2|10|60|66|FR123"),
                           QStringLiteral("2025|3|Rectificativa|1|5/2|4819||FR|PT|2|4|-20|-22|FR123")}));

    // An invoice of total 0 takes the line's amount as its statistical value.
    Factura(7002, "0", "Intracomunitario");
    // A second note gives this line the key 6/1, apart from the entries already written for note
    // 5.
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente) VALUES (6, '2025-04-01', 1)"));
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Importe, "
                           "NumeroFactura) VALUES (6, 1, 'A-001', 1, 30, 7002)"));
    // With a total of 0 there is no proportion to spread the 10 of charges by, so 30 stays 30.
    EXPECT_EQ(md->ActualizaDatosIntrastat(7002), u"");
    EXPECT_EQ(Tabla("SELECT ImporteFacturado, ValorEstadistico FROM INTRSTAT WHERE DocumentoOrigen = '6/1'"),
              QStringList{QStringLiteral("30|30")});
}

TEST_F(IntrastatTest, LaAportacionDeReciclajePorCadaModalidad)
{
    // The ENVASE row makes B-001 a packaging article. A-001 has none, so the Envase mode leaves
    // its line out.
    Empresa(QStringLiteral("INSERT INTO ENVASE (Codigo, Descripcion) VALUES ('B-001', 'Caja')"));
    // The factor multiplies the quantity before the rate is applied. C-001 has no row here and
    // adds nothing in any mode.
    Empresa(QStringLiteral("INSERT INTO ECOARTIC (CodigoArticulo, CodigoArticuloEco, Factor) VALUES ('A-001', "
                           "'ECO-1', 0.5), ('B-001', 'ECO-1', 2)"));
    // The rate of the invoice's year counts, not another.
    Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('ECO-1', 2025, 0.12), "
                           "('ECO-1', 2024, 9)"));
    // The invoice is dated in 2025, which selects the rate 0.12; taking the 2024 rate of 9 would
    // give far larger amounts.
    Factura(7001, "100.00", "Nacional");
    Linea(7001, 1, "A-001", "10", "60.00");
    Linea(7001, 2, "B-001", "4", "20.00");
    Linea(7001, 3, "C-001", "1", "20.00");
    // Line 1 in packages 1 and 2 of box B-001, line 2 in package 2 again and package 3 of palet C-001 (no eco article).
    Empresa(QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvase, CodigoEnvase) "
                           "VALUES (5, 1, 1, 1, 'B-001'), (5, 2, 1, 2, 'B-001'), (5, 3, 2, 2, 'B-001'), (5, 4, 2, 3, "
                           "'C-001'), (5, 5, 3, 0, 'B-001')"));
    // ListaEmpaque counts distinct packages, not rows: package 2 appears for two lines but counts
    // once, and the row with package number 0 does not count. An unknown mode gives 0 rather than
    // an error.
    const struct
    {
        const char *Modalidad;
        const char *Importe;
    } casos[] = {
        {"Articulo", "1.56"},     // 10 × 0.5 × 0.12 + 4 × 2 × 0.12
        {"Envase", "0.96"},       // the box line alone
        {"ListaEmpaque", "0.48"}, // two boxes × 2 × 0.12
        {"Otra", "0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Modalidad);
        // Normalized drops trailing zeros, so the texts compare equal whatever scale the
        // calculation leaves.
        EXPECT_EQ(md->CalculaImporteAportacionSCRAP(7001, QString::fromLatin1(c.Modalidad)).Normalized().ToString(),
                  QString::fromLatin1(c.Importe));
    }
    // The lines, rates and packages stay as they were, so the zeros that follow are due to Origen
    // alone.
    Empresa(QStringLiteral("UPDATE FACTURA SET Origen = 'Intracomunitario'"));
    for (const auto &c : casos)
        EXPECT_TRUE(md->CalculaImporteAportacionSCRAP(7001, QString::fromLatin1(c.Modalidad)).IsZero()) << c.Modalidad;
}

} // namespace
