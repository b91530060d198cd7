// Despatch advices (DESADV) of 1,000 delivery notes of 5 lines, each line one
// package of its packing list in one container, written one file per note
// through the template engine with the work tables and logged, against the
// same rows read by plain statements through SQLite's C API and the same
// files written by a fixed C++ writer, each logged (target at most 3). The
// engine side also reads the customer, the article and its packaging, the
// order and schedule message of each line as the fields ask. One run;
// QVN_BENCH_ESCALA divides the notes.
#include <bench/support/EntornoPedidos.h>
#include <bench/support/LadosBench.h>
#include <edi/MDOdette.h>
#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

using bench::Enlazar;
using bench::Paso;
using bench::Preparar;
using bench::Sql;

constexpr int kLineas = 5;

// Integer division: a scale of 10 gives 100 notes, and one above 1,000 gives none. The data, both
// sides and the label take their count from here, so they stay in step.
int Albaranes()
{
    return 1000 / bench::Escala();
}

// Customer 1 with its despatch configuration; notes 1.. of five articles,
// each line packed in one box of container 1 on a pallet.
class EntornoDespacho
{
public:
    explicit EntornoDespacho(const QString &Carpeta)
        : pedidos_(Carpeta, {QStringLiteral("PARAODET"), QStringLiteral("CFGEDI"), QStringLiteral("CLIENTE"),
                             QStringLiteral("ARTICULO"), QStringLiteral("CLIEARTI"), QStringLiteral("ALBARAN"),
                             QStringLiteral("LALBARAN"), QStringLiteral("LPACKING"), QStringLiteral("ENVASE"),
                             QStringLiteral("PEDIDO"), QStringLiteral("LOGEDI"), QStringLiteral("DELINS"),
                             QStringLiteral("LDELINS"), QStringLiteral("TRANSPRT")}),
          motor_(Carpeta + QStringLiteral("/motor")), directo_(Carpeta + QStringLiteral("/directo"))
    {
        // Both sides use the same file names, so each needs its own folder.
        for (const QString &carpeta : {motor_, directo_})
            QDir().mkpath(carpeta);
        sqlite3 *base = pedidos_.Base();
        // The template is built in SQL: char(13, 10) supplies the line ends and each doubled quote
        // becomes the single quote that closes a segment. Directo repeats this layout by hand, so
        // a change to a segment here must be made there too, or Iguales fails.
        Sql(base, "INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago) VALUES (1, 'Cliente', 1, 1);"
                  "INSERT INTO ENVASE (Codigo, Descripcion, TipoEnvase) VALUES ('CAJA', 'Caja', 'BOX'), "
                  "('PALE', 'Pale', 'PAL');"
                  "INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, SuPedido, Fecha) VALUES (1, 1, 'PO-1', "
                  "'2025-03-01 00:00:00.000');"
                  "INSERT INTO CFGEDI (Codigo, TipoMensaje, FormatoMensaje, Instrucciones) VALUES ('DES', 'DESADV', "
                  "'EDIFACT', '[CABECERA]' || char(13, 10) || 'UNH+{NumeroAlbaran}+DESADV:D:96A:UN''' || "
                  "char(13, 10) || 'BGM+351+{NumeroAlbaran}+9''' || char(13, 10) || "
                  "'DTM+137:{FechaAlbaran;yyyymmdd}:102''' || char(13, 10) || '[LINEAS_CABECERA]' || char(13, 10) || "
                  "'LIN+{NumeroPosicion}++{CodigoArticulo}:IN''' || char(13, 10) || "
                  "'QTY+12:{CantidadTotalArticulo;0}''' || char(13, 10) || '[LINEAS_LINEAS]' || char(13, 10) || "
                  "'GIN+ML+{NumeroEtiqueta}''' || char(13, 10) || '[LINEAS_CONTENEDOR]' || char(13, 10) || "
                  "'PAC+{NumeroContenedoresPosicion}++{CodigoContenedor}''' || char(13, 10) || '[PIE]' || "
                  "char(13, 10) || 'UNT+{NumeroSegmentos}+{NumeroAlbaran}''')");
        sqlite3_stmt *articulo =
            Preparar(base, "INSERT INTO ARTICULO (Codigo, Descripcion, UnidadMedida) VALUES (?, ?, 'PCE')");
        for (int l = 1; l <= kLineas; ++l) {
            Enlazar(articulo, 1, Articulo(l));
            Enlazar(articulo, 2, Articulo(l));
            Paso(base, articulo);
        }
        sqlite3_finalize(articulo);
        // One transaction for all the rows: at full scale that is 1,000 notes with 5 lines and 5
        // packages each, 11,000 inserts that SQLite would otherwise commit one by one.
        Sql(base, "BEGIN");
        sqlite3_stmt *albaran = Preparar(base, "INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, SuPedido) "
                                               "VALUES (?, '2025-03-05 00:00:00.000', 1, 'PO-1')");
        sqlite3_stmt *linea = Preparar(base, "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, "
                                             "Descripcion, Cantidad, NumeroBultos, NumeroRegistro, LineaRegistro) "
                                             "VALUES (?, ?, ?, ?, 10, 1, 1, ?)");
        // Package l belongs to line l and carries its whole quantity of 10, so the join in Directo
        // gives exactly one row per line. The container number and its packaging are constants,
        // which gives each note a single container.
        sqlite3_stmt *paquete = Preparar(base, "INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, "
                                               "NumeroEnvaseContenedor, NumeroEnvase, Cantidad, CodigoEnvase, "
                                               "CodigoEnvaseContenedor, NumeroEtiquetaEnvase, "
                                               "NumeroEtiquetaContenedor) VALUES (?, ?, ?, 1, ?, 10, 'CAJA', "
                                               "'PALE', ?, 'C1')");
        for (int n = 1; n <= Albaranes(); ++n) {
            sqlite3_bind_int(albaran, 1, n);
            Paso(base, albaran);
            for (int l = 1; l <= kLineas; ++l) {
                sqlite3_bind_int(linea, 1, n);
                sqlite3_bind_int(linea, 2, l);
                Enlazar(linea, 3, Articulo(l));
                Enlazar(linea, 4, Articulo(l));
                sqlite3_bind_int(linea, 5, l);
                Paso(base, linea);
                sqlite3_bind_int(paquete, 1, n);
                sqlite3_bind_int(paquete, 2, l);
                sqlite3_bind_int(paquete, 3, l);
                sqlite3_bind_int(paquete, 4, l);
                Enlazar(paquete, 5, Etiqueta(n, l));
                Paso(base, paquete);
            }
        }
        // Finalised before the commit, so none of them is still open on the connection when the
        // transaction ends.
        for (sqlite3_stmt *s : {albaran, linea, paquete})
            sqlite3_finalize(s);
        Sql(base, "COMMIT");
        // The generator and both work tables are made once, before anything is measured, and are
        // handed dueno_ as owner; this class never deletes them itself.
        odette_ = new TMDOdette(&dueno_);
        temporal_ = new TQVNTable(&dueno_);
        contenedores_ = new TQVNTable(&dueno_);
        // Motor only empties these tables, so they must exist from here on. Without them there is
        // nothing to measure, and the program stops.
        if (!CreacionTablaOK(*temporal_, TMDOdette::EstructuraTemporalAlbaranEDI(), SesionAplicacion.CodigoUsuario) ||
            !CreacionTablaOK(*contenedores_, TMDOdette::EstructuraTemporalContenedoresEDI(),
                             SesionAplicacion.CodigoUsuario))
            std::abort();
    }

