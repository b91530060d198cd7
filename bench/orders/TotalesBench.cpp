// The totals of 10,000 orders of 5 lines each in one SELECT calling the order
// function (fnZembro_CalculaTotalesPedido) per order, against the same figures
// computed in plain C++ by the same tax-base calculation over the headers and
// lines read in one statement through the SQLite C API; both sides in one run
// on the same file, taking turns, reported as the ratio engine / C++.
#include "BenchSides.h"

#include <documentos/BasesImponibles.h>
#include <orders/TotalesPedido.h>
#include <platform/rtl/Decimal.h>
#include <platform/sql/SqlEngine.h>

#include <benchmark/benchmark.h>
#include <cstring>
#include <sqlite3.h>

using namespace qvn;

namespace {

constexpr int kPedidos = 10000;
constexpr int kLineas = 5;

// Fills the connection in a fixed order: schema and parameter rows, orders and lines, then the
// order function and the collation used by the two sides' queries.
void Setup()
{
    OpenBench();
    // The parameter rows have a twin in TotalesCpp, which sets the same SI/NO values and the 2
    // decimals of currency 1 by hand. Change both together, or the sides may reach different
    // totals and the benchmark is skipped with an error.
    connection->Execute(QStringLiteral(
        "CREATE TABLE PEDIDO (NumeroRegistro INTEGER NOT NULL, DtoComercial FLOAT NULL, DtoEspecial FLOAT NULL, "
        "DtoPPago FLOAT NULL, RgoFinanciacion FLOAT NULL, TipoPortes VARCHAR(10) NULL, ImportePortes FLOAT NULL, "
        "ImporteEmbalaje FLOAT NULL, Seguros FLOAT NULL, Fletes FLOAT NULL, PorcentajeIVAPortes FLOAT NULL, "
        "PorcentajeRgoPortes FLOAT NULL, CodigoMoneda SMALLINT NULL, Cambio FLOAT NULL, "
        "CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (NumeroRegistro)) "
        "CREATE TABLE LPEDIDO (NumeroRegistro INTEGER NOT NULL, Linea SMALLINT NOT NULL, CodigoArticulo VARCHAR(30) "
        "NULL, Cantidad FLOAT NULL, Importe FLOAT NULL, PorcentajeIVA FLOAT NULL, PorcentajeRgo FLOAT NULL, "
        "Estado VARCHAR(10) NULL, CONSTRAINT LPEDIDO_Clave1 PRIMARY KEY (NumeroRegistro, Linea)) "
        "CREATE TABLE ARTICULO (Codigo VARCHAR(30) NOT NULL, MasaNeta FLOAT NULL, "
        "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo)) "
        "CREATE TABLE MONEDA (Codigo SMALLINT NOT NULL, Decimales SMALLINT NULL, "
        "CONSTRAINT MONEDA_Clave1 PRIMARY KEY (Codigo)) "
        "CREATE TABLE PARAGENE (IdRegistro SMALLINT NOT NULL, DtosCascadaVenta VARCHAR(2) NULL, "
        "IncluirPortesEnDtosVenta VARCHAR(2) NULL, IVARgoFinanciacionVenta VARCHAR(2) NULL, "
        "TipoCambioInvertido VARCHAR(2) NULL, CodigoMonedaBase SMALLINT NULL) "
        "CREATE TABLE PARAFACT (IdRegistro SMALLINT NOT NULL, TieneImpuestoEcologico VARCHAR(2) NULL) "
        "CREATE TABLE PARAPEDI (IdRegistro SMALLINT NOT NULL, Series VARCHAR(2) NULL) "
        "CREATE TABLE SERIE (Codigo INTEGER NOT NULL, NumeroDigitos SMALLINT NULL, ModalidadIVA VARCHAR(20) NULL) "
        "INSERT INTO MONEDA VALUES (1, 2) "
        "INSERT INTO PARAGENE VALUES (1, 'SI', 'NO', 'NO', 'NO', 1) "
        "INSERT INTO PARAFACT VALUES (1, 'NO') "
        "INSERT INTO PARAPEDI VALUES (1, 'NO') "
        "INSERT INTO ARTICULO VALUES ('A-001', 0.25)"));
    // One transaction around the 60,000 inserts, 10,000 headers and 50,000 lines, avoids a commit
    // for each of them.
    connection->Execute(QStringLiteral("BEGIN TRANSACTION"));
    auto cabecera = connection->Prepare(
        QStringLiteral("INSERT INTO PEDIDO VALUES (?, 10, 5, 2, 0, 'En Factura', 10, 0, 0, 0, 21, 0, 1, 1)"));
    auto linea =
        connection->Prepare(QStringLiteral("INSERT INTO LPEDIDO VALUES (?, ?, 'A-001', ?, ?, ?, 0, 'Pendiente')"));
    for (int p = 1; p <= kPedidos; ++p) {
        cabecera->Bind(0, p);
        cabecera->Execute();
        for (int l = 1; l <= kLineas; ++l) {
            linea->Bind(0, p);
            linea->Bind(1, l);
            linea->Bind(2, l * 2);
            linea->Bind(3, QString::number((p % 97) * 10 + l * 3.25, 'f', 2));
            linea->Bind(4, l % 2 ? 21 : 10);
            linea->Execute();
        }
    }
    cabecera.reset();
    linea.reset();
    connection->Execute(QStringLiteral("COMMIT TRANSACTION"));
    RegistrarFuncionTotalesPedido();
    // The engine's text columns name its collation; the raw handle compares the
    // bench's ASCII codes byte for byte.
    sqlite3_create_collation(raw, "QVN_CI_AI", SQLITE_UTF8, nullptr,
                             [](void *, int n1, const void *a, int n2, const void *b) {
                                 // Compares the shared length first and puts the shorter text
                                 // first on a tie: 'A-001' against 'A-0010' matches over 5 bytes,
                                 // then 5 - 6 = -1. Without a registered QVN_CI_AI, SQLite would
                                 // refuse raw's statements that compare columns naming it.
                                 const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
                                 return c != 0 ? c : n1 - n2;
                             });
}

// Parses the column's text rather than asking for a double, so the sums stay in Decimal. NULL and
// text that does not parse both come back as zero. The pointer belongs to the statement and is
// good only until its next step, hence the immediate copy into a QString.
Decimal Exacto(sqlite3_stmt *s, int i)
{
    const auto *texto = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
    return texto ? Decimal::Parse(QString::fromLatin1(texto)).value_or(Decimal()) : Decimal();
}

// The plain side: headers and lines in one statement, each order's bases by
// the same calculation, its totals kept.
Decimal TotalesCpp()
{
    sqlite3_stmt *s = nullptr;
    // ORDER BY keeps the lines of an order together, which the grouping below relies on. The LEFT
    // JOIN keeps a line whose article is missing, with weight 0, while an order without lines
    // yields no row at all.
    sqlite3_prepare_v2(raw,
                       "SELECT P.NumeroRegistro, P.DtoComercial, P.DtoEspecial, P.DtoPPago, P.RgoFinanciacion, "
                       "P.TipoPortes, P.ImportePortes, P.ImporteEmbalaje, P.Seguros, P.Fletes, P.PorcentajeIVAPortes, "
                       "P.PorcentajeRgoPortes, L.Linea, L.Importe, L.PorcentajeIVA, L.PorcentajeRgo, "
                       "L.Cantidad * IFNULL(A.MasaNeta, 0) FROM PEDIDO P JOIN LPEDIDO L ON L.NumeroRegistro = "
                       "P.NumeroRegistro LEFT JOIN ARTICULO A ON A.Codigo = L.CodigoArticulo "
                       "ORDER BY P.NumeroRegistro, L.Linea",
                       -1, &s, nullptr);
    if (!s) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(raw));
        std::abort();
    }
    TParametrosBases parametros;
    parametros.DtosCascadaVenta = QStringLiteral("SI");
    parametros.IncluirPortesEnDtosVenta = QStringLiteral("NO");
    parametros.IVARgoFinanciacionVenta = QStringLiteral("NO");
    parametros.TieneImpuestoEcologico = QStringLiteral("NO");
    parametros.Decimales = 2;
    Decimal suma;
    TDocumentoBases doc;
    Decimal peso;
    // 0 means no order is open yet; Setup numbers the orders from 1, so it cannot clash with a
    // real one.
    int actual = 0;
    // Adds the finished order's invoice total plus its net weight, so one sum checks both figures.
    // On the first row actual is still 0 and nothing is added.
    const auto cerrar = [&] {
        if (actual != 0)
            suma += CalcularBasesImponibles(doc, parametros).TotalFactura + peso;
    };
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int numero = sqlite3_column_int(s, 0);
        // The header columns repeat on all five joined rows, so they are read only when the number
        // changes: the first row of order 2 closes order 1 and starts an empty document and
        // weight.
        if (numero != actual) {
            cerrar();
            actual = numero;
            doc = TDocumentoBases();
            peso = Decimal();
            doc.DtoComercial = Exacto(s, 1);
            doc.DtoEspecial = Exacto(s, 2);
            doc.DtoPPago = Exacto(s, 3);
            doc.RgoFinanciacion = Exacto(s, 4);
            doc.Portes = {{QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 5))), Exacto(s, 6),
                           Exacto(s, 7), Exacto(s, 8), Exacto(s, 9), Exacto(s, 10), Exacto(s, 11)}};
        }
        doc.Lineas.append({sqlite3_column_int(s, 12), Exacto(s, 13), Exacto(s, 14), Exacto(s, 15)});
        peso += Exacto(s, 16);
    }
    // No later row closes the last order, so without this call order 10,000 would be missing from
    // the sum.
    cerrar();
    sqlite3_finalize(s);
    return suma;
}

