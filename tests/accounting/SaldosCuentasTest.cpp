// The running balances of accounts and their groups, and their reading by
// months (with the balance carried from earlier years) and by dates.
#include "ContabilidadFixture.h"

#include <genew/modulo/EmpresasConsolidadas.h>

#include <QScopeGuard>

using namespace qvn;
using namespace qvn::test;

namespace {

// Tests feed known accounts, entries and monthly balances into the company tables, then compare
// what contabilidad computes with sums worked out by hand. One path goes through SALDO, where
// posting adds to month columns that the month queries read back; the by-day path is tested with
// rows put straight into APUNTE. The helpers below keep the two apart: Saldos only reads SALDO and
// Apunte only writes entry lines.
class SaldosCuentas : public ContabilidadFixture
{
protected:
    // Columnas must alias its two columns as A and B, because the rows are read back by those
    // names. Each row becomes "code=A/B" and rows are joined by spaces, so one string comparison
    // also catches extra or absent rows. The year affects the order but is not printed.
    QString Saldos(const QString &Columnas)
    {
        QStringList filas;
        for (const QVariantMap &fila : bd::Filas(QStringLiteral("SELECT CodigoCuenta, ") + Columnas +
                                                 QStringLiteral(" FROM SALDO ORDER BY CodigoCuenta, Ejercicio")))
            filas << fila.value(QStringLiteral("CodigoCuenta")).toString() + u'=' +
                         QStringList{fila.value(QStringLiteral("A")).toString(),
                                     fila.value(QStringLiteral("B")).toString()}
                             .join(u'/');
        return filas.join(u' ');
    }
    // Writes the entry line directly, without calling ActualizaSaldoCuenta, so this helper posts
    // nothing to SALDO. The year is the calendar year of Fecha and the entry number is always 1,
    // so callers vary Numero to tell lines apart.
    void Apunte(int Numero, const QDate &Fecha, const char *Cuenta, const char *Debe, const char *Haber,
                const char *Tipo = "Normal", const char *Destino = "")
    {
        Empresa(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, Fecha, CodigoCuenta, "
                               "ImporteDebe, ImporteHaber, Tipo, Destino) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                {Fecha.year(), Numero, Fecha, QString::fromLatin1(Cuenta), D(Debe).ToVariant(), D(Haber).ToVariant(),
                 QString::fromLatin1(Tipo), QString::fromLatin1(Destino)});
    }
};

TEST_F(SaldosCuentas, UnApunteSumaEnLaCuentaYEnSusGruposExistentes)
{
    // The chart has gaps on purpose: there is no 4300 or 43000, and the expected string shows that
    // no balance row appears for those levels.
    Cuentas({QStringLiteral("4"), QStringLiteral("43"), QStringLiteral("430"), QStringLiteral("43000001")});
    ASSERT_TRUE(contabilidad->ActualizaSaldoCuenta(QStringLiteral("43000001"), QDate(2025, 3, 14), D("100"), D("0")));
    // SaldoD3 is the March debit and SaldoD13 the total for the year; one posting must raise both,
    // in the account and in its groups.
    EXPECT_EQ(Saldos(QStringLiteral("SaldoD3 AS A, SaldoD13 AS B")),
              u"4=100.00000000/100.00000000 43=100.00000000/100.00000000 430=100.00000000/100.00000000 "
              "43000001=100.00000000/100.00000000");
    // Amounts accumulate and may be negative: 100 - 40 leaves 60 on the debit side, while the 2.5
    // goes to the credit side without being netted.
    ASSERT_TRUE(contabilidad->ActualizaSaldoCuenta(QStringLiteral("43000001"), QDate(2025, 3, 20), D("-40"), D("2.5")));
    EXPECT_EQ(Saldos(QStringLiteral("SaldoD3 AS A, SaldoH13 AS B")),
              u"4=60.00000000/2.50000000 43=60.00000000/2.50000000 430=60.00000000/2.50000000 "
              "43000001=60.00000000/2.50000000");
    // A code outside the chart keeps no balance; an empty code changes nothing.
    EXPECT_TRUE(contabilidad->ActualizaSaldoCuenta(QStringLiteral("99000000"), QDate(2025, 3, 14), D("1"), D("0")));
    EXPECT_TRUE(contabilidad->ActualizaSaldoCuenta(QString(), QDate(2025, 3, 14), D("1"), D("0")));
    // Still the account and its three groups: both calls above reported success without adding a
    // row.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM SALDO")).toInt(), 4);
}

