// Balances rebuilt from the lines, missing balance rows, and counter-entries
// that cancel an entry whole or leave everything as it was.
#include "ContabilidadFixture.h"

#include <accounting/RegistroContabilidad.h>

#include <QRandomGenerator>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks that balances rebuilt from the journal lines equal those kept up to date while posting,
// that missing balance and budget rows are created without touching existing ones, and that a
// counter-entry is written whole or not at all. Asiento posts through the accounting object, so
// SALDO is filled by the code under test, and Saldos turns a year's rows into one text to compare
// before and after. The eight accounts made in SetUp form two trees, under 4 and under 7, and
// several expected counts depend on them.
class RegeneracionSaldos : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        Cuentas({QStringLiteral("4"), QStringLiteral("43"), QStringLiteral("430"), QStringLiteral("43000001"),
                 QStringLiteral("43000002"), QStringLiteral("7"), QStringLiteral("70000000"),
                 QStringLiteral("47700000")});
    }
    QString Saldos(int Ejercicio)
    {
        QStringList filas;
        // Rows come in account order and a QVariantMap walks its keys in order, so equal balances
        // give equal text.
        for (const QVariantMap &fila : bd::Filas(QStringLiteral("SELECT * FROM SALDO WHERE Ejercicio = ? ORDER BY "
                                                                "CodigoCuenta"),
                                                 {Ejercicio})) {
            QStringList valores;
            // Normalized drops trailing zeros, so 5 and 5.00000000 compare equal. The account code
            // goes through ImporteDe like the other columns, which is why it is also put as text
            // at the start of the row.
            for (auto c = fila.begin(); c != fila.end(); ++c)
                valores << c.key() + u'=' + ImporteDe(c.value()).Normalized().ToString();
            filas << fila.value(QStringLiteral("CodigoCuenta")).toString() + u':' + valores.join(u',');
        }
        return filas.join(u'\n');
    }
    int Asiento(const QDate &Fecha, std::initializer_list<std::tuple<const char *, const char *, const char *>> Lineas)
    {
        // Numbering starts at 2 in a year without entries, which is why a counter-entry later
        // names its source as 2025/2.
        const int numero = contabilidad->AgregarAsiento(
            Fecha.year(), contabilidad->SiguienteAsientoDisponible(Fecha.year()), Fecha, 1, QStringLiteral("Normal"));
        for (const auto &[cuenta, debe, haber] : Lineas)
            contabilidad->AgregarApunte(Fecha.year(), numero, 0, Fecha, 1, QStringLiteral("Normal"),
                                        QString::fromLatin1(cuenta), 1, QStringLiteral("Venta"), {}, {}, D(debe),
                                        D(haber), {}, {}, D("0"));
        return numero;
    }
};

TEST_F(RegeneracionSaldos, RegenerarDaLosSaldosContabilizados)
{
    // The fixed seed repeats the same sequence of postings on each run, so a failure can be
    // reproduced.
    QRandomGenerator azar(110);
    const char *cuentas[] = {"43000001", "43000002", "70000000", "47700000"};
    QList<int> asientos;
    for (int i = 0; i < 40; ++i) {
        const QDate fecha = QDate(2025, 1, 1).addDays(int(azar.bounded(365)));
        // The upper bound is exclusive: amounts go from 0.01 to 999.99.
        const QString importe = QString::number(azar.bounded(1, 100000) / 100.0, 'f', 2);
        const int numero = contabilidad->AgregarAsiento(2025, contabilidad->SiguienteAsientoDisponible(2025), fecha, 1,
                                                        QStringLiteral("Normal"));
        // One debit line and two credit lines of the same amount: entries need not balance here.
        // The middle line is dated a day later, so it can fall in another month than its entry, or
        // even on 1 January 2026 while still belonging to year 2025.
        for (int l = 0; l < 3; ++l)
            contabilidad->AgregarApunte(2025, numero, 0, fecha.addDays(l % 2), 1, QStringLiteral("Normal"),
                                        QString::fromLatin1(cuentas[azar.bounded(4)]), 1, {}, {}, {},
                                        l ? Decimal() : D(importe.toLatin1().constData()),
                                        l ? D(importe.toLatin1().constData()) : Decimal(), {}, {}, D("0"));
        asientos << numero;
        // About one time in four an entry picked at random, perhaps the one just made, is deleted,
        // so the posted balances also include reversals. The list cannot be empty, as a number was
        // just added.
        if (azar.bounded(4) == 0) {
            ASSERT_TRUE(contabilidad->EliminarAsiento(2025, asientos.takeAt(int(azar.bounded(asientos.size())))));
        }
    }
    const QString contabilizados = Saldos(2025);
    Empresa(QStringLiteral("UPDATE SALDO SET SaldoD3 = 999, SaldoH13 = -1"));
    ASSERT_TRUE(contabilidad->RegenerarSaldosCuentas(2025, QStringLiteral("Todo")));
    EXPECT_EQ(Saldos(2025), contabilizados);
    // One account and the groups above it; the other accounts keep what they hold.
    Empresa(QStringLiteral("UPDATE SALDO SET SaldoD3 = 999"));
    ASSERT_TRUE(contabilidad->RegenerarSaldosCuentas(2025, QStringLiteral("43000001,43000002")));
    // Rebuilding the two 430 accounts also rebuilds 430, 43 and 4. Of the eight rows, 7, 70000000
    // and 47700000 keep the 999.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM SALDO WHERE SaldoD3 = 999")).toInt(), 3);
    ASSERT_TRUE(contabilidad->RegenerarSaldosCuentas(2025, QStringLiteral("70000000,47700000")));
    // Group 4 is above 47700000 and is rebuilt again here; it must still include the 430 accounts,
    // which were not named in this call.
    EXPECT_EQ(Saldos(2025), contabilizados);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty()) << mensajes.Lineas().join(u'|').toStdString();
}