// The engine's side: one SELECT, the function per order, its answers read back.
Decimal TotalesMotor()
{
    auto consulta =
        connection->Prepare(QStringLiteral("SELECT dbo.fnZembro_CalculaTotalesPedido(NumeroRegistro, '') FROM PEDIDO"));
    consulta->Execute();
    Decimal suma;
    while (consulta->Next()) {
        // The function's answer arrives as one text value; taking it apart counts in the engine's
        // time.
        const TTotalesPedido t = LeerTotalesPedido(consulta->Value(0).toString());
        suma += t.TotalPedido + t.PesoNeto;
    }
    return suma;
}

void TotalesPedidos(benchmark::State &state)
{
    // Both sides must reach the same figures.
    const Decimal motor = TotalesMotor(), cpp = TotalesCpp();
    // Checked once before any timing and compared exactly, without tolerance; on a mismatch the
    // return keeps Alternate from reporting a ratio between two different calculations.
    if (motor != cpp) {
        const std::string error = ("different totals: " + motor.ToString() + " / " + cpp.ToString()).toStdString();
        state.SkipWithError(error.c_str());
        return;
    }
    Alternate(
        state, [](int64_t) { benchmark::DoNotOptimize(TotalesMotor()); },
        [](int64_t) { benchmark::DoNotOptimize(TotalesCpp()); });
}

} // namespace

BENCHMARK(TotalesPedidos)->Iterations(4)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, &Setup);
}
