// Journal entries: headers that move past a taken number (a bounded number
// of times), lines rounded and posted to the balances, entries deleted with
// their balances, the balance check, and a failure anywhere in a posting
// leaving nothing of it behind.
#include "ContabilidadFixture.h"

#include <genew/core/Transacciones.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Posts entries to a company with six accounts and reads ASIENTO, APUNTE and SALDO back with plain
// SQL, so the stored rows are judged as well as the return values. Asiento chains a header and
// three lines in one transaction, and Estado condenses the three tables into one string to compare
// before and after a failure. The SALDO columns ending in 3 and 4 hold March and April, those
// ending in 13 the year. A line moves its own account and the groups above it that exist in
// CUENTA, here 4, 43 and 7.
class AsientosContables : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        Cuentas({QStringLiteral("4"), QStringLiteral("43"), QStringLiteral("43000001"), QStringLiteral("7"),
                 QStringLiteral("70000000"), QStringLiteral("47700000")});
    }
    // Returns the number the line was stored under, or 0 when nothing was stored. A Linea of 0
    // asks for the next free number. The fixed date puts the amounts in the March columns.
    int Apunte(int Numero, int Linea, const char *Cuenta, const char *Debe, const char *Haber,
               const QString &Destino = {})
    {
        return contabilidad->AgregarApunte(2025, Numero, Linea, QDate(2025, 3, 10), 1, QStringLiteral("Normal"),
                                           QString::fromLatin1(Cuenta), 1, QStringLiteral("Factura 7"),
                                           QStringLiteral("2025/7"), {}, D(Debe), D(Haber), Destino, {}, D("0"));
    }
    // A posting of three lines as a document posts it, in its own transaction.
    bool Asiento(int Numero)
    {
        // When a step fails, Finalizar is not reached and the transaction goes out of scope
        // unfinished, which has to undo the header and the lines already written.
        TTransaccion transaccion;
        // The header may come back with a higher number than the one asked for, so the lines below
        // use the returned one.
        const int numero = contabilidad->AgregarAsiento(2025, Numero, QDate(2025, 3, 10), 1, QStringLiteral("Normal"));
        const bool lineas = numero && Apunte(numero, 0, "43000001", "121", "0") &&
                            Apunte(numero, 0, "70000000", "0", "100") && Apunte(numero, 0, "47700000", "0", "21");
        return lineas && transaccion.Finalizar();
    }
    // Joins, in this order, the headers, the lines, the year's debit and credit summed over all
    // balance rows, and the number of those rows.
    QString Estado()
    {
        QStringList partes;
        for (const char *sentencia :
             {"SELECT COUNT(*) FROM ASIENTO", "SELECT COUNT(*) FROM APUNTE", "SELECT SUM(SaldoD13) FROM SALDO",
              "SELECT SUM(SaldoH13) FROM SALDO", "SELECT COUNT(*) FROM SALDO"})
            partes << EscalarEmpresa(QString::fromLatin1(sentencia)).toString();
        return partes.join(u'|');
    }
};

