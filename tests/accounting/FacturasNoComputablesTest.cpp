// Where the issued invoices come from, the invoices not computed in the
// returns as NOT IN lists, and account codes completed to their length.
#include "ContabilidadFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks three kinds of text that the accounting module hands to its callers: quoted invoice lists
// meant for an SQL NOT IN, the name of the source of issued invoices for a date range, and
// normalized account codes. Each test inserts just the rows it needs and calls the shared
// contabilidad object directly. The list test also puts a result into a real query, to show that
// an empty list still works there.
class FacturasNoComputables : public ContabilidadFixture
{
};

TEST_F(FacturasNoComputables, ListasDeFacturasNoComputables)
{
    // With no match the list is a pair of quotes, which keeps NOT IN (...) valid SQL.
    EXPECT_EQ(contabilidad->GetClausulaINFacturasNoComputables(QDate(2025, 1, 1), QDate(2025, 12, 31)), u"''");
    // Invoices 7 and 8 are marked in 2025, 9 is unmarked, and 3 is marked but dated in 2024.
    Empresa(QStringLiteral("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, Fecha, NoComputable) VALUES (2025, 7, ?, "
                           "'SI'), (2025, 8, ?, 'SI'), (2025, 9, ?, ''), (2024, 3, ?, 'SI')"),
            {QDate(2025, 2, 1), QDate(2025, 3, 1), QDate(2025, 3, 1), QDate(2024, 3, 1)});
    Empresa(QStringLiteral("INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, Fecha, NoComputable) VALUES (2025, 4, ?, "
                           "'SI')"),
            {QDate(2025, 5, 1)});
    EXPECT_EQ(contabilidad->GetClausulaINFacturasNoComputables(QDate(2025, 1, 1), QDate(2025, 12, 31)), u"'7','8'");
    // These lists carry the year as well, and the range ending on 28 February leaves out invoice 8
    // of 1 March.
    EXPECT_EQ(contabilidad->GetClausulaINEmitidasNoComputables(QDate(2024, 1, 1), QDate(2025, 2, 28)),
              u"'2024/3','2025/7'");
    EXPECT_EQ(contabilidad->GetClausulaINRecibidasNoComputables(QDate(2025, 1, 1), QDate(2025, 12, 31)), u"'2025/4'");
    // No invoice falls in 2026, so the empty list excludes nothing and all four rows are counted.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM EMITIDA WHERE NumeroDocumento NOT IN (") +
                             contabilidad->GetClausulaINFacturasNoComputables(QDate(2026, 1, 1), QDate(2026, 2, 1)) +
                             u')')
                  .toInt(),
              4);
}

TEST_F(FacturasNoComputables, ProcedenciaDeLasFacturas)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("FACTURA")}));
    EXPECT_EQ(contabilidad->GetProcedenciaFactura(QStringLiteral("01/01/2025"), QStringLiteral("31/12/2025")),
              u"Contabilidad");
    Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha) VALUES (1001, ?)"), {QDate(2025, 3, 4)});
    EXPECT_EQ(contabilidad->GetProcedenciaFactura(QStringLiteral("01/01/2025"), QStringLiteral("31/12/2025")),
              u"Facturación");
    EXPECT_EQ(contabilidad->GetProcedenciaFactura(QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026")),
              u"Contabilidad");
    // An empty start date means no lower limit, so only the end date decides whether the invoice
    // of 4 March 2025 counts.
    EXPECT_EQ(contabilidad->GetProcedenciaFactura(QString(), QStringLiteral("31/12/2024")), u"Contabilidad");
    EXPECT_EQ(contabilidad->GetProcedenciaFactura(QString(), QStringLiteral("31/12/2025")), u"Facturación");
}

TEST_F(FacturasNoComputables, CuentasCompletadasConCeros)
{
    struct Caso
    {
        const char *Codigo, *Normalizado;
    };
    // The asterisk becomes the zeros needed to reach eight characters: 43*1 gets five. Only the
    // first one expands, so 4*3*1 keeps its second as a character. With no room for a zero, as in
    // 430000*11, the code is left alone.
    for (const Caso &c : {Caso{"43*1", "43000001"}, Caso{"43", "43000000"}, Caso{"430000011", "430000011"},
                          Caso{"430000*11", "430000*11"}, Caso{"4300000*", "43000000"}, Caso{"4*3*1", "400003*1"}})
        EXPECT_EQ(contabilidad->NormalizarCuentaContable(QString::fromLatin1(c.Codigo)),
                  QString::fromLatin1(c.Normalizado))
            << c.Codigo;
    // Three parts are not enough; the fourth one makes the document an auxiliary one.
    EXPECT_FALSE(TMDContabilidad::EsDocumentoAuxCobroPago(QStringLiteral("2025/7/1")));
    EXPECT_TRUE(TMDContabilidad::EsDocumentoAuxCobroPago(QStringLiteral("2025/7/1/2")));
}

} // namespace