    // Serves as both code and description. Directo sorts by it as text, which matches line order
    // only up to nine lines: A-10 would sort between A-1 and A-2.
    static QString Articulo(int Linea) { return QStringLiteral("A-%1").arg(Linea); }
    static QString Etiqueta(int Albaran, int Linea) { return QStringLiteral("E%1-%2").arg(Albaran).arg(Linea); }

    // Directo uses the note number as the log Id, so rows left from an earlier pass would repeat
    // the same Ids.
    void Vaciar() { Sql(pedidos_.Base(), "DELETE FROM LOGEDI"); }
    // Each note through the generator, its work tables emptied first.
    bool Motor()
    {
        for (int n = 1; n <= Albaranes(); ++n) {
            // Rows left from the previous note would mix with this one's. The emptying happens
            // inside Motor, so it is part of the engine side's work.
            temporal_->EmptyTable();
            contenedores_->EmptyTable();
            // The date and time are fixed and equal to the ones Directo writes in its log rows and
            // to the stamp in the file names, so the result does not depend on when the benchmark
            // runs.
            const QString error = odette_->GenerarAlbaranEDI(
                n, Fichero(motor_, n), QStringLiteral("DES"), QStringLiteral("DESADV"), QStringLiteral("1234-ABC"),
                QStringLiteral("09:41:07"), QStringLiteral("05/03/2025"), true, true, temporal_, contenedores_);
            // The generator reports failure as a text, and an empty one means success. The first
            // failure ends the pass, leaving the remaining notes unwritten.
            if (!error.isEmpty())
                return false;
        }
        return true;
    }
    // The same message from the rows read plainly, written and logged.
    void Directo()
    {
        sqlite3 *base = pedidos_.Base();
        // strftime turns the stored 2025-03-05 into 20250305, the form the template asks for with
        // yyyymmdd.
        sqlite3_stmt *albaran =
            Preparar(base, "SELECT NumeroAlbaran, strftime('%Y%m%d', Fecha) FROM ALBARAN WHERE NumeroAlbaran = ?");
        // Sorted by article and then by package line, because the LIN positions are numbered in
        // the order the rows arrive.
        sqlite3_stmt *paquetes =
            Preparar(base, "SELECT L.CodigoArticulo, P.Cantidad, P.NumeroEtiquetaEnvase, P.CodigoEnvaseContenedor "
                           "FROM LPACKING P JOIN LALBARAN L ON L.NumeroAlbaran = P.NumeroAlbaran "
                           "AND L.Linea = P.LineaAlbaran WHERE P.NumeroAlbaran = ? ORDER BY L.CodigoArticulo, P.Linea");
        sqlite3_stmt *log = Preparar(base, "INSERT INTO LOGEDI (Id, TipoDocumento, NumeroDocumento, Situacion, Fecha, "
                                           "Hora) VALUES (?, 'Albaran', ?, 'Generado', '2025-03-05 00:00:00.000', "
                                           "'2025-03-05 09:41:07.000')");
        for (int n = 1; n <= Albaranes(); ++n) {
            sqlite3_bind_int(albaran, 1, n);
            if (sqlite3_step(albaran) != SQLITE_ROW)
                std::abort();
            const QByteArray numero = QByteArray::number(n);
            QByteArray texto = "UNH+" + numero + "+DESADV:D:96A:UN'\r\nBGM+351+" + numero +
                               "+9'\r\nDTM+137:" + reinterpret_cast<const char *>(sqlite3_column_text(albaran, 1)) +
                               ":102'\r\n";
            // Only now, because SQLite's column text is valid just until the statement is stepped
            // or reset; the date has already been copied into texto.
            sqlite3_reset(albaran);
            // Starts at 3 for UNH, BGM and DTM. Each package adds LIN, QTY and GIN, and the
            // container adds PAC, so five lines write 3 + 15 + 1 = 19 in the UNT segment.
            int segmentos = 3, posicion = 1;
            QByteArray contenedor;
            sqlite3_bind_int(paquetes, 1, n);
            while (sqlite3_step(paquetes) == SQLITE_ROW) {
                segmentos += 3;
                texto += "LIN+" + QByteArray::number(posicion++) + "++" +
                         reinterpret_cast<const char *>(sqlite3_column_text(paquetes, 0)) +
                         ":IN'\r\nQTY+12:" + QByteArray::number(sqlite3_column_int(paquetes, 1)) + "'\r\nGIN+ML+" +
                         reinterpret_cast<const char *>(sqlite3_column_text(paquetes, 2)) + "'\r\n";
                // Each row overwrites the last, which is enough because all packages of a note
                // share one container; the PAC segment below has its count of 1 fixed for the same
                // reason.
                contenedor = reinterpret_cast<const char *>(sqlite3_column_text(paquetes, 3));
            }
            sqlite3_reset(paquetes);
            ++segmentos;
            texto += "PAC+1++" + contenedor + "'\r\nUNT+" + QByteArray::number(segmentos) + "+" + numero + "'\r\n";
            // Opening for writing truncates, so a repeated pass replaces its own files. The file
            // closes at the end of each turn of the loop, which keeps that cost within this side's
            // work.
            QFile archivo(Fichero(directo_, n));
            if (!archivo.open(QIODevice::WriteOnly) || archivo.write(texto) != texto.size())
                std::abort();
            sqlite3_bind_int(log, 1, n);
            sqlite3_bind_int(log, 2, n);
            Paso(base, log);
        }
        for (sqlite3_stmt *s : {albaran, paquetes, log})
            sqlite3_finalize(s);
    }
    // The two sides wrote the same files.
    bool Iguales() const
    {
        // An empty folder means that side has written nothing yet, so there is nothing to compare
        // and the answer is true. Otherwise each engine file is compared byte for byte with its
        // namesake, and a namesake that cannot be opened counts as a difference.
        const QStringList motor = QDir(motor_).entryList(QDir::Files, QDir::Name);
        if (motor.isEmpty() || QDir(directo_).entryList(QDir::Files).isEmpty())
            return true;
        for (const QString &nombre : motor) {
            QFile a(motor_ + u'/' + nombre), b(directo_ + u'/' + nombre);
            if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
                return false;
        }
        return true;
    }

private:
    // The stamp is the fixed date and time passed to the generator. Both sides build their names
    // here, which lets Iguales pair the files by name.
    static QString Fichero(const QString &Carpeta, int Albaran)
    {
        return Carpeta + QStringLiteral("/DESADV_%1_202503050941.EDI").arg(Albaran);
    }

