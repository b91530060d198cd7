// The register lookups: totals by origin, the origin behind a
// self-invoice, destination captions, the last opening and exchange rates.
#include "ContabilidadFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Each test writes a few register, entry or settings rows and checks the value looked up from
// them, including the fallback when no row applies. Settings in PARACONT are changed midway
// through some tests, so the order of statements matters: the earlier expectations rely on the
// values the fixture starts with.
class TotalesFacturas : public ContabilidadFixture
{
};

TEST_F(TotalesFacturas, ElTotalDeLaRecibidaSegunSuOrigen)
{
    struct Caso
    {
        const char *Origen, *Total;
    };
    int numero = 0;
    // The bases add up to 260, the VAT to 33.60 and the surcharge to 10.20. Nacional adds
    // everything (303.80), the SP origins and Autofactura leave out the surcharge (293.60), and
    // Intracomunitario and Plaza-Exenta count the bases alone.
    for (const Caso &c :
         {Caso{"Nacional", "303.80"}, Caso{"Intracomunitario", "260.00"}, Caso{"Plaza-Exenta", "260.00"},
          Caso{"Inversion SP", "293.60"}, Caso{"Intracomunitario SP", "293.60"}, Caso{"Autofactura", "293.60"}}) {
        ++numero;
        // Lines of 200 (VAT 21, surcharge 10), 50 (VAT 10.50) and 10 (VAT 2.10, surcharge 0.20).
        Empresa(QStringLiteral("INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, Origen, BaseImponible1, ImporteIVA1, "
                               "ImporteRgo1, BaseImponible2, ImporteIVA2, BaseImponible3, ImporteIVA3, ImporteRgo3) "
                               "VALUES (2025, ?, ?, 200, 21, 10, 50, 10.50, 10, 2.10, 0.20)"),
                {numero, QString::fromLatin1(c.Origen)});
        EXPECT_EQ(contabilidad->CalculaTotalFacturaRecibida(QStringLiteral("2025"), QString::number(numero)),
                  D(c.Total))
            << c.Origen;
    }
    // A document that does not exist totals zero.
    EXPECT_TRUE(contabilidad->CalculaTotalFacturaRecibida(QStringLiteral("2025"), QStringLiteral("99")).IsZero());
}

TEST_F(TotalesFacturas, ElOrigenDeUnaAutofacturaEsElDeLaRecibidaDeSuApunte)
{
    Empresa(QStringLiteral("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, Origen, NumeroAsiento, NumeroApunte) "
                           "VALUES (2025, 7, 'Autofactura', 40, 2), (2025, 8, 'Nacional', 40, 2)"));
    Empresa(QStringLiteral("INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, Origen, NumeroAsiento, NumeroApunte) "
                           "VALUES (2025, 3, 'Inversion SP', 40, 2)"));
    EXPECT_EQ(contabilidad->GetOrigenAutofactura(2025, 7, QStringLiteral("EMITIDA")), u"Inversion SP");
    // An invoice that is not an Autofactura gets an empty origin, even though a received invoice
    // shares its line.
    EXPECT_EQ(contabilidad->GetOrigenAutofactura(2025, 8, QStringLiteral("EMITIDA")), QString());
    // Only a register is a table to read.
    EXPECT_EQ(contabilidad->GetOrigenAutofactura(2025, 7, QStringLiteral("EMITIDA WHERE 1=1 --")), QString());
}

TEST_F(TotalesFacturas, TitulosDeLosDestinos)
{
    // With no title configured the caption comes from the field name, keeping a final 2 as a
    // separate number; an unknown name falls back to plain "Destino".
    EXPECT_EQ(contabilidad->GetTituloCampoDestino(QStringLiteral("DestinoContable")), u"Destino Contable");
    EXPECT_EQ(contabilidad->GetTituloCampoDestino(QStringLiteral("DestinoContable2")), u"Destino Contable 2");
    EXPECT_EQ(contabilidad->GetTituloCampoDestino(QStringLiteral("Destino2")), u"Destino 2");
    EXPECT_EQ(contabilidad->GetTituloCampoDestino(QStringLiteral("Otro")), u"Destino");
    // The configured title replaces the caption of the first destination only, under both of its
    // field names; Destino2 keeps its own.
    Empresa(QStringLiteral("UPDATE PARACONT SET TituloCampoDestino = 'Centro de coste'"));
    EXPECT_EQ(contabilidad->GetTituloCampoDestino(QStringLiteral("Destino")), u"Centro de coste");
    EXPECT_EQ(contabilidad->GetTituloCampoDestino(QStringLiteral("DestinoContable")), u"Centro de coste");
    EXPECT_EQ(contabilidad->GetTituloCampoDestino(QStringLiteral("Destino2")), u"Destino 2");
}

