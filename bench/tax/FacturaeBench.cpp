// The Facturae document of one invoice of 2,000 note lines, written by the
// writer (its invoice, line and receipt queries, the formats, the escapes),
// against the same line elements written plainly from the same rows read
// through SQLite's C API, in one run on one company file ("ratio", target at
// most 3). QVN_BENCH_ESCALA divides the number of lines, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <edi/MDOdette.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/sql/Functions.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

using namespace qvn;
using qvn::bench::Sql;

namespace {

// Unset, non-numeric and negative values all count as a scale of 1. A scale of 100 gives 20 lines.
int Lineas()
{
    const int escala = qEnvironmentVariableIntValue("QVN_BENCH_ESCALA");
    return 2000 / (escala > 0 ? escala : 1);
}

// SQLite's pointer is valid only until the statement is stepped or finalised, so the text is
// copied into a QString at once. A number column comes converted to text, and NULL gives a null
// QString.
QString Texto(sqlite3_stmt *Consulta, int Columna)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Consulta, Columna)));
}

// The plain side: the lines read and their elements written as the writer writes them.
QString Plano(sqlite3 *Base)
{
    sqlite3_stmt *consulta = nullptr;
    // The columns are read by position below: 0 delivery note, 1 description, 2 quantity, 3 price,
    // 4 amount, 5 tax rate, 6 date of the note. A change to this list has to be carried into those
    // indexes.
    sqlite3_prepare_v2(Base,
                       "SELECT L.NumeroAlbaran, L.Descripcion, L.Cantidad, L.Precio, L.Importe, L.PorcentajeIVA, "
                       "AL.Fecha FROM LALBARAN L JOIN ALBARAN AL ON L.NumeroAlbaran = AL.NumeroAlbaran WHERE "
                       "L.NumeroFactura = 1001 ORDER BY L.NumeroAlbaran, L.Linea",
                       -1, &consulta, nullptr);
    QString texto;
    // Appends one element to texto, so e("Quantity", "2.00") adds <Quantity>2.00</Quantity>. Both
    // arguments are replaced in a single pass, so a "%1" inside a value stays as it is. Nothing is
    // escaped here; the caller does that.
    const auto e = [&](const char *Nombre, const QString &Valor) {
        texto += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(Nombre), Valor);
    };
    while (sqlite3_step(consulta) == SQLITE_ROW) {
        const double importe = sqlite3_column_double(consulta, 4), iva = sqlite3_column_double(consulta, 5);
        texto += QStringLiteral("<InvoiceLine><DeliveryNotesReferences><DeliveryNote>");
        e("DeliveryNoteNumber", Texto(consulta, 0));
        texto += QStringLiteral("</DeliveryNote></DeliveryNotesReferences>");
        // The descriptions below contain "&", which must become "&amp;" for the XML to be well
        // formed. This is the one free text among the values.
        e("ItemDescription", Texto(consulta, 1).toHtmlEscaped());
        e("Quantity", QString::number(sqlite3_column_double(consulta, 2), 'f', 2));
        e("UnitOfMeasure", QStringLiteral("01"));
        e("UnitPriceWithoutTax", QString::number(sqlite3_column_double(consulta, 3), 'f', 6));
        e("TotalCost", QString::number(importe, 'f', 6));
        e("GrossAmount", QString::number(importe, 'f', 6));
        texto += QStringLiteral("<TaxesOutputs><Tax>");
        e("TaxTypeCode", QStringLiteral("01"));
        e("TaxRate", QString::number(iva, 'f', 2));
        e("TaxableBase", QString::number(importe, 'f', 2));
        // For a line of 20 at 21 % this is 20 * 21 / 100 = 4.2, written as 4.20.
        e("TaxAmount", QString::number(importe * iva / 100, 'f', 2));
        texto += QStringLiteral("</Tax></TaxesOutputs>");
        // Keeps the date and drops the time: "2025-03-07 00:00:00.000" becomes 2025-03-07.
        e("TransactionDate", Texto(consulta, 6).left(10));
        texto += QStringLiteral("</InvoiceLine>");
    }
    sqlite3_finalize(consulta);
    return texto;
}