TEST_F(SaldosCuentas, ElMesYElEjercicioSonLosDelCalendarioContable)
{
    Cuentas({QStringLiteral("43000001")});
    // With the year starting in July, March 2025 belongs to 2024 and is its ninth month (July is
    // 1, March is 9).
    ConParametro(QStringLiteral("MesInicioEjercicio"), 7);
    ASSERT_TRUE(contabilidad->ActualizaSaldoCuenta(QStringLiteral("43000001"), QDate(2025, 3, 14), D("7"), D("0")));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Ejercicio FROM SALDO")).toInt(), 2024);
    Decimal d, h;
    contabilidad->CalculaSaldosCuenta(QStringLiteral("43000001"), 2024, 9, 9, d, h);
    EXPECT_EQ(d, D("7"));
    // This option makes the month range calendar months, so 3 to 3 finds the amount that 9 to 9
    // found above.
    contabilidad->CalculaSaldosCuenta(QStringLiteral("43000001"), 2024, 3, 3, d, h,
                                      QStringLiteral("DesdeHastaMesReal"));
    EXPECT_EQ(d, D("7"));
    // A range whose start is after its end gives zero, not an error.
    contabilidad->CalculaSaldosCuenta(QStringLiteral("43000001"), 2024, 10, 9, d, h);
    EXPECT_TRUE(d.IsZero());
}

TEST_F(SaldosCuentas, UnaCuentaDeBalanceArrastraLosEjerciciosSinApertura)
{
    Cuentas({QStringLiteral("57200000"), QStringLiteral("60000000")});
    // Both accounts get the same figures, so any difference in the results comes from the kind of
    // account. 2023 closes with 500 - 200 = 300 on the debit side.
    for (const char *cuenta : {"57200000", "60000000"})
        Empresa(QStringLiteral("INSERT INTO SALDO (CodigoCuenta, Ejercicio, SaldoD1, SaldoD13, SaldoH2, SaldoH13) "
                               "VALUES (?, 2023, 500, 500, 200, 200), (?, 2024, 10, 10, 0, 0)"),
                {QString::fromLatin1(cuenta), QString::fromLatin1(cuenta)});
    Decimal d, h;
    // A range starting in month 1 brings in the earlier net balance: 300 + 10 = 310. The carry is
    // netted before it is added, which is why the credit stays at zero instead of 200.
    contabilidad->CalculaSaldosCuenta(QStringLiteral("57200000"), 2024, 1, 3, d, h);
    EXPECT_EQ(d, D("310"));
    EXPECT_TRUE(h.IsZero());
    // Starting at month 2 leaves out both the carry and the January amount.
    contabilidad->CalculaSaldosCuenta(QStringLiteral("57200000"), 2024, 2, 3, d, h);
    EXPECT_TRUE(d.IsZero());
    // Account 60000000 does not carry its 300 forward, so only the 10 of 2024 counts.
    contabilidad->CalculaSaldosCuenta(QStringLiteral("60000000"), 2024, 1, 3, d, h);
    EXPECT_EQ(d, D("10"));
    // An opening entry in 2024 stops the carry, since it would count the earlier balance twice;
    // the result drops from 310 to 10.
    Empresa(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero, Tipo) VALUES (2024, 1, 'Apertura')"));
    contabilidad->CalculaSaldosCuenta(QStringLiteral("57200000"), 2024, 1, 3, d, h);
    EXPECT_EQ(d, D("10"));
}

TEST_F(SaldosCuentas, PorDiasConTiposYDestinos)
{
    Apunte(1, QDate(2025, 2, 3), "60000001", "10", "0", "A", "5");
    Apunte(2, QDate(2025, 2, 4), "60000002", "20", "0", "B", "10");
    Apunte(3, QDate(2025, 2, 5), "60000001", "40", "0", "C", "12");
    Apunte(4, QDate(2025, 2, 6), "60000001", "80", "1", "A", "13");
    Apunte(5, QDate(2025, 3, 1), "60000001", "160", "0", "A", "5");
    Apunte(6, QDate(2025, 2, 6), "61000001", "320", "0", "A", "5");
    Decimal d, h;
    // Each call overwrites the shared d and h and returns the debit. The account is the prefix
    // 600, so 60000001 and 60000002 count and 61000001 does not. Empty destination limits mean no
    // destination filter.
    const auto porDia = [&](const char *Varios, const char *Desde = "", const char *Hasta = "") {
        contabilidad->CalculaSaldosCuentaSinVariosPorDia(QStringLiteral("600"), QString::fromLatin1(Desde),
                                                         QString::fromLatin1(Hasta), QDate(2025, 2, 1),
                                                         QDate(2025, 2, 28), d, h, QString::fromLatin1(Varios));
        return d;
    };
    // February gives 10 + 20 + 40 + 80 = 150; the 160 falls in March.
    EXPECT_EQ(porDia(""), D("150"));
    // Brackets turn the list into the types to include: A gives 10 + 80 and B gives 20. Without
    // brackets the same list is excluded, leaving only the 40 of type C.
    EXPECT_EQ(porDia("[A;B]"), D("110"));
    EXPECT_EQ(porDia("A;B"), D("40"));
    // Quotes and semicolons in the list are handled as text that matches no type, so nothing is
    // excluded and the rows are still there for the sums below.
    EXPECT_EQ(porDia("x');DELETE FROM APUNTE;--"), D("150"));
    // Integer destinations compare as numbers: 10 lies between 5 and 12.
    contabilidad->TipoCampoDestino = QStringLiteral("ftInteger");
    // Destinations 5, 10 and 12 give 10 + 20 + 40 = 70, both limits included; 13 is out.
    EXPECT_EQ(porDia("", "5", "12"), D("70"));
    contabilidad->TipoCampoDestino = QStringLiteral("ftString");
    EXPECT_EQ(porDia("", "5", "12"), D("0")); // as texts "5" > "12"
    // Both dates are included: the 160 of 1 March joins 10 + 40 + 80 to make 290.
    contabilidad->CalculaSaldosCuenta(QStringLiteral("60000001"), QDate(2025, 2, 1), QDate(2025, 3, 1), d, h);
    EXPECT_EQ(d, D("290"));
    EXPECT_EQ(h, D("1"));
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Lineas().join(u'|').toStdString();
}

