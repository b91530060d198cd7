// "Introducción de Movimientos" on its main window over a ledger of 1,000,000
// rows (1,000 articles of 1,000 movements, ten a day), the sides taking turns
// in one run:
//  - "atrasado/directo": an entry of article A00500 typed with a date in the
//    middle of its ledger and saved through the form, against the same
//    ledger call and hand-entry mark made directly (the form must not read
//    the ledger again: target at most 1.5);
//  - "seguimiento/vista_qt": "Seguimiento de Artículos" applied to a year of
//    100,000 movements of one article (every tenth a sale with its
//    delivery-note line) and shown at its last row, against a bare Qt table
//    view of the same rows read through SQLite's C API with the same joins
//    (target at most 3).
// QVN_BENCH_ESCALA divides the sizes, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <bench/support/VentanaBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <warehouse/Almamovi.h>
#include <warehouse/Almasart.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace qvn;

namespace {

using bench::Escala;
using bench::Preparar;
using bench::Sql;

// Passed to CompararLados by both benchmarks, so the two ratios rest on the same number of rounds.
constexpr int kRondas = 5;
// QVN_BENCH_ESCALA does not divide this: a quick run shortens each ledger but keeps all the
// articles, so A00500 still exists.
constexpr int kArticulos = 1000;

// Articles A00001.. of FilasArticulo movements each from 1 January 2024, ten
// a day a minute apart: three entries of 3 at 4 to 8, then a sale of 2, with
// their running balances; the movement form open on its main window.
class Entorno
{
public:
    // The steps depend on each other: tables before rows, rows before the data module and the
    // form, so that the form opens on a full ledger.
    Entorno(const QString &Carpeta, int FilasArticulo) : entorno_(Carpeta, QStringLiteral("NO"))
    {
        ParametrosAplicacion.PathBaseDatos = Carpeta;
        // The inserts below name these tables outright, so there is no point in going on when the
        // call returns false.
        if (!ExistenciaTablasOK({QStringLiteral("PARAALMA"), QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"),
                                 QStringLiteral("NALMACEN"), QStringLiteral("ALMACEN")}))
            std::abort();
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.DecimalesMonedaBase = 2;
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        const std::string articulos = std::to_string(kArticulos), filas = std::to_string(FilasArticulo);
        // One transaction around the inserts makes SQLite commit once instead of after each
        // statement.
        Sql(base_, "BEGIN");
        Sql(base_, "INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                   "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO')");
        Sql(base_, "WITH RECURSIVE a(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM a WHERE i < " + articulos +
                       ") INSERT INTO ARTICULO (Codigo, Descripcion) SELECT printf('A%05d', i), 'Artículo' FROM a");
        // i counts all rows from 0 and k is the row's place within its article; the product is
        // taken in 64 bits so that it cannot overflow an int. With 1,000 rows per article, i =
        // 499,000 gives A00500 and k = 0. StockArticulo is computed from k alone: each group of
        // four nets 3 * 3 - 2 = 7, so k = 3 gives 12 - 5 = 7 and k = 4 gives 7 + 3 = 10. A change
        // to the quantities must be carried into that formula.
        Sql(base_, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(qint64(kArticulos) * FilasArticulo - 1) + "), m(i, k) AS (SELECT i, i % " +
                       filas +
                       " FROM n) INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, "
                       "CodigoCuenta, CodigoAlmacen, Cantidad, Precio, Importe, NumeroDocumento, LineaDocumento, "
                       "NumeroLote, Version, Ubicacion, StockArticulo, StockAlmacen, StockLote, StockVersion, "
                       "StockUbicacion, PrecioMedio, Auto) SELECT i + 1, printf('A%05d', i / " +
                       filas +
                       " + 1), strftime('%Y-%m-%d 00:00:00.000', '2024-01-01', '+' || (k / 10) || ' days'), "
                       "'1899-12-30 ' || time((k % 10) * 60, 'unixepoch') || '.000', CASE WHEN k % 4 = 3 THEN 'SV' "
                       "ELSE 'EC' END, 0, '', CASE WHEN k % 4 = 3 THEN 2 ELSE 3 END, CASE WHEN k % 4 = 3 THEN 6 ELSE "
                       "4 + k % 5 END, CASE WHEN k % 4 = 3 THEN 12 ELSE 3 * (4 + k % 5) END, 0, 0, '', '', '', "
                       "(k / 4) * 7 + (k % 4 + 1) * 3 - CASE WHEN k % 4 = 3 THEN 5 ELSE 0 END, 0, 0, 0, 0, 6, 'SI' "
                       "FROM m");
        Sql(base_, "COMMIT");
        // Gathers the statistics SQLite's planner uses to choose indexes; it comes after the
        // inserts so that they describe the full tables.
        Sql(base_, "ANALYZE");
        almacen_ = std::make_unique<TMDAlmacen>();

        // The main window looks for its form by the name "fALMAMOVI", so the warehouse forms are
        // registered before it is built.
        RegistrarFormsAlmacen();
        ventana_ = std::make_unique<bench::VentanaPrincipal<TfALMAMOVI>>(QStringLiteral("fALMAMOVI"));
    }
    ~Entorno()
    {
        // The form goes first, while the data module it was opened over still exists. The plain
        // handle is closed by hand because base_ is a raw pointer; anfitrion_, given to AbrirPlano
        // with it, is a member and so outlives this body.
        ventana_.reset();
        sqlite3_close_v2(base_);
        almacen_.reset();
    }

    TfALMAMOVI &Form() { return ventana_->Form(); }
    // Reads through the plain connection rather than the form, so a check sees what reached the
    // database and not what the form holds.
    QString Texto(const char *Consulta) { return bench::Texto(base_, Consulta); }

private:
    // Declared first so that it is built before the other members and destroyed after them.
    bench::EntornoModulo entorno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    std::unique_ptr<bench::VentanaPrincipal<TfALMAMOVI>> ventana_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
};

// An entry of 3 at 5 of A00500 in the middle of its ledger, at 12:00.
TDatosMovimiento Atrasado(int FilasArticulo)
{
    TDatosMovimiento d;
    d.CodigoArticulo = QStringLiteral("A00500");
    // At ten movements a day the ledger spans FilasArticulo / 10 days, so / 20 is its middle:
    // 1,000 rows give day 50, 20 February 2024.
    d.Fecha = QDateTime(QDate(2024, 1, 1).addDays(FilasArticulo / 20), QTime(0, 0));
    // The time sits on 30 December 1899, as in the seeded rows. Noon is later than that day's
    // movements (00:00 to 00:09), so with 1,000 rows the entry falls after 510 of them and before
    // the other 490.
    d.Hora = QDateTime(QDate(1899, 12, 30), QTime(12, 0));
    d.TipoMovimiento = QStringLiteral("EC");
    d.Cantidad = Decimal(3);
    d.Precio = Decimal(5);
    // Quantity times price, 3 * 5, given explicitly because the direct side passes this structure
    // as it is.
    d.Importe = Decimal(15);
    return d;
}

// Both sides add to the same article in the same database, so the ledger each one meets includes
// the entries already saved by the other.
void Atrasado(benchmark::State &state)
{
    QTemporaryDir carpeta;
    const int filas = 1000 / Escala();
    Entorno entorno(carpeta.path(), filas);
    TfALMAMOVI &form = entorno.Form();
    const TDatosMovimiento datos = Atrasado(filas);
    int escritos = 0;
    // The callbacks are, in order, one that drains pending Qt events, the form side, the direct
    // side and the check on what was written.
    bench::CompararLados(
        state, "atrasado/directo", kRondas, [] { QCoreApplication::processEvents(); },
        [&] {
            // Starts the new record through the button's own handler; the fields below are then
            // filled one by one, as typing would do.
            form.AgregarClick(nullptr);
            TQVNTable &tabla = *form.Table1;
            tabla.FieldByName(QStringLiteral("TipoMovimiento"))->SetAsString(datos.TipoMovimiento);
            tabla.FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(datos.CodigoArticulo);
            tabla.FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(datos.Fecha);
            tabla.FieldByName(QStringLiteral("Hora"))->SetAsDateTime(datos.Hora);
            tabla.FieldByName(QStringLiteral("Cantidad"))->SetAsBCD(datos.Cantidad);
            tabla.FieldByName(QStringLiteral("Precio"))->SetAsBCD(datos.Precio);
            tabla.FieldByName(QStringLiteral("Importe"))->SetAsBCD(datos.Importe);
            const bool grabado = form.GrabarMovimiento();
            // Kept inside the form side so that work the save leaves in the event queue counts as
            // part of its cost.
            QCoreApplication::processEvents();
            ++escritos;
            return grabado;
        },
        [&] {
            // This side returns nothing, so a failed call, or one that leaves the number at 0,
            // stops the program instead of giving a time for work not done.
            int numero = 0;
            if (!TfALMAMOVI::RegistrarMovimiento(0, datos, numero) || !numero)
                std::abort();
            ++escritos;
        },
        [&] {
            // The seeded rows carry Auto = 'SI', so the 'NO' rows of A00500 are just those saved
            // here. After one entry from each side, escritos is 2 and the query must give "2"; a
            // lost entry or a missing hand-entry mark fails the check.
            return entorno.Texto("SELECT COUNT(*) FROM MOVIMTO WHERE Auto = 'NO' AND CodigoArticulo = 'A00500'") ==
                   QString::number(escritos);
        });
}

// ---- Tracking ----

// Article S with Filas movements in 2024, 300 a day a minute apart: entries
// of 3 from supplier 0, every tenth a sale of 2 to customer 1 with its
// delivery-note line (its own note, at 9.50 a unit); the tracking form open
// on the article and the year.
class EntornoSeguimiento
{
public:
    EntornoSeguimiento(const QString &Carpeta, int Filas) : entorno_(Carpeta, QStringLiteral("SI"))
    {
        ParametrosAplicacion.PathBaseDatos = Carpeta;
        if (!ExistenciaTablasOK({QStringLiteral("PARAALMA"), QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"),
                                 QStringLiteral("CLIENTE"), QStringLiteral("PROVEEDR"), QStringLiteral("ALBARAN"),
                                 QStringLiteral("LALBARAN"), QStringLiteral("NALMACEN")}))
            std::abort();
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.DecimalesMonedaBase = 2;
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        // k runs from 0 to Filas - 1, so that k % 10 = 9 picks the last row of each ten as the
        // sale.
        const std::string n = "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < " +
                              std::to_string(Filas - 1) + ") ";
        Sql(base_, "BEGIN");
        Sql(base_, "INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                   "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO');"
                   "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('S', 'Seguido');"
                   "INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')");
        // Each ten rows add 9 * 3 - 2 = 25 to the balance: k = 9 gives 30 - 5 = 25, k = 10 gives
        // 28, and the last of 100,000 rows gives 250,000. That row falls on day 333, 29 November,
        // so the whole ledger stays within the year the form asks for. A sale's document number is
        // k / 10 + 1, which gives each one its own note.
        Sql(base_, n + "INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, "
                       "CodigoAlmacen, Cantidad, Precio, Importe, NumeroDocumento, LineaDocumento, NumeroLote, "
                       "Version, Ubicacion, StockArticulo, StockAlmacen, StockLote, StockVersion, StockUbicacion, "
                       "PrecioMedio, Auto) SELECT k + 1, 'S', strftime('%Y-%m-%d 00:00:00.000', '2024-01-01', '+' || "
                       "(k / 300) || ' days'), '1899-12-30 ' || time((k % 300) * 60, 'unixepoch') || '.000', CASE "
                       "WHEN k % 10 = 9 THEN 'SV' ELSE 'EC' END, CASE WHEN k % 10 = 9 THEN 1 ELSE 0 END, '', CASE "
                       "WHEN k % 10 = 9 THEN 2 ELSE 3 END, 6, CASE WHEN k % 10 = 9 THEN 12 ELSE 18 END, CASE WHEN k % "
                       "10 = 9 THEN k / 10 + 1 ELSE 0 END, CASE WHEN k % 10 = 9 THEN 1 ELSE 0 END, '', '', '', (k / "
                       "10) * 25 + (k % 10 + 1) * 3 - CASE WHEN k % 10 = 9 THEN 5 ELSE 0 END, 0, 0, 0, 0, 6, 'SI' "
                       "FROM n");
        // The notes are taken from the sales just inserted, so this must follow the movements; at
        // full size it makes 10,000.
        Sql(base_, "INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Nombre, CodigoMoneda, Cambio) SELECT "
                   "NumeroDocumento, Fecha, 1, 'Uno', 1, 1 FROM MOVIMTO WHERE TipoMovimiento = 'SV'");
        Sql(base_, "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, "
                   "Importe, PorcentajeIVA) SELECT NumeroDocumento, 1, 'S', 'Seguido', 2, 9.5, 19, 21 FROM MOVIMTO "
                   "WHERE TipoMovimiento = 'SV'");
        Sql(base_, "COMMIT");
        Sql(base_, "ANALYZE");
        almacen_ = std::make_unique<TMDAlmacen>();
        // The services object exists before the services are installed, and both steps and the
        // module registration come before the form is created.
        servicios_ = std::make_unique<TServiciosFormulariosPrograma>();
        InstalarServiciosFormularios();
        RegistrarModulosAlmacen();
        form_.reset(TForm::Create<TfALMASART>(nullptr));
        // The same size as the Qt view in VistaQt, so that both sides paint a like area.
        form_->resize(1024, 720);
        form_->show();
        // The filter is typed once here; each call to Seguimiento() applies it again.
        form_->EditCodigoArticulo->SetText(QStringLiteral("S"));
        form_->EditDesdeFecha->SetText(QStringLiteral("1/1/2024"));
        form_->EditHastaFecha->SetText(QStringLiteral("31/12/2024"));
        QApplication::processEvents();
    }
    ~EntornoSeguimiento()
    {
        // The form is destroyed before the connection and the data module; servicios_ lasts until
        // the members are destroyed, after this body.
        form_.reset();
        sqlite3_close_v2(base_);
        almacen_.reset();
    }

