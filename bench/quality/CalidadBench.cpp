// The inspection report listing ("listado/directo"): 10,000 reports of goods
// receipt lines, each with 10 lines of a control range, listed into the
// print engine's header and line tables (each report's origin, the
// responsibility of the report and of its range, its lines with their range
// lines), against one plain pass through SQLite's C API doing the same reads
// and inserts on the same file. Target: at most 3. QVN_BENCH_ESCALA divides
// the sizes, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <quality/ListadoInspecciones.h>

#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace qvn;

namespace {

using bench::Paso;
using bench::Preparar;
using bench::Sql;

// Times the filling of the inspection report listing by the engine against a hand-written pass
// over the same source rows. Listado first seeds reports, their lines, one control range and the
// receipts they refer to, then creates two sets of target tables: the engine's, made from its own
// structures, and PLANO_C and PLANO_L for the plain pass. CompararLados then runs both sides for
// two rounds, with the plain tables emptied between passes. This constant sizes both the range and
// each report, so report line n always finds range line n.
constexpr int kLineas = 10;

void Listado(benchmark::State &state)
{
    QTemporaryDir carpeta;
    bench::EntornoModulo entorno(carpeta.path());
    if (!ExistenciaTablasOK({QStringLiteral("INSPECC"), QStringLiteral("LINSPECC"), QStringLiteral("LGCNTROL"),
                             QStringLiteral("RESPDOC")})) {
        state.SkipWithError("the quality tables could not be made");
        // Everything below inserts into these tables, so the run ends here when they cannot be
        // made.
        return;
    }
    const int informes = 10000 / bench::Escala();
    sql::FunctionHost anfitrion;
    sqlite3 *base = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
    // Receipts get only the columns that the listing's origin needs, which is why they are created
    // here and not requested with the quality tables above.
    Sql(base, "CREATE TABLE ENTRADA (NumeroRegistro INTEGER PRIMARY KEY, CodigoProveedor INTEGER, Fecha TEXT)");
    Sql(base, "CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea INTEGER, CodigoArticulo TEXT, Version TEXT, "
              "NumeroLote TEXT, PRIMARY KEY (NumeroRegistro, Linea))");
    // One transaction for all the seeding; at full size it holds 100,000 report lines, and a
    // commit for each insert would dominate the preparation.
    Sql(base, "BEGIN");
    for (int l = 1; l <= kLineas; ++l)
        Sql(base, "INSERT INTO LGCNTROL (Codigo, Linea, Descripcion, Especificacion) VALUES ('GC-01', " +
                      std::to_string(l) + ", 'Cota', '9,5...10,5')");
    for (int i = 1; i <= informes; ++i) {
        const std::string n = std::to_string(i);
        Sql(base, "INSERT INTO ENTRADA VALUES (" + n + ", 1, '2026-03-10 00:00:00.000')");
        Sql(base, "INSERT INTO LENTRADA VALUES (" + n + ", 1, 'A-001', '', 'L-" + n + "')");
        Sql(base, "INSERT INTO INSPECC (NumeroInforme, Fecha, NumeroDocumento, CodigoGama, Cantidad, Estado) VALUES (" +
                      n + ", '2026-03-10 00:00:00.000', '" + n + "/1', 'GC-01', 50, 'Terminado')");
        for (int l = 1; l <= kLineas; ++l)
            Sql(base, "INSERT INTO LINSPECC (NumeroInforme, Linea, LineaGamaControl, Descripcion, ValorMedio, Estado) "
                      "VALUES (" +
                          n + ", " + std::to_string(l) + ", " + std::to_string(l) + ", 'Cota', '10,1', 'Aceptado')");
    }
    Sql(base, "COMMIT");
    Sql(base, "CREATE TABLE PLANO_C (NumeroInforme INTEGER PRIMARY KEY, Fecha TEXT, NumeroDocumento TEXT, CodigoGama "
              "TEXT, Cantidad REAL, CodigoCuenta INTEGER, FechaEntrega TEXT, CodigoArticulo TEXT, NumeroLote TEXT, "
              "NumeroDocumentoOrigen INTEGER, LineaDocumentoOrigen INTEGER, RealizadoPor INTEGER, GamaRealizadoPor "
              "INTEGER)");
    // The plain pass writes LineaMemo as 0 throughout, so report and line number alone must keep
    // its rows unique.
    Sql(base, "CREATE TABLE PLANO_L (NumeroInforme INTEGER, Linea INTEGER, LineaMemo INTEGER, Descripcion TEXT, "
              "ValorMedio TEXT, Estado TEXT, Especificacion TEXT, CodigoGama TEXT, PRIMARY KEY (NumeroInforme, Linea, "
              "LineaMemo))");

    // Owns the two tables created below and is destroyed before the environment, as it is declared
    // after it.
    TComponent dueno;
    int tabla = 0;
    // Creates and opens an empty table with the given structure. The counter gives each call its
    // own name, TMPBENCH1 and then TMPBENCH2. A failure aborts the process, because nothing can be
    // measured without the tables.
    const auto temporal = [&](const QString &Estructura) {
        auto *t = new TQVNTable(&dueno);
        t->SetDatabaseName(QStringLiteral("QVNPDX"));
        t->SetTableName(QStringLiteral("TMPBENCH%1").arg(++tabla));
        if (!CreacionTablaOK(*t, Estructura, QStringLiteral("ADMIN")))
            std::abort();
        t->Open();
        return t;
    };
    TQVNTable *cabecera = temporal(EstructuraCabeceraInspecciones());
    TQVNTable *lineas = temporal(EstructuraLineasInspecciones());

    // The bounds take in every seeded report; they give the plain query the form of a listing by
    // number range.
    sqlite3_stmt *leerInformes = Preparar(base, "SELECT NumeroInforme, Fecha, NumeroDocumento, CodigoGama, Cantidad "
                                                "FROM INSPECC WHERE NumeroInforme >= 0 AND NumeroInforme <= 999999999 "
                                                "ORDER BY NumeroInforme");
    sqlite3_stmt *responsable = Preparar(base, "SELECT * FROM RESPDOC WHERE NombreTabla = ? AND ClaveTabla = ?");
    sqlite3_stmt *entrada = Preparar(base, "SELECT NumeroRegistro, CodigoProveedor, Fecha FROM ENTRADA WHERE "
                                           "NumeroRegistro = ?");
    sqlite3_stmt *lineaEntrada =
        Preparar(base, "SELECT NumeroRegistro, Linea, CodigoArticulo, Version, NumeroLote FROM "
                       "LENTRADA WHERE NumeroRegistro = ? AND Linea = ?");
    // The left join keeps a report line even when its range line does not exist. The range code is
    // parameter 1 and the report number parameter 2, as the join comes before the WHERE.
    sqlite3_stmt *leerLineas = Preparar(
        base, "SELECT L.Linea, L.Descripcion, L.DescripcionAmpliada, L.ValorMedio, L.Estado, G.Codigo, "
              "G.Especificacion FROM LINSPECC L LEFT JOIN LGCNTROL G ON G.Codigo = ? AND G.Linea = L.LineaGamaControl "
              "WHERE L.NumeroInforme = ? ORDER BY L.Linea");
    sqlite3_stmt *escribirCabecera =
        Preparar(base, "INSERT INTO PLANO_C VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Seven parameters for eight columns: LineaMemo is the literal 0.
    sqlite3_stmt *escribirLinea = Preparar(base, "INSERT INTO PLANO_L VALUES (?, ?, 0, ?, ?, ?, ?, ?)");
    // Copies the text, so it outlives the row it came from, and turns NULL into an empty string.
    const auto texto = [](sqlite3_stmt *s, int c) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
        return std::string(t ? t : "");
    };
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because some callers pass
    // temporary strings.
    const auto enlazar = [](sqlite3_stmt *s, int p, const std::string &t) {
        sqlite3_bind_text(s, p, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
    };
    // Looks a document up by its key and then by the key followed by a bar, stopping at the first
    // hit. The row is read and dropped, since only the cost of the lookup matters. Nothing here
    // adds rows to RESPDOC, so with that table empty both keys are tried each time: four lookups
    // for each report.
    const auto leerResponsable = [&](const char *Tabla, const std::string &Clave) {
        for (const std::string &clave : {Clave, Clave + "|"}) {
            sqlite3_bind_text(responsable, 1, Tabla, -1, SQLITE_STATIC);
            enlazar(responsable, 2, clave);
            const bool hay = sqlite3_step(responsable) == SQLITE_ROW;
            // Reset before the next binding, because SQLite refuses to bind to a statement that is
            // still on a row.
            sqlite3_reset(responsable);
            if (hay)
                return;
        }
    };

    bench::CompararLados(
        state, "listado/directo", 2,
        [&] {
            // Each plain pass inserts the same report numbers, so rows left from the round before
            // would break both primary keys.
            Sql(base, "DELETE FROM PLANO_C");
            Sql(base, "DELETE FROM PLANO_L");
        },
        [&] {
            // The engine's side succeeds only if the number it returns equals the number of seeded
            // reports.
            return RellenarListadoInspecciones(*cabecera, *lineas, {}, [](const QString &) { return 0.0; }) == informes;
        },
        [&] {
            // All the pass's inserts go into one commit.
            Sql(base, "BEGIN");
            while (sqlite3_step(leerInformes) == SQLITE_ROW) {
                const std::string numero = texto(leerInformes, 0), documento = texto(leerInformes, 2),
                                  gama = texto(leerInformes, 3);
                leerResponsable("INSPECC", numero);
                leerResponsable("GCNTROL", gama);
                // atoll stops at the slash, so '25/1' gives 25. The line after the slash is not
                // parsed: every seeded document ends in 1, and that is the value bound below.
                const long long registro = std::atoll(documento.c_str());
                // Bindings survive a reset, so without this a report with no receipt would inherit
                // the origin of the one before. The last two parameters, the people responsible,
                // stay NULL.
                for (int i = 1; i <= 13; ++i)
                    sqlite3_bind_null(escribirCabecera, i);
                // Result columns count from 0 and parameters from 1, hence the shift.
                for (int i = 0; i < 5; ++i)
                    sqlite3_bind_value(escribirCabecera, i + 1, sqlite3_column_value(leerInformes, i));
                sqlite3_bind_int64(entrada, 1, registro);
                if (sqlite3_step(entrada) == SQLITE_ROW) {
                    // sqlite3_bind_value copies the value, so the receipt statements can be reset
                    // before the header is written.
                    sqlite3_bind_value(escribirCabecera, 6, sqlite3_column_value(entrada, 1));
                    sqlite3_bind_value(escribirCabecera, 7, sqlite3_column_value(entrada, 2));
                }
                sqlite3_reset(entrada);
                sqlite3_bind_int64(lineaEntrada, 1, registro);
                sqlite3_bind_int(lineaEntrada, 2, 1);
                if (sqlite3_step(lineaEntrada) == SQLITE_ROW) {
                    // Article, batch, receipt number and line go to parameters 8 to 11; the
                    // version is read but has no column in the header.
                    sqlite3_bind_value(escribirCabecera, 8, sqlite3_column_value(lineaEntrada, 2));
                    sqlite3_bind_value(escribirCabecera, 9, sqlite3_column_value(lineaEntrada, 4));
                    sqlite3_bind_value(escribirCabecera, 10, sqlite3_column_value(lineaEntrada, 0));
                    sqlite3_bind_value(escribirCabecera, 11, sqlite3_column_value(lineaEntrada, 1));
                }
                sqlite3_reset(lineaEntrada);
                Paso(base, escribirCabecera);
                enlazar(leerLineas, 1, gama);
                enlazar(leerLineas, 2, numero);
                // Lines are numbered from 1 again in each report, in the order read, instead of
                // taking the stored line number.
                int linea = 0;
                while (sqlite3_step(leerLineas) == SQLITE_ROW) {
                    enlazar(escribirLinea, 1, numero);
                    sqlite3_bind_int(escribirLinea, 2, ++linea);
                    // Joins the description and its extended text with a line break. The break is
                    // there even when the extended text is NULL, as in the seeded lines, which
                    // give 'Cota' followed by an empty line.
                    enlazar(escribirLinea, 3, texto(leerLineas, 1) + "\r\n" + texto(leerLineas, 2));
                    sqlite3_bind_value(escribirLinea, 4, sqlite3_column_value(leerLineas, 3));
                    sqlite3_bind_value(escribirLinea, 5, sqlite3_column_value(leerLineas, 4));
                    // The specification goes before the range code in PLANO_L but after it in the
                    // query, so columns 6 and 5 are bound in that order.
                    sqlite3_bind_value(escribirLinea, 6, sqlite3_column_value(leerLineas, 6));
                    sqlite3_bind_value(escribirLinea, 7, sqlite3_column_value(leerLineas, 5));
                    Paso(base, escribirLinea);
                }
                sqlite3_reset(leerLineas);
            }
            // Ends the outer read before the commit and leaves the statement ready for the next
            // round.
            sqlite3_reset(leerInformes);
            Sql(base, "COMMIT");
        },
        [&] { return true; });
    // All statements are finalized before their connection is closed, so that the close takes
    // effect at once.
    for (sqlite3_stmt *s :
         {leerInformes, responsable, entrada, lineaEntrada, leerLineas, escribirCabecera, escribirLinea})
        sqlite3_finalize(s);
    sqlite3_close_v2(base);
}

} // namespace

BENCHMARK(Listado)->Iterations(1)->Unit(benchmark::kSecond);