// Both sides are timed here by hand in the same loop, instead of through CompararLados, and the
// results are given as counters. The time the benchmark library itself reports covers the two
// sides together.
void Facturae(benchmark::State &state)
{
    QTemporaryDir carpeta;
    bench::EntornoModulo entorno(carpeta.path());
    SesionAplicacion.CodigoEmpresa = 1;
    ExistenciaTablasOK({QStringLiteral("PARAGENE"), QStringLiteral("FACTURA"), QStringLiteral("ALBARAN"),
                        QStringLiteral("LALBARAN"), QStringLiteral("ARTICULO"), QStringLiteral("MONEDA"),
                        QStringLiteral("FPAGO"), QStringLiteral("CLIENTE"), QStringLiteral("PAIS"),
                        QStringLiteral("CENTRO"), QStringLiteral("COBRO")});
    sql::FunctionHost anfitrion;
    sqlite3 *base = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
    const int lineas = Lineas();
    // One script in one transaction. Each line is 2 x 10 = 20, so 2,000 lines give a base of
    // 40000, a tax of 8400 and a total of 48400. The recursive query counts from 1 to the number
    // of lines and inserts one row for each, all on delivery note 1 and invoice 1001.
    Sql(base, "BEGIN;"
              "INSERT INTO PARAGENE (IdRegistro, CIF, RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia) "
              "VALUES (1, 'B12345678', 'Empresa Uno', 'Calle 1', '20001', 'Donostia', 'Gipuzkoa');"
              "INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales) VALUES (1, 'Euro', 'EUR', 2);"
              "INSERT INTO FPAGO (Codigo, Descripcion, CodigoPagoFacturae) VALUES (1, 'Transferencia', '04');"
              "INSERT INTO CLIENTE (Codigo, Nombre, Origen) VALUES (1, 'Cliente Uno', 'Nacional');"
              "INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, CodigoMoneda, CodigoFPago, Nombre, CIF, "
              "Direccion, CodigoPostal, Poblacion, Provincia, ImporteBruto, BaseImponible1, PorcentajeIVA1, "
              "ImporteIVA1, TotalFactura) VALUES (1001, '2025-03-07 00:00:00.000', 1, 1, 1, 'Cliente Uno', "
              "'B00000000', 'Plaza 2', '48001', 'Bilbao', 'Bizkaia', " +
                  std::to_string(lineas * 20) + ", " + std::to_string(lineas * 20) + ", 21, " +
                  std::to_string(lineas * 20 * 21 / 100) + ", " + std::to_string(lineas * 20 * 121 / 100) +
                  ");"
                  "INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoMoneda, SuPedido) VALUES (1, "
                  "'2025-03-07 00:00:00.000', 1, 'PED-7');"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(lineas) +
                  ") INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, "
                  "Importe, PorcentajeIVA, PorcentajeRgo, NumeroFactura) SELECT 1, i, 'A-001', 'Artículo & uno', "
                  "2, 10, 20, 21, 0, 1001 FROM n;"
                  "COMMIT;");
    // The rows were written through a separate connection, so the module is restarted before the
    // writer is created and reads them.
    entorno.ReiniciarModulo();
    TMDOdette odette;
    double escritor = 0, plano = 0;
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        const QString documento = odette.DocumentoFacturae(1001, {}, {}, {}, {}, false, false, true);
        // Added up before the result is looked at, so the check below is not charged to the
        // writer.
        escritor += reloj.nsecsElapsed() / 1e9;
        if (documento.isEmpty())
            throw std::runtime_error("sin documento");
        reloj.restart();
        // The text is not used for anything else, and DoNotOptimize keeps the compiler from
        // dropping the work that builds it.
        benchmark::DoNotOptimize(Plano(base));
        plano += reloj.nsecsElapsed() / 1e9;
    }
    sqlite3_close_v2(base);
    // The times are averages for one iteration in milliseconds, while the ratio divides the two
    // sums: 0.6 s against 0.3 s over the run gives 2.
    const double n = double(state.iterations());
    state.counters["lines"] = lineas;
    state.counters["writer_ms"] = escritor * 1000 / n;
    state.counters["plain_ms"] = plano * 1000 / n;
    state.counters["ratio"] = escritor / plano;
}

} // namespace

// A fixed count, so the library does not choose one from the time of the combined loop.
BENCHMARK(Facturae)->Iterations(5)->Unit(benchmark::kMillisecond);