TEST_F(SaldosCuentas, ConsolidadoSobreLasEmpresasElegidas)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PRESPUES")}));
    Cuentas({QStringLiteral("4"), QStringLiteral("43000001"), QStringLiteral("5")});
    Apunte(1, QDate(2025, 2, 3), "43000001", "100", "0");
    Empresa(
        QStringLiteral("INSERT INTO PRESPUES (CodigoCuenta, Ejercicio, Presupuesto2) VALUES ('43000001', 2025, 7)"));
    // This company repeats account 4 with another title and adds group 6, so the list below has to
    // merge duplicates as well as join the charts.
    OtraEmpresaSinAcceso(QStringLiteral(
        "CREATE TABLE CUENTA (Codigo VARCHAR(10) PRIMARY KEY, Titulo VARCHAR(100)); INSERT INTO CUENTA VALUES ('4', "
        "'Otro titulo'), ('6', 'Compras'); CREATE TABLE APUNTE (Ejercicio SMALLINT, NumeroAsiento INT, NumeroApunte "
        "INT, Fecha DATETIME, CodigoCuenta VARCHAR(10), ImporteDebe DECIMAL(28,8), ImporteHaber DECIMAL(28,8), Tipo "
        "VARCHAR(20), Destino VARCHAR(50), Destino2 VARCHAR(50)); INSERT INTO APUNTE VALUES (2025, 1, 1, '2025-02-10', "
        "'43000001', 50, 0, 'Normal', '', ''); CREATE TABLE PRESPUES (CodigoCuenta VARCHAR(10), Ejercicio INT, "
        "Presupuesto2 DECIMAL(28,8)); INSERT INTO PRESPUES VALUES ('43000001', 2025, 3)"));
    ListaEmpresasAConsolidar = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // The list is global, so it is cleared however the test ends; otherwise later tests would
    // consolidate too.
    const auto restaurar = qScopeGuard([] { ListaEmpresasAConsolidar.clear(); });
    Decimal d, h;
    // 100 from the fixture's company plus 50 from the other one.
    contabilidad->ConsolidaSaldosCuentaSinVariosPorDia(QStringLiteral("43"), QDate(2025, 2, 1), QDate(2025, 2, 28), d,
                                                       h, {});
    EXPECT_EQ(d, D("150"));
    EXPECT_EQ(contabilidad->ConsolidaPresupuestoCuenta(QStringLiteral("43000001"), 2025, 2, 2), D("10"));
    // Only codes as long as the starting code are listed, which drops 43000001. Account 4 appears
    // once, with the title of the fixture's company. Codes are padded to ten characters, and the
    // z's make the upper limit cover codes beginning with 6.
    EXPECT_EQ(contabilidad->CreaListaCuentasConsolidada(QStringLiteral("4"), QStringLiteral("6zzzzzzzzz"),
                                                        QStringLiteral("SoloGruposNivelDesde")),
              u"4         ;Cuenta 4\r\n5         ;Cuenta 5\r\n6         ;Compras\r\n");
    // Without titles the padding and the separator go too, leaving bare codes.
    EXPECT_EQ(contabilidad->CreaListaCuentasConsolidada(QStringLiteral("4"), QStringLiteral("5zzzzzzzzz"),
                                                        QStringLiteral("SoloGruposNivelDesde,SinTitulo")),
              u"4\r\n5\r\n");
    // With an empty list the same call reads only the fixture's company, so the 50 disappears.
    ListaEmpresasAConsolidar.clear();
    contabilidad->ConsolidaSaldosCuentaSinVariosPorDia(QStringLiteral("43"), QDate(2025, 2, 1), QDate(2025, 2, 28), d,
                                                       h, {});
    EXPECT_EQ(d, D("100"));
}

} // namespace
