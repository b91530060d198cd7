// "Listado de Etiquetas de Envío" by the note's packages over 1,000 notes of
// 5 packages (half of them with a carrier whose own label format wins, every
// one with a shipping address that has its telephone), written into the
// listing's label table, against the same 5,000 rows written by plain
// INSERTs after one joined SELECT of the notes with their customer, address,
// carrier, first line and order, through SQLite's C API. Both sides take
// turns in one run; counter "etiquetas/directo" (target at most 3). A run
// whose sides write different labels fails.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/sql/Functions.h>
#include <sales/DocumentoVentas.h>
#include <shipping/EtiquetasEnvio.h>
#include <warehouse/MDAlmacen.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <string>

using namespace qvn;

namespace {

using bench::Enlazar;
using bench::Escala;
using bench::Preparar;
using bench::Sql;

// kBultos must equal the NumeroBultos written as a plain 5 in the ALBARAN rows below; the expected
// number of labels is worked out from it.
constexpr int kRondas = 5;
constexpr int kBultos = 5;

// The divisor must not exceed 1000, or the integer division gives 0 while the recursive query
// still writes one note.
int Notas()
{
    return 1000 / Escala();
}

// Column Columna of the current row as text (empty for NULL).
QString Columna(sqlite3_stmt *Sentencia, int Columna)
{
    // SQLite's pointer is good only until the next step or conversion of the column, so the text
    // is copied into a QString at once.
    const auto *texto = reinterpret_cast<const char *>(sqlite3_column_text(Sentencia, Columna));
    return texto ? QString::fromUtf8(texto) : QString();
}

// The plain side: the notes in one statement, then each note's labels.
void EtiquetasDirecto(sqlite3 *Empresa, sqlite3 *General, const QByteArray &Tabla)
{
    // LEFT JOINs keep a note that lacks a carrier, order or alternative code, with NULL in those
    // columns. The MIN(Linea) subquery holds the join to the note's first line; without it a note
    // of two lines would give two sets of labels. The telephone of the shipping address wins, and
    // the customer's stands in when it is NULL or empty. The code below reads these columns by
    // position, from 0 to 24.
    sqlite3_stmt *notas = Preparar(
        Empresa,
        "SELECT A.NumeroAlbaran, A.Fecha, A.CodigoCliente, A.CodigoTransporte, A.Nombre, A.RazonSocial, A.Direccion, "
        "A.CodigoPostal, A.Poblacion, A.Provincia, A.Pais, A.NumeroBultos, A.PesoNeto, A.PesoBruto, A.TipoPortes, "
        "COALESCE(NULLIF(D.Telefono, ''), C.Telefono), T.Nombre, T.Instrucciones, L.CodigoArticulo, L.Descripcion, "
        "L.DescripcionAmpliada, L.NumeroRegistro, P.SuPedido, P.Fecha, E.CodigoAlternativo FROM ALBARAN A LEFT JOIN "
        "CLIENTE C ON C.Codigo = A.CodigoCliente LEFT JOIN DIRCCION D ON D.CodigoCliente = A.CodigoCliente AND "
        "D.Tipo = 'Envio' AND D.CodigoDireccion = A.CodigoDireccionEnvio LEFT JOIN TRANSPRT T ON T.Codigo = "
        "A.CodigoTransporte LEFT JOIN LALBARAN L ON L.NumeroAlbaran = A.NumeroAlbaran AND L.Linea = (SELECT "
        "MIN(Linea) FROM LALBARAN WHERE NumeroAlbaran = A.NumeroAlbaran) LEFT JOIN PEDIDO P ON P.NumeroRegistro = "
        "L.NumeroRegistro LEFT JOIN CLIEARTI E ON E.CodigoCliente = A.CodigoCliente AND E.CodigoArticulo = "
        "L.CodigoArticulo WHERE A.NumeroAlbaran BETWEEN 1 AND 999999999 ORDER BY A.NumeroAlbaran");
    // The table name is joined into the text because an identifier cannot be bound. The 28 columns
    // follow the order of the binds below: the label number, 13 texts from the array, then 14
    // bound one by one. A column added here shifts all the positions after it.
    const QByteArray insercion =
        "INSERT INTO \"" + Tabla +
        "\" (NumeroEtiqueta, CodigoImpreso, EstacionDestino, Consignatario, RazonSocial, Direccion, CodigoPostal, "
        "Poblacion, Provincia, Pais, Membrete, CodigoArticulo, CodigoAlternativo, Descripcion, ContadorBultos, "
        "NumeroBultos, PesoNeto, PesoBruto, TipoPortes, NumeroAlbaran, FechaAlbaran, CodigoCliente, CodigoTransporte, "
        "NombreTransporte, SuPedido, FechaPedido, NumeroRegistro, Telefono) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // The notes are read through one handle and the labels written through another, each on its
    // own file, so the transaction is needed on this one alone.
    Sql(General, "BEGIN IMMEDIATE");
    sqlite3_stmt *etiqueta = Preparar(General, insercion.constData());
    int numero = 0;
    while (sqlite3_step(notas) == SQLITE_ROW) {
        const auto c = [&](int i) { return Columna(notas, i); };
        // MembreteDocumento takes its fields by name, so the address columns are put under the
        // names they have in the note.
        const QVariantMap nota{{QStringLiteral("Nombre"), c(4)},    {QStringLiteral("RazonSocial"), c(5)},
                               {QStringLiteral("Direccion"), c(6)}, {QStringLiteral("CodigoPostal"), c(7)},
                               {QStringLiteral("Poblacion"), c(8)}, {QStringLiteral("Provincia"), c(9)},
                               {QStringLiteral("Pais"), c(10)}};
        // The carrier's instructions hold Name=Value lines, and its own format wins over "ENV". A
        // note without a carrier has an empty text here and so gets "ENV".
        const QString propio = ValorParametro(QStringLiteral("ImpresoEtiquetaEnvio"), c(17));
        // A note with NULL, zero or negative packages still gets one label.
        const int bultos = std::max(sqlite3_column_int(notas, 11), 1);
        // In the order of columns 2 to 14 of the INSERT. The town, c(8), comes twice on purpose of
        // that order: first as EstacionDestino, then as Poblacion. The texts are the same for
        // every package, so they are made once per note.
        const QString valores[] = {propio.isEmpty() ? QStringLiteral("ENV") : propio,
                                   c(8),
                                   c(4),
                                   c(5),
                                   c(6),
                                   c(7),
                                   c(8),
                                   c(9),
                                   c(10),
                                   MembreteDocumento(nota),
                                   c(18),
                                   c(24),
                                   c(19) + QStringLiteral("\r\n") + c(20)};
        for (int n = 1; n <= bultos; ++n) {
            // Runs on across notes, while n starts again at 1: with 5 packages a note, the first
            // label of the second note is number 6.
            sqlite3_bind_int(etiqueta, 1, ++numero);
            int posicion = 2;
            for (const QString &valor : valores)
                Enlazar(etiqueta, posicion++, valor);
            sqlite3_bind_int(etiqueta, 15, n);
            sqlite3_bind_int(etiqueta, 16, bultos);
            // Copying the SQLite value keeps its storage type and a NULL as it is, with no trip
            // through text. The columns bound through c() turn NULL into an empty text instead.
            sqlite3_bind_value(etiqueta, 17, sqlite3_column_value(notas, 12));
            sqlite3_bind_value(etiqueta, 18, sqlite3_column_value(notas, 13));
            Enlazar(etiqueta, 19, c(14));
            sqlite3_bind_value(etiqueta, 20, sqlite3_column_value(notas, 0));
            sqlite3_bind_value(etiqueta, 21, sqlite3_column_value(notas, 1));
            sqlite3_bind_value(etiqueta, 22, sqlite3_column_value(notas, 2));
            sqlite3_bind_value(etiqueta, 23, sqlite3_column_value(notas, 3));
            Enlazar(etiqueta, 24, c(16));
            Enlazar(etiqueta, 25, c(22));
            sqlite3_bind_value(etiqueta, 26, sqlite3_column_value(notas, 23));
            sqlite3_bind_value(etiqueta, 27, sqlite3_column_value(notas, 21));
            Enlazar(etiqueta, 28, c(15));
            bench::Paso(General, etiqueta);
        }
    }
    sqlite3_finalize(etiqueta);
    sqlite3_finalize(notas);
    Sql(General, "COMMIT");
}

void Etiquetas(benchmark::State &state)
{
    // Declared first, so the folder is deleted after everything below that uses its files.
    QTemporaryDir carpeta;
    bench::EntornoModulo entorno(carpeta.path());
    ParametrosAplicacion.PathBaseDatos = carpeta.path();
    if (!ExistenciaTablasOK({QStringLiteral("PARAGENE"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                             QStringLiteral("CLIENTE"), QStringLiteral("DIRCCION"), QStringLiteral("TRANSPRT"),
                             QStringLiteral("ARTICULO"), QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"),
                             QStringLiteral("CLIEARTI"), QStringLiteral("PARAALMA")}))
        std::abort();
    SesionAplicacion.CodigoEmpresa = 1;
    SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
    // Serves both plain handles and is declared before them; they are closed at the end of the
    // function, while it still exists.
    sql::FunctionHost anfitrion;
    // Two files take part: the company's, with the notes, and the general one, where the label
    // table is created.
    sqlite3 *empresa = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
    sqlite3 *general = bench::AbrirPlano(QStringLiteral("QVNGENERAL"), anfitrion);
    const std::string notas =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Notas()) + ") ";
    Sql(empresa, "BEGIN");
    // The data is chosen to show a wrong pick: the address has another telephone than the
    // customer, and the label format is on the second line of the carrier's instructions, after a
    // parameter that does not matter.
    Sql(empresa, "INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                 "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO');"
                 "INSERT INTO CLIENTE (Codigo, Nombre, Telefono) VALUES (1, 'Uno', '900 111 222');"
                 "INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Telefono) VALUES (1, 'Envio', 'OBRA', "
                 "'600 333 444');"
                 "INSERT INTO TRANSPRT (Codigo, Nombre, Instrucciones) VALUES (1, 'Rapido', 'Otro=1' || char(13, 10) "
                 "|| 'ImpresoEtiquetaEnvio=ETQ2');"
                 "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A-001', 'Tornillo');"
                 "INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, SuPedido) VALUES (1, '2026-05-01', 1, "
                 "'SU-1')");
    // Odd notes have carrier 1 and even notes carrier 0, which does not exist, so half of the
    // notes fall back to the default format.
    Sql(empresa, notas + "INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoTransporte, "
                         "CodigoDireccionEnvio, Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia, "
                         "Pais, NumeroBultos, PesoNeto, PesoBruto, TipoPortes) SELECT i, '2026-05-04', 1, i % 2, "
                         "'OBRA', 'Uno', 'Uno S.L.', 'Calle Mayor ' || i, '48001', 'Bilbao', 'Bizkaia', 'España', 5, "
                         "12.5, 14, 'Pagados' FROM n");
    // Two lines a note, with different descriptions, so that taking a line other than the first
    // shows in the figures.
    Sql(empresa, notas + "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, "
                         "DescripcionAmpliada, Cantidad, NumeroRegistro) SELECT i, l, 'A-001', 'Tornillo ' || l, "
                         "'Ampliada', 1, 1 FROM n, (SELECT 1 AS l UNION ALL SELECT 2)");
    Sql(empresa, "COMMIT");
    // The module is restarted, and the warehouse module built, once the rows above are committed.
    entorno.ReiniciarModulo();
    auto almacen = std::make_unique<TMDAlmacen>();

    TComponent dueno;
    dueno.SetName(QStringLiteral("fFACTLEEN"));
    TQVNTable temporal(&dueno);
    if (!CreacionTablaOK(temporal, EstructuraEtiquetasEnvio(), SesionAplicacion.CodigoUsuario))
        std::abort();
    // The engine names it under its schema; the file holds it by its own name.
    const QByteArray tabla = temporal.TableName().section(u'.', -1).toUtf8();
    // Wide enough to let in every generated note: numbers from 1 up, and dates that cover 2026,
    // the notes being of 4 May. The plain side filters by number alone, so a narrower range here
    // would leave the sides with different labels.
    const TRangosEtiquetasEnvio rangos{QStringLiteral("1"),      QStringLiteral("999999999"),
                                       QStringLiteral("0"),      QStringLiteral("999999999"),
                                       QStringLiteral("1/1/26"), QStringLiteral("31/12/26")};
    // A comparison is 1 or 0 in SQLite, so each SUM over one counts the labels that meet it. The
    // second figure mixes note and package number, so a repeated or missing package changes it. At
    // full size: 5,000 labels, 25,040,000, 2,500 with the carrier's format, and 5,000 for each of
    // the last three.
    const QByteArray figuras = "SELECT COUNT(*) || ' ' || SUM(NumeroAlbaran * 10 + ContadorBultos) || ' ' || "
                               "SUM(CodigoImpreso = 'ETQ2') || ' ' || SUM(Telefono = '600 333 444') || ' ' || "
                               "SUM(SuPedido = 'SU-1') || ' ' || SUM(Descripcion LIKE 'Tornillo 1%') FROM \"" +
                               tabla + "\"";
    // Holds the figures of the first run checked; every later one, from either side, must give the
    // same.
    QString primeras;
    bench::CompararLados(
        state, "etiquetas/directo", kRondas, [&] { Sql(general, "DELETE FROM \"" + tabla.toStdString() + "\""); },
        [&] {
            return GenerarEtiquetasEnvio(temporal, rangos, TModoEtiquetasEnvio::PorBultosAlbaran, QString(),
                                         QStringLiteral("ENV"), {}) == Notas() * kBultos;
        },
        [&] { EtiquetasDirecto(empresa, general, tabla); },
        [&] {
            const QString ahora = bench::Texto(general, figuras.constData());
            if (primeras.isEmpty())
                primeras = ahora;
            // The count is tested as well, because equal figures alone would not show that both
            // sides wrote too few labels. With an empty table the SUMs are NULL, the whole text
            // comes out empty, and this test fails.
            return ahora == primeras && ahora.section(u' ', 0, 0) == QString::number(Notas() * kBultos);
        });
    state.counters["etiquetas"] = Notas() * kBultos;
    // The label table is closed and the warehouse module released before the plain handles; the
    // environment and the folder go after them, when the function returns.
    temporal.Close();
    almacen.reset();
    sqlite3_close_v2(general);
    sqlite3_close_v2(empresa);
}

} // namespace

// A single iteration, since the kRondas rounds take place within it.
BENCHMARK(Etiquetas)->Iterations(1)->Unit(benchmark::kSecond);