TEST_F(AsientosContables, UnNumeroOcupadoPasaAlSiguienteHastaCienVeces)
{
    Empresa(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero) VALUES (2024, 15), (2024, 16)"));
    // 15 and 16 are taken, so the header lands on 17.
    EXPECT_EQ(contabilidad->AgregarAsiento(2024, 15, QDate(2024, 5, 1), 1, QStringLiteral("Normal")), 17);
    EXPECT_EQ(contabilidad->AgregarAsiento(0, 0, QDate(2024, 5, 1), 1, QStringLiteral("Normal")), 0);
    // These 101 rows take the number asked for and the hundred after it. 201 is free, but the
    // search gives up before reaching it.
    for (int n = 100; n <= 200; ++n)
        Empresa(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero) VALUES (2024, ?)"), {n});
    EXPECT_EQ(contabilidad->AgregarAsiento(2024, 100, QDate(2024, 5, 1), 1, QStringLiteral("Normal")), 0);
    ASSERT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 1);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).first().startsWith(QStringLiteral("¡No ha sido posible grabar")));
    EXPECT_EQ(contabilidad->AgregarAsiento(2024, 100, QDate(2024, 5, 1), 1, QStringLiteral("Normal")), 0);
    // Another failure is no clash: it is not retried.
    mensajes.Mostrados.clear();
    // 40000 is free, so the failure comes from the type of 300 characters. One message shows that
    // the call stopped there.
    EXPECT_EQ(contabilidad->AgregarAsiento(2024, 40000, QDate(2024, 5, 1), 1, QString(300, u'x')), 0);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 1);
    // The two rows of the start, the 17 and the 101 rows of the loop make 104. The calls that
    // returned 0 added none.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ASIENTO")).toInt(), 104);
}

TEST_F(AsientosContables, LasLineasSeRedondeanYSeContabilizan)
{
    // With two decimals 10.005 is stored as 10.01, and the destination is split at the comma into
    // Destino and Destino2. Entry 9 has no header, which a line does not require.
    EXPECT_EQ(Apunte(9, 0, "43000001", "10.005", "0", QStringLiteral("C01,P7")), 1);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT ImporteDebe FROM APUNTE")).toString(), u"10.01000000");
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT SaldoD3 FROM SALDO WHERE CodigoCuenta = '4'")).toString(),
              u"10.01000000");
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Destino + '/' + Destino2 FROM APUNTE")).toString(), u"C01/P7");
    // Both amounts round to zero, so there is nothing to post and no line is stored.
    EXPECT_EQ(Apunte(9, 0, "43000001", "0.000001", "0.000001"), 0);
    EXPECT_EQ(Apunte(9, 5, "70000000", "0", "3", QStringLiteral("C01")), 5);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Destino2 FROM APUNTE WHERE NumeroApunte = 5")).toString(),
              QString());
    EXPECT_EQ(Apunte(9, 2, "70000000", "0", "3"), 2);
    // The automatic number follows the highest one: with 1, 2 and 5 stored it gives 6, not the
    // free 3.
    EXPECT_EQ(Apunte(9, 0, "70000000", "0", "1"), 6);
    EXPECT_EQ(Apunte(9, 6, "70000000", "0", "1"), 0); // a line number taken stores nothing
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM APUNTE")).toInt(), 4);
    // 3 + 3 + 1 reach group 7. The line refused for its number would have made it 8.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT SaldoH13 FROM SALDO WHERE CodigoCuenta = '7'")).toString(),
              u"7.00000000");
}

TEST_F(AsientosContables, CuadreDeUnAsiento)
{
    // Entry 1 is out by 0.004, which rounds to nothing at two decimals. Entry 2 is out by a whole
    // cent.
    Empresa(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, ImporteDebe, ImporteHaber) "
                           "VALUES (2025, 1, 1, 100.004, 0), (2025, 1, 2, 0, 100), (2025, 2, 1, 100, 0), (2025, 2, 2, "
                           "0, 100.01)"));
    // Starts at 7 to show that a balanced entry overwrites the caller's value with zero.
    Decimal descuadre = D("7");
    EXPECT_TRUE(contabilidad->CuadreAsientoOK(2025, 1, descuadre));
    EXPECT_TRUE(descuadre.IsZero());
    EXPECT_FALSE(contabilidad->CuadreAsientoOK(2025, 2, descuadre));
    // The difference is debit minus credit: 100 - 100.01.
    EXPECT_EQ(descuadre, D("-0.01"));
    EXPECT_TRUE(contabilidad->CuadreAsientoOK(2025, 3)); // no lines
}

