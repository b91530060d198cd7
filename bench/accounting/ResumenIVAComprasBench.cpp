// The VAT summary of a year's received invoices (CalculaResumenIVACompras)
// over 20,000 invoices of two origins, each with one VAT group at one of
// three rates and its base split between purchases and expenses (a quarter
// with a non-deductible part), against plain SQL through SQLite's C API on the
// same company file computing the same rows: the sums by origin, kind and
// rates of the bases and of the VAT rounded per invoice, written into a
// result table. The sides take turns, five rounds; "resumen/directo" is the
// ratio of the medians (target at most 3). QVN_BENCH_ESCALA divides the
// number of invoices, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>

#include <accounting/MDContabilidad.h>
#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace qvn;

namespace {

// An odd number of rounds leaves a middle value for the median, so one slow round does not shift
// the result much.
constexpr int kRondasResumen = 5;

// Both result tables are created from this one text, so the two sides write to the same columns
// under the same primary index.
const char *const kEstructuraResumen =
    "Tabla Temporal\r\n/C/1/Regimen/ftString/20/\r\n/C/2/Origen/ftString/60/\r\n/C/3/PorcentajeIVA/ftFloat/0/\r\n"
    "/C/4/PorcentajeRgo/ftFloat/0/\r\n/C/5/BaseImponible/ftFloat/0/\r\n/C/6/ImporteIVA/ftFloat/0/\r\n"
    "/C/7/ImporteRgo/ftFloat/0/\r\n/C/8/Cuota/ftFloat/0/\r\n/C/9/NoDeducible/ftFloat/0/\r\n"
    "/I/1/<Primary>/Regimen;Origen;PorcentajeIVA;PorcentajeRgo";

// The plain side: one kind's rows of the received invoices accounted in 2025.
QString SelectTipo(const char *Base, const char *Sufijo, bool ConNoDeducible)
{
    const QString base = QString::fromLatin1(Base);
    // For expenses the taxable base is the deductible and the non-deductible part together, while
    // the columns C and N keep the VAT of each part apart.
    const QString total = ConNoDeducible ? base + QStringLiteral(" + BaseNoDeducible1") : base;
    // ROUND sits inside SUM because the VAT is rounded per invoice: two bases of 0.12 at 21% give
    // 0.03 + 0.03 = 0.06, whereas rounding their joint VAT would give 0.05. The parentheses around
    // %2 make the rate apply to both parts of the base. The year is taken from the date of the
    // accounting entry, not of the invoice, and an invoice whose base for this kind is zero is
    // left out.
    return QStringLiteral("SELECT R.Origen || '%1' AS Origen, R.PorcentajeIVA1 AS P, R.PorcentajeRgo1 AS R, "
                          "SUM(%2) AS B, SUM(ROUND((%2) * R.PorcentajeIVA1 / 100.0, 2)) AS I, "
                          "SUM(ROUND((%2) * R.PorcentajeRgo1 / 100.0, 2)) AS G, "
                          "SUM(ROUND(%3 * R.PorcentajeIVA1 / 100.0, 2)) AS C, "
                          "SUM(ROUND(%4 * R.PorcentajeIVA1 / 100.0, 2)) AS N FROM RECIBIDA R JOIN ASIENTO A ON "
                          "A.Ejercicio = R.Ejercicio AND A.Numero = R.NumeroAsiento WHERE A.Fecha >= '2025-01-01' "
                          "AND A.Fecha < '2026-01-01' AND R.Origen IN ('Nacional', 'Intracomunitario') AND %3 <> 0 "
                          "GROUP BY 1, 2, 3")
        .arg(QString::fromLatin1(Sufijo), total, base,
             ConNoDeducible ? QStringLiteral("BaseNoDeducible1") : QStringLiteral("0"));
}

void ResumirDirecto(sqlite3 *Archivo, const QString &Tabla)
{
    // The rows of the previous round are deleted in the same transaction, otherwise each round
    // would add its rows to the earlier ones. UNION ALL suffices because the suffixes " - Compras"
    // and " - Gastos" keep the two halves from sharing a row.
    const QString texto = QStringLiteral("BEGIN IMMEDIATE; DELETE FROM ") + Tabla + QStringLiteral("; INSERT INTO ") +
                          Tabla +
                          QStringLiteral(" (Origen, PorcentajeIVA, PorcentajeRgo, BaseImponible, ImporteIVA, "
                                         "ImporteRgo, Cuota, NoDeducible) SELECT Origen, P, R, qvn_decimal(B, 28, 8), "
                                         "qvn_decimal(I, 28, 8), qvn_decimal(G, 28, 8), "
                                         "qvn_decimal(C, 28, 8), qvn_decimal(N, 28, 8) FROM (") +
                          SelectTipo("BaseCompras1", " - Compras", false) + QStringLiteral(" UNION ALL ") +
                          SelectTipo("BaseDeducible1", " - Gastos", true) + QStringLiteral("); COMMIT;");
    bench::Sql(Archivo, texto.toStdString());
}

void ResumenIVACompras(benchmark::State &state)
{
    QTemporaryDir carpeta;
    bench::EntornoModulo e(carpeta.path());
    ExistenciaTablasOK(
        {QStringLiteral("PARACONT"), QStringLiteral("ASIENTO"), QStringLiteral("RECIBIDA"), QStringLiteral("MONEDA")});
    auto empresa = e.Empresa();
    empresa->Execute(
        QStringLiteral("INSERT INTO PARACONT (IdRegistro, DigitosCuentas, MesInicioEjercicio) VALUES (1, 8, 1)"));
    // The currency has two decimals, the same as the ROUND calls of the plain side; every invoice
    // refers to it by code 1.
    empresa->Execute(
        QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)"));
    const int facturas = 20000 / bench::Escala();
    QRandomGenerator azar(130);
    empresa->Execute(QStringLiteral("BEGIN TRANSACTION"));
    // Each invoice gets an entry of its own with the same number and date, which is what the join
    // in SelectTipo relies on.
    auto asiento = empresa->Prepare(QStringLiteral(
        "INSERT INTO ASIENTO (Ejercicio, Numero, Fecha, NumeroDiario, Tipo) VALUES (2025, ?, ?, 0, 'Normal')"));
    // Bind positions count only the question marks, from 0 for NumeroDocumento to 9 for
    // BaseNoDeducible1; the fixed values in between take no position.
    auto recibida = empresa->Prepare(QStringLiteral(
        "INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, Fecha, CodigoCuenta, NumeroAsiento, CodigoMoneda, Cambio, "
        "Anticipo, SituacionSII, Origen, BaseImponible1, PorcentajeIVA1, ImporteIVA1, PorcentajeRgo1, ImporteRgo1, "
        "BaseCompras1, BaseDeducible1, BaseNoDeducible1) VALUES (2025, ?, ?, '40000001', ?, 1, 1, 'NO', 'Pendiente', "
        "?, ?, ?, ?, 0, 0, ?, ?, ?)"));
    const int tipos[] = {21, 10, 4};
    for (int i = 1; i <= facturas; ++i) {
        const QDate fecha = QDate(2025, 1, 1).addDays(int(azar.bounded(365)));
        asiento->Bind(0, i);
        asiento->Bind(1, fecha);
        asiento->Execute();
        // Every fourth invoice is an expense and every third is intra-Community, so both kinds
        // occur in both origins: invoice 4 is a national expense, 12 an intra-Community one. With
        // three rates the plain side groups them into at most 2 x 2 x 3 = 12 rows.
        const bool gastos = i % 4 == 0;
        const Decimal base = Decimal::FromUnits(azar.bounded(1000, 10000000), 2);
        const Decimal noDeducible = gastos ? Decimal::FromUnits(azar.bounded(100, 100000), 2) : Decimal();
        const int tipo = tipos[azar.bounded(3)];
        // The VAT covers both parts of the base: 100.00 plus 10.00 non-deductible at 21% gives
        // 23.10.
        const Decimal iva = ((base + noDeducible) * Decimal(tipo)).Divided(Decimal(100), 2);
        recibida->Bind(0, i);
        recibida->Bind(1, fecha);
        recibida->Bind(2, i);
        recibida->Bind(3, i % 3 == 0 ? QStringLiteral("Intracomunitario") : QStringLiteral("Nacional"));
        recibida->Bind(4, (base + noDeducible).ToVariant());
        recibida->Bind(5, tipo);
        recibida->Bind(6, iva.ToVariant());
        // The base goes into exactly one of the two columns, so each invoice passes the "<> 0"
        // test of only one SelectTipo query.
        recibida->Bind(7, (gastos ? Decimal() : base).ToVariant());
        recibida->Bind(8, (gastos ? base : Decimal()).ToVariant());
        recibida->Bind(9, noDeducible.ToVariant());
        recibida->Execute();
    }
    empresa->Execute(QStringLiteral("COMMIT TRANSACTION"));
    TMDContabilidad contabilidad;
    TComponent dueno;
    // Both tables are created with dueno as their owner, and no delete follows on either way out
    // of the function.
    auto *temporal = new TQVNTable(&dueno);
    temporal->SetDatabaseName(QStringLiteral("QVNPDX"));
    temporal->SetTableName(QStringLiteral("TMPRESUMENIVA"));
    auto *directa = new TQVNTable(&dueno);
    directa->SetDatabaseName(QStringLiteral("QVNPDX"));
    directa->SetTableName(QStringLiteral("TMPRESUMENDIRECTO"));
    // Without both tables there is nothing to compare, so the function returns before any round is
    // timed.
    if (!CreacionTablaOK(*temporal, QString::fromLatin1(kEstructuraResumen), QStringLiteral("ADMIN")) ||
        !CreacionTablaOK(*directa, QString::fromLatin1(kEstructuraResumen), QStringLiteral("ADMIN"))) {
        state.SkipWithError("the result tables were not created");
        return;
    }
    // Only the module's table is opened, since the module works through the table object; the
    // plain side needs no more than the name of its own.
    temporal->Open();
    // The limits on document, account, tax period and document date are wide open. The accounting
    // dates, the two origins and the two kinds are what select, and they must match the conditions
    // in SelectTipo for both sides to do the same work.
    const QString parametros = QStringLiteral(
        "DesdeDocumento=1\r\nHastaDocumento=999999999\r\nDesdeCuenta=\r\nHastaCuenta=zzzzzzzzzz\r\n"
        "DesdePeriodoImpositivo=\r\nHastaPeriodoImpositivo=9999/99\r\nDesdeFechaDocumento=01/01/1900\r\n"
        "HastaFechaDocumento=31/12/9999\r\nDesdeFechaContable=01/01/2025\r\nHastaFechaContable=31/12/2025\r\n"
        "OrigenDocumentos=Nacional,Intracomunitario,\r\nSituacionSIIPendiente=SI\r\nListarContabilizadas=SI\r\n"
        "ListarCompras=SI\r\nListarGastos=SI\r\n");
    sql::FunctionHost anfitrion;
    sqlite3 *archivo = bench::AbrirPlano(QStringLiteral("QVNGENERAL"), anfitrion);
    const QString empresaPlano = sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1"));
    // ResumirDirecto names its tables without a schema, and SQLite then searches the main file and
    // the attached ones. The company file has to be attached for RECIBIDA and ASIENTO to be found.
    bench::Sql(archivo, (QStringLiteral("ATTACH DATABASE '") + empresaPlano + QStringLiteral("' AS e")).toStdString());
    std::vector<double> modulo, directo;
    for (auto _ : state)
        for (int ronda = 0; ronda < kRondasResumen; ++ronda)
            for (int lado = 0; lado < 2; ++lado) {
                if ((lado + ronda) % 2 == 0) {
                    // The summary call gives no result to check, so the lambda returns true
                    // itself.
                    bench::MedirCPU(modulo, [&] {
                        contabilidad.CalculaResumenIVACompras(*temporal, parametros);
                        return true;
                    });
                } else {
                    bench::MedirCPU(directo, [&] {
                        // Keeps what follows the last dot of the table name, or the whole name if
                        // it has none, so that no prefix reaches the SQL.
                        ResumirDirecto(archivo, directa->TableName().section(u'.', -1));
                        return true;
                    });
                }
            }
    sqlite3_close_v2(archivo);
    // The number of rows the module's last round left in its table, a quick check that the summary
    // was not empty.
    state.counters["filas"] = temporal->RecordCount();
    state.counters["resumen_s"] = bench::Mediana(modulo);
    state.counters["directo_s"] = bench::Mediana(directo);
    state.counters["resumen/directo"] = bench::Mediana(modulo) / bench::Mediana(directo);
}

} // namespace

// The single iteration already holds all ten timed calls, five for each side.
BENCHMARK(ResumenIVACompras)->Iterations(1)->Unit(benchmark::kSecond);
