// Journal lines reconciled by the bills of the invoice behind their
// document: issued invoices by their collected receivables, received ones by
// their paid payables (reverse-charge VAT not paid to the supplier), a
// grouping receipt only when every invoice it gathers is settled, and a
// failed read taken as not reconciled.
#include "ContabilidadFixture.h"

#include <accounting/MDEfectos.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class ConciliacionDocumento : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAEFEC"), QStringLiteral("COBRO"), QStringLiteral("PAGO")}));
        // Document number 950 falls in this range, which makes "2024/950/1" a grouping receipt and
        // not a bill of an invoice 950.
        Empresa(QStringLiteral("INSERT INTO PARAEFEC (IdRegistro, RangoAgrupacionCobros) VALUES (1, '900-999')"));
        Empresa(QStringLiteral("UPDATE PARACONT SET CodigoConceptoCobro = 3, CodigoConceptoPago = 4"));
        efectos = std::make_unique<TMDEfectos>();
        // Issued invoice 2024/5 of 121 posted in entry 10, received 2024/8 of base 100 and VAT 21
        // under reverse charge in entry 12.
        Empresa(
            QStringLiteral("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, NumeroAsiento, NumeroApunte, "
                           "BaseImponible1, ImporteIVA1) VALUES (2024, 5, 10, 1, 100, 21), (2024, 6, 14, 1, 50, 0)"));
        Empresa(QStringLiteral("INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, NumeroAsiento, NumeroApunte, Origen, "
                               "BaseImponible1, ImporteIVA1) VALUES (2024, 8, 12, 1, 'Inversion SP', 100, 21)"));
        // Entries 10 and 12 are the invoices' own lines. Entry 11 repeats the document of entry 10
        // without being the invoice's entry. Entries 13 and 15 carry the collection and payment
        // concepts, 3 and 4, with the number of a bill.
        Empresa(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, CodigoConcepto, "
                               "NumeroDocumento, Destino) VALUES (2024, 10, 1, 1, '2024/5', 'D1'), "
                               "(2024, 11, 1, 1, '2024/5', ''), (2024, 12, 1, 2, '2024/8', 'D2'), "
                               "(2024, 13, 1, 3, '2024/950/1', ''), (2024, 15, 1, 4, '2024/8/1', '')"));
        // The two bills add up to the 121 of invoice 5, one of them collected, and both point to
        // the grouping receipt through Referencia.
        Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Importe, Situacion, "
                               "Referencia) VALUES (2024, 5, 1, 60.5, 'Fuera Riesgo', '2024/950/1'), "
                               "(2024, 5, 2, 60.5, 'Remesable', '2024/950/1')"));
    }
    void TearDown() override
    {
        // The bills module goes before the base class takes down the accounting module and the
        // company.
        efectos.reset();
        ContabilidadFixture::TearDown();
    }
    bool Conciliado(int Asiento) { return contabilidad->EsApunteConciliadoPorDocumento(2024, Asiento, 1); }
    std::unique_ptr<TMDEfectos> efectos;
};

TEST_F(ConciliacionDocumento, FacturasSaldadasPorSusEfectos)
{
    EXPECT_FALSE(Conciliado(10)) << "one bill still to remit";
    EXPECT_FALSE(Conciliado(13));
    Empresa(QStringLiteral("UPDATE COBRO SET Situacion = 'Fuera Riesgo'"));
    EXPECT_TRUE(Conciliado(10));
    EXPECT_FALSE(Conciliado(11)) << "a line of another entry";
    EXPECT_TRUE(Conciliado(13)) << "every invoice of the grouping settled";
    // Invoice 5 remains settled, so this new bill alone turns the grouping back to not reconciled.
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Importe, Situacion, Referencia) "
                           "VALUES (2024, 6, 1, 50, 'Remesable', '2024/950/1')"));
    EXPECT_FALSE(Conciliado(13)) << "invoice 6 of the grouping not collected";

    // The bill is for 100, the base without the 21 of VAT. It covers the invoice, but its state is
    // not yet a paid one.
    Empresa(QStringLiteral("INSERT INTO PAGO (Ejercicio, NumeroEfecto, NumeroOrden, Importe, Situacion) VALUES "
                           "(2024, 8, 1, 100, 'Iniciativa Propia')"));
    EXPECT_FALSE(Conciliado(12));
    Empresa(QStringLiteral("UPDATE PAGO SET Situacion = 'Contabilizado'"));
    EXPECT_TRUE(Conciliado(12)) << "reverse-charge VAT is not paid to the supplier";
    EXPECT_TRUE(Conciliado(15)) << "the payment line of the bill";
    EXPECT_FALSE(Conciliado(99)) << "no line";
}

TEST_F(ConciliacionDocumento, UnaLecturaFallidaNoConcilia)
{
    Empresa(QStringLiteral("UPDATE COBRO SET Situacion = 'Fuera Riesgo', Importe = 10"));
    // The view that replaces the table lacks Importe and Situacion, so a query that names them
    // fails instead of finding no rows.
    Fallo("DROP TABLE COBRO; CREATE VIEW COBRO AS SELECT 2024 AS Ejercicio, 5 AS NumeroEfecto");
    EXPECT_FALSE(Conciliado(10));
    // The failure is shown to the user, which tells it apart from an invoice simply not collected.
    EXPECT_FALSE(mensajes.Textos(QStringLiteral("A")).isEmpty());
}

TEST_F(ConciliacionDocumento, DestinoDelApunteDeLaFactura)
{
    EXPECT_EQ(contabilidad->DestinoDeDocumento(QStringLiteral("Cobro"), QStringLiteral("2024/5/1"),
                                               QStringLiteral("Destino")),
              u"D1");
    EXPECT_EQ(
        contabilidad->DestinoDeDocumento(QStringLiteral("Pago"), QStringLiteral("2024/8/1"), QStringLiteral("Destino")),
        u"D2");
    // The same number as a payment is looked up among the received invoices, where there is no 5,
    // and gives empty text.
    EXPECT_EQ(
        contabilidad->DestinoDeDocumento(QStringLiteral("Pago"), QStringLiteral("2024/5/1"), QStringLiteral("Destino")),
        u"");
    // The document is the one that gave D1 above, so the empty answer comes from the column name
    // alone.
    EXPECT_EQ(contabilidad->DestinoDeDocumento(QStringLiteral("Cobro"), QStringLiteral("2024/5/1"),
                                               QStringLiteral("Destino FROM APUNTE --")),
              u"")
        << "only a destination column";
}

} // namespace
