// An issued invoice posted as a posting program posts it, through the
// module's numbering, entries and balance check: its register row, its
// balanced entry, the balances of its accounts and groups, which a rebuild
// leaves as they are.
#include "ContabilidadFixture.h"

#include <genew/core/Transacciones.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Walks one invoice of 90.00 plus 21% VAT through the calls a posting needs, inside one
// transaction: year, entry number, header, three lines, balance check, document number and
// register row. The numbers returned by one step feed the next, so their order is fixed. After the
// commit the balances are read at every level of the account tree and compared with a full
// rebuild.
class ContabilizacionFactura : public ContabilidadFixture
{
};

TEST_F(ContabilizacionFactura, LaFacturaTieneSuAsientoSuRegistroYSusSaldos)
{
    // Each posting account comes with all its groups, which gives eleven balance rows. Groups 43
    // and 47 meet in account 4.
    for (const char *codigo : {"4", "43", "430", "43000001", "47", "477", "47700000", "7", "70", "700", "70000000"})
        Cuentas({QString::fromLatin1(codigo)});
    const QDate fecha(2025, 3, 14);
    TTransaccion transaccion;
    const int ejercicio = TMDContabilidad::GetEjercicio(fecha);
    // The year has no entries, and number 1 is kept for the opening, so the first one available is
    // 2.
    const int asiento = contabilidad->AgregarAsiento(ejercicio, contabilidad->SiguienteAsientoDisponible(ejercicio),
                                                     fecha, 1, QStringLiteral("Normal"));
    ASSERT_EQ(asiento, 2);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("Se reserva el asiento número 1 para la apertura del ejercicio 2025")});
    const auto linea = [&](const char *Cuenta, const char *Debe, const char *Haber) {
        return contabilidad->AgregarApunte(ejercicio, asiento, 0, fecha, 1, QStringLiteral("Normal"),
                                           QString::fromLatin1(Cuenta), 1, QStringLiteral("N/Fra. 1001"),
                                           QStringLiteral("2025/1001"), {}, D(Debe), D(Haber), {}, {}, D("0"));
    };
    EXPECT_EQ(linea("43000001", "108.90", "0"), 1);
    EXPECT_EQ(linea("70000000", "0", "90.00"), 2);
    EXPECT_EQ(linea("47700000", "0", "18.90"), 3);
    Decimal descuadre;
    // The debit of 108.90 equals 90.00 + 18.90 of credit.
    EXPECT_TRUE(contabilidad->CuadreAsientoOK(ejercicio, asiento, descuadre));
    const int documento = contabilidad->SiguienteDocumentoVentas(ejercicio, 1, {});
    ASSERT_EQ(documento, 1);
    // NumeroApunte 1 ties the register row to the customer's line, the first one posted above.
    Empresa(QStringLiteral("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, Fecha, CodigoCuenta, NumeroAsiento, "
                           "NumeroApunte, Origen, BaseImponible1, PorcentajeIVA1, ImporteIVA1) VALUES (?, ?, ?, "
                           "'43000001', ?, 1, 'Nacional', 90, 21, 18.90)"),
            {ejercicio, documento, fecha, asiento});
    ASSERT_TRUE(transaccion.Finalizar());
    // The total is worked out from the register row, 90 + 18.90, and has to match the customer's
    // debit.
    EXPECT_EQ(contabilidad->CalculaTotalFacturaEmitida(QStringLiteral("2025"), QStringLiteral("1")), D("108.90"));
    // Lists one column for all accounts as "code=amount". Normalized drops the trailing zeros, so
    // 108.90 reads 108.9.
    const auto saldos = [&](const char *Columna) {
        QStringList filas;
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral("SELECT CodigoCuenta, ") + QString::fromLatin1(Columna) +
                       QStringLiteral(" AS Importe FROM SALDO WHERE Ejercicio = 2025 ORDER BY CodigoCuenta")))
            filas << fila.value(QStringLiteral("CodigoCuenta")).toString() + u'=' +
                         ImporteDe(fila.value(QStringLiteral("Importe"))).Normalized().ToString();
        return filas.join(u' ');
    };
    // The debit climbs from 43000001 to 430, 43 and 4. The accounts moved on the credit side have
    // a row too, with zero.
    EXPECT_EQ(saldos("SaldoD13"), u"4=108.9 43=108.9 430=108.9 43000001=108.9 47=0 477=0 47700000=0 7=0 70=0 700=0 "
                                  "70000000=0");
    // Account 4 takes 18.9 of credit from the VAT branch, apart from the debit it has from the
    // customer.
    EXPECT_EQ(saldos("SaldoH3"), u"4=18.9 43=0 430=0 43000001=0 47=18.9 477=18.9 47700000=18.9 7=90 70=90 700=90 "
                                 "70000000=90");
    // One month column and one year column are compared, so a rebuild that lost either the month
    // or the total would show.
    const QString antes = saldos("SaldoD3") + saldos("SaldoH13");
    ASSERT_TRUE(contabilidad->RegenerarSaldosCuentas(2025, QStringLiteral("Todo")));
    EXPECT_EQ(saldos("SaldoD3") + saldos("SaldoH13"), antes);
}

} // namespace