    // Declared first, so it is destroyed last: the database environment outlives dueno_ and
    // whatever that owns.
    bench::EntornoPedidos pedidos_;
    TComponent dueno_;
    TMDOdette *odette_ = nullptr;
    TQVNTable *temporal_ = nullptr, *contenedores_ = nullptr;
    QString motor_, directo_;
};

void BM_AvisosDeExpedicion(benchmark::State &state)
{
    // Declared before entorno, so the folder is removed only after the environment working in it
    // has been destroyed.
    QTemporaryDir carpeta;
    EntornoDespacho entorno(carpeta.path());
    // They record which sides have finished. The final check compares files only when both have,
    // so a pass with one side missing or failed is not reported as a difference in content.
    bool motorHecho = false, directoHecho = false;
    // The engine callback returns whether it succeeded, while the direct one returns nothing,
    // because Directo aborts the program on failure.
    bench::CompararLados(
        state, "motor/directo", 1, [&] { entorno.Vaciar(); },
        [&] {
            motorHecho = entorno.Motor();
            return motorHecho;
        },
        [&] {
            entorno.Directo();
            directoHecho = true;
        },
        [&] { return !motorHecho || !directoHecho || entorno.Iguales(); });
    state.SetLabel(QStringLiteral("albaranes %1 de %2 lineas").arg(Albaranes()).arg(kLineas).toStdString());
}
// A single iteration is enough, as each side already works through all the notes in one call.
BENCHMARK(BM_AvisosDeExpedicion)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