TEST_F(AsientosContables, EliminarUnAsientoDeshaceSusSaldos)
{
    ASSERT_TRUE(Asiento(2));
    const QString contabilizado = Estado();
    // The 121 of debit counts three times, in 43000001, 43 and 4, which gives 363. The credit
    // counts 100 in 70000000 and 7, and 21 in 47700000 and 4, which gives 242. Those are the six
    // balance rows.
    EXPECT_EQ(contabilizado, u"1|3|363.00000000|242.00000000|6");
    // Changes the date behind the module's back: the 21 stays posted in March while its line now
    // says April.
    Empresa(QStringLiteral("UPDATE APUNTE SET Fecha = ? WHERE NumeroApunte = 3"), {QDate(2025, 4, 2)});
    EXPECT_TRUE(contabilidad->EliminarAsiento(2025, 2));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ASIENTO")).toInt() +
                  EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM APUNTE")).toInt(),
              0);
    // The absolute values keep leftovers of opposite sign from cancelling out. Account 4 is left
    // out because the moved line reaches it too.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT SUM(ABS(SaldoD3) + ABS(SaldoD13) + ABS(SaldoH3) + ABS(SaldoH13)) "
                                            "FROM SALDO WHERE CodigoCuenta IN ('43000001', '43', '7', '70000000')"))
                  .toDouble(),
              0.0);
    // Each line comes out of its own month: the third one now of April.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT CAST(SaldoH3 AS VARCHAR) + '/' + CAST(SaldoH4 AS VARCHAR) + '/' + "
                                            "CAST(SaldoH13 AS VARCHAR) FROM SALDO WHERE CodigoCuenta = '47700000'"))
                  .toString(),
              u"21.00000000/-21.00000000/0.00000000");
    EXPECT_FALSE(contabilidad->EliminarAsiento(2025, 2)); // no header: nothing deleted
}

TEST_F(AsientosContables, UnFalloEnUnSaldoNoDejaNadaDelAsiento)
{
    // The first entry creates the balance row of 70000000. Without it the trigger below, which
    // fires on updates, would have nothing to stop.
    ASSERT_TRUE(Asiento(2));
    const QString antes = Estado();
    Fallo("CREATE TRIGGER SALDO_FALLA BEFORE UPDATE ON SALDO WHEN NEW.CodigoCuenta = '70000000' BEGIN SELECT "
          "RAISE(ABORT, 'saldo bloqueado'); END");
    // The header and the customer line are already written when the second line fails, so this
    // checks that they are taken back as well.
    EXPECT_FALSE(Asiento(3));
    EXPECT_EQ(Estado(), antes);
    // A transaction left open here would swallow the postings that follow.
    EXPECT_FALSE(TransaccionIniciada);
    // Without a caller's transaction the line is not kept either.
    EXPECT_EQ(Apunte(2, 0, "70000000", "0", "5"), 0);
    EXPECT_EQ(Estado(), antes);
    // A deletion that fails half way keeps the entry whole.
    EXPECT_FALSE(contabilidad->EliminarAsiento(2025, 2));
    EXPECT_EQ(Estado(), antes);
}

TEST_F(AsientosContables, ElAsientoDeAnaliticaDeUnaLinea)
{
    Empresa(QStringLiteral("UPDATE PARACONT SET ContabilidadAnalitica = 'SI'"));
    ASSERT_TRUE(Asiento(123));
    Empresa(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero) VALUES (2025, 1)"));
    Empresa(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, Destino) VALUES (2025, 1, 1, "
                           "'Asiento:123'), (2025, 1, 2, 'C01')"));
    EXPECT_TRUE(contabilidad->EliminarAsientoAnaliticaAsociado(2025, 1, 2));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM APUNTE WHERE NumeroAsiento = 123")).toInt(), 3);
    EXPECT_TRUE(contabilidad->EliminarAsientoAnaliticaAsociado(2025, 1, 1));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM APUNTE WHERE NumeroAsiento = 123")).toInt(), 0);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ASIENTO")).toInt(), 1);
}

} // namespace