TEST_F(TotalesFacturas, LaUltimaAperturaYElUltimoCambio)
{
    // With no entries in the year, the answer is 1 January of that year.
    EXPECT_EQ(contabilidad->GetFechaUltimaApertura(2025, QDate(2025, 6, 1)), QDate(2025, 1, 1));
    // The second entry belongs to 2025 although it is dated in December 2024, so the year number
    // and the date do not have to agree.
    Empresa(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero, Fecha, Tipo) VALUES (2025, 1, ?, 'Apertura'), "
                           "(2025, 2, ?, 'Normal')"),
            {QDate(2025, 1, 2), QDate(2024, 12, 20)});
    EXPECT_EQ(contabilidad->GetFechaUltimaApertura(2025, QDate(2025, 6, 1)), QDate(2025, 1, 2));
    // On 1 January the opening of the 2nd is still in the future, so the date of the ordinary
    // entry is returned instead.
    EXPECT_EQ(contabilidad->GetFechaUltimaApertura(2025, QDate(2025, 1, 1)), QDate(2024, 12, 20));

    Empresa(QStringLiteral("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, Cambio) VALUES (2025, 5, 0), (2025, 6, "
                           "0.9)"));
    // The document is given as year/number. A stored rate of 0 counts as no rate and gives 1,
    // while 0.9 below is returned as it is.
    EXPECT_EQ(
        contabilidad->GetUltimoCambio(QStringLiteral("EMITIDA"), QStringLiteral("2025/5"), QStringLiteral("4300")),
        D("1"));
    EXPECT_EQ(
        contabilidad->GetUltimoCambio(QStringLiteral("EMITIDA"), QStringLiteral("2025/6"), QStringLiteral("4300")),
        D("0.9"));
    // Lines with this concept record later exchange rates, and the setting must match the 9 in the
    // rows below for them to be found.
    Empresa(QStringLiteral("UPDATE PARACONT SET CodigoConceptoDifCambio = 9"));
    Empresa(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, Fecha, CodigoConcepto, "
                           "NumeroDocumento, CodigoCuenta, Observaciones) VALUES (2025, 3, 1, ?, 9, '2025/6', '4300', "
                           "'Cambio: 1.25'), (2025, 3, 2, ?, 9, '2025/6', '4300', 'Cambio: 1.1')"),
            {QDate(2025, 3, 1), QDate(2025, 2, 1)});
    EXPECT_EQ(
        contabilidad->GetUltimoCambio(QStringLiteral("EMITIDA"), QStringLiteral("2025/6"), QStringLiteral("4300")),
        D("1.25"));
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Lineas().join(u'|').toStdString();
}

TEST_F(TotalesFacturas, ImporteDeOrigen)
{
    // Off until the setting is SI; after that, both the first argument and the rate must be
    // nonzero, as the two last checks show by zeroing one at a time.
    EXPECT_FALSE(contabilidad->HayRegistroImporteOrigen(2, D("1.1")));
    Empresa(QStringLiteral("UPDATE PARACONT SET RegistrarImporteOrigen = 'SI'"));
    EXPECT_TRUE(contabilidad->HayRegistroImporteOrigen(2, D("1.1")));
    EXPECT_FALSE(contabilidad->HayRegistroImporteOrigen(0, D("1.1")));
    EXPECT_FALSE(contabilidad->HayRegistroImporteOrigen(2, D("0")));
}

} // namespace