    // Applied and shown at its last row: the rows and the last balance.
    QString Seguimiento()
    {
        // Each call applies the filter afresh, and repaint() paints at once instead of queuing it,
        // so the drawing is done before the call returns.
        form_->pbAplicarClick(nullptr);
        form_->Movimiento->Last();
        QApplication::processEvents();
        form_->repaint();
        // An empty result has no row count, so the caller's comparison with the expected count
        // fails.
        if (!form_->Movimiento->Active())
            return {};
        // Row count, a space, then the balance; VistaQt() answers in the same form so that the two
        // can be compared.
        return QString::number(form_->Movimiento->RecordCount()) + u' ' +
               form_->Movimiento->FieldByName(QStringLiteral("StockArticulo"))->AsString();
    }

    // The same rows and joins stepped into a plain model under a Qt table view, shown at its last row.
    QString VistaQt()
    {
        // The left joins keep the entries, which have no note. ImporteVenta is 0 for them, the
        // note line's amount for a sale, and the movement's own amount if the note is missing. The
        // dates are text in year-month-day order, so comparing them as text follows the calendar,
        // and the open upper bound takes in all of 31 December.
        sqlite3_stmt *s = Preparar(
            base_, "SELECT M.Numero, M.Fecha, M.Hora, M.TipoMovimiento, M.CodigoCuenta, M.CodigoAlmacen, M.Cantidad, "
                   "M.Precio, M.Importe, M.NumeroDocumento, M.LineaDocumento, M.NumeroLote, M.StockArticulo, "
                   "M.PrecioMedio, CASE WHEN M.TipoMovimiento IN ('SV','EDV','EOF','EDF','SOF') THEN (SELECT Nombre "
                   "FROM CLIENTE WHERE CLIENTE.Codigo = M.CodigoCuenta) WHEN M.TipoMovimiento IN "
                   "('EC','SDC','EEX','SEX') THEN (SELECT Nombre FROM PROVEEDR WHERE PROVEEDR.Codigo = "
                   "M.CodigoCuenta) ELSE '' END AS NombreCuenta, CASE WHEN M.TipoMovimiento NOT IN ('SV','EDV') "
                   "THEN 0 WHEN LA.NumeroAlbaran IS NULL OR A.NumeroAlbaran IS NULL THEN M.Importe ELSE LA.Importe "
                   "END AS ImporteVenta FROM MOVIMTO M LEFT JOIN LALBARAN LA ON M.TipoMovimiento IN ('SV','EDV') "
                   "AND LA.NumeroAlbaran = M.NumeroDocumento AND LA.Linea = M.LineaDocumento LEFT JOIN ALBARAN A ON "
                   "A.NumeroAlbaran = LA.NumeroAlbaran WHERE M.CodigoArticulo = 'S' AND M.Fecha >= '2024-01-01 "
                   "00:00:00.000' AND M.Fecha < '2025-01-01 00:00:00.000' ORDER BY M.Fecha, M.Hora, M.Numero");
        // Declared before the view, which does not own its model, so that the view is destroyed
        // first.
        TModelo modelo;
        const int columnas = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<QVariant> fila(static_cast<size_t>(columnas));
            // SQLite's text pointer holds only until the next step, so each value is copied into a
            // QString here; a NULL becomes a null string.
            for (int c = 0; c < columnas; ++c)
                fila[size_t(c)] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)));
            modelo.Filas.push_back(std::move(fila));
        }
        sqlite3_finalize(s);
        QTableView vista;
        vista.resize(1024, 720);
        // The model is attached once it is full, so it never has to signal inserted rows.
        vista.setModel(&modelo);
        vista.show();
        vista.scrollToBottom();
        QApplication::processEvents();
        vista.repaint();
        // Column 12, counted from 0, is StockArticulo in the SELECT above; moving a column there
        // means changing this index. At least one row is needed.
        return QString::number(modelo.Filas.size()) + u' ' + modelo.Filas.back()[12].toString();
    }

