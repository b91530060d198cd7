// The balances of a fiscal year rebuilt (RegenerarSaldosCuentas "Todo") over
// 200,000 journal lines on 2,000 detail accounts under three group levels
// (2, 20 and 200 groups), against the same sums and updates as plain SQL
// through SQLite's C API on the same company file (its sums in binary
// floating point shaped to the columns' decimals as the engine writes them;
// the engine's are exact), in one transaction: the
// detail rows zeroed, summed month by month from their lines, then every
// group summed from its detail rows. The sides take turns, five rounds;
// "regenerar/directo" is the ratio of the medians (target at most 3).
// QVN_BENCH_ESCALA divides the number of lines, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>

#include <accounting/MDContabilidad.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace qvn;

namespace {

// With five rounds the module leads in rounds 0, 2 and 4 and the plain side in rounds 1 and 3.
constexpr int kRondas = 5;

// Builds 2 x 10 x 10 x 10 = 2,000 codes of eight digits: a first digit, two more digits and a
// number from 00001 to 00010, such as "40000001". Their prefixes of one, two and three digits are
// the 2, 20 and 200 group codes.
QStringList CuentasDetalle()
{
    QStringList cuentas;
    for (const char *primero : {"4", "6"})
        for (int segundo = 0; segundo < 10; ++segundo)
            for (int tercero = 0; tercero < 10; ++tercero)
                for (int n = 1; n <= 10; ++n)
                    cuentas << QString::fromLatin1(primero) + QString::number(segundo) + QString::number(tercero) +
                                   QStringLiteral("%1").arg(n, 5, 10, QChar(u'0'));
    return cuentas;
}

// The plain side: the rebuild as SQLite itself writes it.
void RegenerarDirecto(sqlite3 *Archivo)
{
    QString detalle = QStringLiteral("UPDATE SALDO SET ");
    QStringList asignaciones, sumas, grupos, sumasGrupos;
    // Columns 1 to 12 hold the months; column 13 holds the sums of the whole fiscal year, so its
    // pass does not use the date limits.
    for (int m = 1; m <= 13; ++m) {
        // The LEFT JOIN yields NULL for an account without lines. IFNULL turns that into 0, which
        // also clears whatever balance the row held before.
        asignaciones << QStringLiteral("SaldoD%1 = qvn_decimal(IFNULL(V.D%1, 0), 28, 8), SaldoH%1 = "
                                       "qvn_decimal(IFNULL(V.H%1, 0), 28, 8)")
                            .arg(m);
        // No IFNULL is needed here: the inner join keeps only groups that have detail rows, and
        // the first UPDATE has just filled those.
        grupos << QStringLiteral("SaldoD%1 = qvn_decimal(V.D%1, 28, 8), SaldoH%1 = qvn_decimal(V.H%1, 28, 8)").arg(m);
        sumasGrupos << QStringLiteral("SUM(S2.SaldoD%1) AS D%1, SUM(S2.SaldoH%1) AS H%1").arg(m);
        const QString desde = QStringLiteral("2025-%1-01").arg(m, 2, 10, QChar(u'0'));
        // The upper limit is excluded, so each month ends at the first day of the next one;
        // December has to cross into 2026.
        const QString hasta =
            m == 12 ? QStringLiteral("2026-01-01") : QStringLiteral("2025-%1-01").arg(m + 1, 2, 10, QChar(u'0'));
        // The two-argument arg fills %1 and %2 in one pass, and the second arg then fills both %3
        // with the month. For m = 2 this sums the lines from 2025-02-01 up to but not including
        // 2025-03-01 into D2 and H2.
        sumas << (m == 13 ? QStringLiteral("SUM(ImporteDebe) AS D13, SUM(ImporteHaber) AS H13")
                          : QStringLiteral("SUM(CASE WHEN Fecha >= '%1' AND Fecha < '%2' THEN "
                                           "ImporteDebe ELSE 0 END) AS "
                                           "D%3, SUM(CASE WHEN Fecha >= '%1' AND Fecha < '%2' THEN "
                                           "ImporteHaber ELSE 0 END) "
                                           "AS H%3")
                                .arg(desde, hasta)
                                .arg(m));
    }
    // The order of the two updates matters: the second one sums the detail rows that the first has
    // just written. A group takes the codes that start with its own, so "400" sums 40000001 to
    // 40000010; the length test on S2 keeps subgroups out, which would otherwise count the same
    // amounts again.
    const QString texto =
        QStringLiteral("BEGIN IMMEDIATE; UPDATE SALDO SET ") + asignaciones.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM (SELECT S.CodigoCuenta AS C, L.* FROM SALDO S LEFT JOIN (SELECT CodigoCuenta, ") +
        sumas.join(QStringLiteral(", ")) +
        QStringLiteral(
            " FROM APUNTE WHERE Ejercicio = 2025 GROUP BY CodigoCuenta) L ON L.CodigoCuenta = S.CodigoCuenta "
            "WHERE S.Ejercicio = 2025 AND LENGTH(S.CodigoCuenta) = 8) V WHERE SALDO.Ejercicio = 2025 AND "
            "SALDO.CodigoCuenta = V.C; UPDATE SALDO SET ") +
        grupos.join(QStringLiteral(", ")) + QStringLiteral(" FROM (SELECT S.CodigoCuenta AS C, ") +
        sumasGrupos.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM SALDO S JOIN SALDO S2 ON S2.Ejercicio = S.Ejercicio AND S2.CodigoCuenta LIKE "
                       "S.CodigoCuenta || '%' AND LENGTH(S2.CodigoCuenta) = 8 WHERE S.Ejercicio = 2025 AND "
                       "LENGTH(S.CodigoCuenta) <> 8 GROUP BY S.CodigoCuenta) V WHERE SALDO.Ejercicio = 2025 AND "
                       "SALDO.CodigoCuenta = V.C; COMMIT;");
    bench::Sql(Archivo, texto.toStdString());
}

// Everything up to the commit is preparation outside the measured calls. Both sides then rewrite
// the same SALDO rows in place, so each run starts with the same rows to update.
void RegenerarSaldos(benchmark::State &state)
{
    QTemporaryDir carpeta;
    bench::EntornoModulo e(carpeta.path());
    ExistenciaTablasOK({QStringLiteral("PARACONT"), QStringLiteral("CUENTA"), QStringLiteral("SALDO"),
                        QStringLiteral("ASIENTO"), QStringLiteral("APUNTE")});
    auto empresa = e.Empresa();
    // Eight digits and a year starting in January must agree with the LENGTH tests and month
    // limits written into RegenerarDirecto.
    empresa->Execute(
        QStringLiteral("INSERT INTO PARACONT (IdRegistro, DigitosCuentas, MesInicioEjercicio) VALUES (1, 8, 1)"));
    const QStringList detalle = CuentasDetalle();
    // Adds each missing prefix once: 40000001 brings "4", "40" and "400", and 40000002 adds
    // nothing. The list ends with 2,222 codes.
    QStringList codigos = detalle;
    for (const QString &cuenta : detalle)
        for (int n = 1; n <= 3; ++n)
            if (!codigos.contains(cuenta.left(n)))
                codigos << cuenta.left(n);
    empresa->Execute(QStringLiteral("BEGIN TRANSACTION"));
    auto cuenta = empresa->Prepare(QStringLiteral("INSERT INTO CUENTA (Codigo) VALUES (?)"));
    // RegenerarDirecto only updates, so every account and group needs its SALDO row beforehand.
    auto saldo = empresa->Prepare(QStringLiteral("INSERT INTO SALDO (CodigoCuenta, Ejercicio) VALUES (?, 2025)"));
    for (const QString &codigo : codigos) {
        cuenta->Bind(0, codigo);
        cuenta->Execute();
        saldo->Bind(0, codigo);
        saldo->Execute();
    }
    const int lineas = 200000 / bench::Escala();
    // The fixed seed gives the same lines on every run, which keeps results comparable.
    QRandomGenerator azar(110);
    auto apunte =
        empresa->Prepare(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, Fecha, "
                                        "CodigoCuenta, ImporteDebe, ImporteHaber) VALUES (2025, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < lineas; ++i) {
        const Decimal importe = Decimal::FromUnits(azar.bounded(1, 1000000), 2);
        apunte->Bind(0, i / 4 + 1);
        apunte->Bind(1, i % 4 + 1);
        // The offset runs from 0 to 364, from 1 January to 31 December, so no line falls outside
        // the fiscal year.
        apunte->Bind(2, QDate(2025, 1, 1).addDays(int(azar.bounded(365))));
        apunte->Bind(3, detalle[int(azar.bounded(detalle.size()))]);
        // Even lines carry the amount as debit and odd lines as credit, with zero on the other
        // side.
        apunte->Bind(4, (i % 2 ? Decimal() : importe).ToVariant());
        apunte->Bind(5, (i % 2 ? importe : Decimal()).ToVariant());
        apunte->Execute();
    }
    // The plain side reads through its own connection, which sees these rows only once they are
    // committed.
    empresa->Execute(QStringLiteral("COMMIT TRANSACTION"));
    TMDContabilidad contabilidad;
    sql::FunctionHost anfitrion;
    sqlite3 *archivo = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
    std::vector<double> modulo, directo;
    for (auto _ : state)
        for (int ronda = 0; ronda < kRondas; ++ronda)
            for (int lado = 0; lado < 2; ++lado) {
                if ((lado + ronda) % 2 == 0) {
                    // SkipWithError marks the run as failed but does not leave the loops, so the
                    // remaining turns still run.
                    if (!bench::MedirCPU(
                            modulo, [&] { return contabilidad.RegenerarSaldosCuentas(2025, QStringLiteral("Todo")); }))
                        state.SkipWithError("the balances were not rebuilt");
                } else {
                    bench::MedirCPU(directo, [&] {
                        RegenerarDirecto(archivo);
                        return true;
                    });
                }
            }
    sqlite3_close_v2(archivo);
    state.counters["regenerar_s"] = bench::Mediana(modulo);
    state.counters["directo_s"] = bench::Mediana(directo);
    state.counters["regenerar/directo"] = bench::Mediana(modulo) / bench::Mediana(directo);
}

} // namespace

// One iteration is enough because the rounds are inside the function; the figures to read are the
// counters, since the framework's own time covers both sides together.
BENCHMARK(RegenerarSaldos)->Iterations(1)->Unit(benchmark::kSecond);