TEST_F(RegeneracionSaldos, SaldosYPresupuestosQueFaltan)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PRESPUES")}));
    Empresa(QStringLiteral("INSERT INTO SALDO (CodigoCuenta, Ejercicio, SaldoD1) VALUES ('4', 2025, 5)"));
    // Account 4 already has a row and must keep its 5; the other seven get new ones, and PRESPUES
    // gets all eight. A second call adds no duplicates.
    ASSERT_TRUE(contabilidad->CrearSaldosInexistentes(2025));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM SALDO WHERE Ejercicio = 2025")).toInt(), 8);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PRESPUES WHERE Ejercicio = 2025")).toInt(), 8);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT SaldoD1 FROM SALDO WHERE CodigoCuenta = '4'")).toInt(), 5);
    ASSERT_TRUE(contabilidad->CrearSaldosInexistentes(2025));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM SALDO")).toInt(), 8);
}

TEST_F(RegeneracionSaldos, UnContraasientoEnElEjercicioSiguiente)
{
    const int numero =
        Asiento(QDate(2025, 11, 5), {{"43000001", "121", "0"}, {"70000000", "0", "100"}, {"47700000", "0", "21"}});
    // Entries 2 and 3 already exist in 2026, so the counter-entry must be number 4, in the year of
    // its own date and not that of its source.
    Empresa(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero) VALUES (2026, 2), (2026, 3)"));
    RegistrarModulosContabilidad();
    const QString nuevo = GanchosContabilidad().ContabilizarContraasiento(2025, numero, QDate(2026, 1, 15));
    ASSERT_EQ(nuevo, u"2026/4");
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM APUNTE WHERE Ejercicio = 2026 AND NumeroAsiento = 4 "
                                            "AND NumeroApunte IN (1, 2, 3) AND Descripcion = 'Contraasiento:2025/2'"))
                  .toInt(),
              3);
    // A counter-entry keeps each line on its side and changes the sign: the debit of 121 becomes a
    // debit of -121, not a credit. The account's groups receive it too, here group 4 in January.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT SaldoD1 FROM SALDO WHERE Ejercicio = 2026 AND CodigoCuenta = '4'"))
                  .toString(),
              u"-121.00000000");
    // Column 13 also receives the January posting.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT SaldoH13 FROM SALDO WHERE Ejercicio = 2026 AND CodigoCuenta = "
                                            "'70000000'"))
                  .toString(),
              u"-100.00000000");
    EXPECT_EQ(contabilidad->GetTipoAsiento(2026, 4), u"Contraasiento");
    const QString antes = Saldos(2026);
    // Rebuilding from the new lines must change nothing, which proves that lines and balances were
    // written in step.
    ASSERT_TRUE(contabilidad->RegenerarSaldosCuentas(2026, QStringLiteral("Todo")));
    EXPECT_EQ(Saldos(2026), antes);
}

TEST_F(RegeneracionSaldos, UnContraasientoQueFallaNoDejaNada)
{
    const int numero =
        Asiento(QDate(2025, 11, 5), {{"43000001", "121", "0"}, {"70000000", "0", "100"}, {"47700000", "0", "21"}});
    const QString antes = Saldos(2025);
    // Makes the third line of the counter-entry fail, when its first two lines are already
    // written, so there is work to undo. The condition on the description limits the failure to
    // counter-entries.
    Fallo("CREATE TRIGGER APUNTE_FALLA BEFORE INSERT ON APUNTE WHEN NEW.NumeroApunte = 3 AND NEW.Descripcion LIKE "
          "'Contraasiento%' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    mensajes.Mostrados.clear();
    const QString resultado = contabilidad->ContabilizarContraasiento(2025, numero, QDate(2025, 12, 1));
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("Error: No ha sido posible grabar el asiento. Mensaje: ")))
        << resultado.toStdString();
    EXPECT_TRUE(resultado.contains(QStringLiteral("disco lleno"))) << resultado.toStdString();
    // Balances, lines and entries are as before: three lines and one entry, those of the source.
    EXPECT_EQ(Saldos(2025), antes);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM APUNTE")).toInt(), 3);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ASIENTO")).toInt(), 1);
    // An entry number that does not exist also comes back as an error text.
    EXPECT_TRUE(contabilidad->ContabilizarContraasiento(2025, 77, QDate(2025, 12, 1)).startsWith(u"Error:"));
}

} // namespace