private:
    class TModelo : public QAbstractTableModel
    {
    public:
        std::vector<std::vector<QVariant>> Filas;
        int rowCount(const QModelIndex &) const override { return int(Filas.size()); }
        // Taken from the first row, so all rows must have the same width; an empty model has no
        // columns.
        int columnCount(const QModelIndex &) const override { return Filas.empty() ? 0 : int(Filas[0].size()); }
        QVariant data(const QModelIndex &Indice, int Rol) const override
        {
            // For the other roles an invalid QVariant leaves the view to its default font, colours
            // and alignment.
            return Rol == Qt::DisplayRole ? Filas[size_t(Indice.row())][size_t(Indice.column())] : QVariant();
        }
    };

    bench::EntornoModulo entorno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    std::unique_ptr<TServiciosFormulariosPrograma> servicios_;
    std::unique_ptr<TfALMASART> form_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
};

void Seguimiento(benchmark::State &state)
{
    QTemporaryDir carpeta;
    const int filas = 100000 / Escala();
    EntornoSeguimiento entorno(carpeta.path(), filas);
    // The first tracking runs here, before the comparison, so one-time work of the first use stays
    // out of it. The second figure stays empty until the Qt side has run.
    QString figuras[2] = {entorno.Seguimiento(), {}};
    const QString esperadas = QString::number(filas);
    // The first callback does nothing because both sides process their own events.
    bench::CompararLados(
        state, "seguimiento/vista_qt", kRondas, [] {},
        [&] {
            figuras[0] = entorno.Seguimiento();
            // At full size the text before the space must be "100000"; a tracking that lost rows
            // is reported as failed.
            return figuras[0].section(u' ', 0, 0) == esperadas;
        },
        [&] { figuras[1] = entorno.VistaQt(); },
        [&] {
            // Passes while the Qt side has no figure yet. Balances are compared as decimals, so
            // "250000" and "250000.00" agree although their texts differ; the counts are compared
            // as text.
            return figuras[1].isEmpty() ||
                   (Decimal::Parse(figuras[0].section(u' ', 1)) == Decimal::Parse(figuras[1].section(u' ', 1)) &&
                    figuras[0].section(u' ', 0, 0) == figuras[1].section(u' ', 0, 0));
        });
}

} // namespace

// One library iteration is enough because the repetition comes from the kRondas rounds of
// CompararLados.
BENCHMARK(Atrasado)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Seguimiento)->Iterations(1)->Unit(benchmark::kSecond);
