// The sales-document module against one plain pass through SQLite's C API on
// the same company file (the engine's pragmas, collations and functions on
// both sides), the sides taking turns in one run:
//  - "riesgo/directo": a customer's risk in course (RiesgoEnCurso) over 200
//    pending orders of 5 lines, 1,000 uninvoiced delivery notes of 5 lines
//    (each note's first line shipping one unit of an order line) and 1,000
//    receivables, against the same figure computed in C++ over the rows read
//    in three statements: each document's total by the same tax-base
//    calculation, shared among its lines (target at most 3);
//  - "albaranes/directo": 1,000 delivery notes of 5 lines written by
//    GenerarAlbaran ten seconds apart, each line with its stock movement, in one caller
//    transaction, against plain INSERTs of the same note, line and movement
//    rows (the running stock summed in C) in one transaction (target at most 3).
// QVN_BENCH_ESCALA divides the sizes, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <documentos/BasesImponibles.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/sql/Functions.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

#include <QHash>
#include <QTemporaryDir>
#include <QTime>
#include <benchmark/benchmark.h>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace qvn;

namespace {

using bench::Enlazar;
using bench::Escala;
using bench::Exacto;
using bench::Paso;
using bench::Preparar;
using bench::Sql;

// Just the delivery-note side uses kLineas. The risk documents have their 5 lines fixed in the SQL
// text (i < 5, and % 5 + 1 for the order line), so a change here leaves them as they are.
constexpr int kRondas = 3;
constexpr int kLineas = 5;

// A company with the sales, order, warehouse and receivable tables, the
// modules over it and a raw handle on its file.
class Lado
{
public:
    // The steps depend on their order: the data path is set before the tables are asked for, the
    // tables exist before the raw handle inserts into them, and the parameter rows are in the file
    // before the two modules are built.
    explicit Lado(const QString &Carpeta) : entorno_(Carpeta)
    {
        ParametrosAplicacion.PathBaseDatos = Carpeta;
        if (!ExistenciaTablasOK({QStringLiteral("PARAFACT"), QStringLiteral("PARAALMA"), QStringLiteral("PARAGENE"),
                                 QStringLiteral("PARAPEDI"), QStringLiteral("MONEDA"), QStringLiteral("CLIENTE"),
                                 QStringLiteral("ARTICULO"), QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"),
                                 QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("MOVIMTO"),
                                 QStringLiteral("COBRO"), QStringLiteral("SERIE")}))
            std::abort();
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.DecimalesMonedaBase = 2;
        // The plain handle is opened with anfitrion_, a member, so the function host lives until
        // after the destructor body has closed the handle.
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        // synchronous and cache_size hold for this connection alone and have to be set on this
        // handle; a negative cache_size is in KiB, here 32,000. WAL mode, in contrast, is stored
        // in the file.
        Sql(base_, "PRAGMA synchronous=FULL; PRAGMA cache_size=-32000; PRAGMA journal_mode=WAL");
        // These values are repeated by hand in RiesgoDocumentos (cascading discounts 'SI',
        // carriage in discounts 'NO', VAT on financing 'NO', no ecological tax, 2 decimals).
        // Change them in both places or the two risks stop agreeing. The account '430001' is
        // likewise the one the generated receivables carry.
        Sql(base_, "INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                   "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO');"
                   "INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, DtosCascadaVenta, IncluirPortesEnDtosVenta, "
                   "IVARgoFinanciacionVenta, TipoCambioInvertido) VALUES (1, 1, 'SI', 'NO', 'NO', 'NO');"
                   "INSERT INTO PARAPEDI (IdRegistro, Series) VALUES (1, 'NO');"
                   "INSERT INTO PARAFACT (IdRegistro, Series, ControlRiesgosCliente, TieneImpuestoEcologico) VALUES "
                   "(1, 'NO', 'SI', 'NO');"
                   "INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2);"
                   "INSERT INTO CLIENTE (Codigo, Nombre, CuentaContable, LimiteRiesgo) VALUES (1, 'Uno', '430001', "
                   "0);"
                   "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A-001', 'Tornillo')");
        almacen_ = std::make_unique<TMDAlmacen>();
        facturacion_ = std::make_unique<TMDFacturacion>();
    }
    // Closes the plain handle first, then the modules in the reverse of their creation. entorno_
    // is the first member declared, so it is destroyed last, after everything that was built on
    // it.
    ~Lado()
    {
        sqlite3_close_v2(base_);
        facturacion_.reset();
        almacen_.reset();
    }
    TMDFacturacion &Facturacion() { return *facturacion_; }
    sqlite3 *Base() { return base_; }

    QString Texto(const char *Consulta) { return bench::Texto(base_, Consulta); }

private:
    bench::EntornoModulo entorno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    std::unique_ptr<TMDFacturacion> facturacion_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
};

// ---- The risk in course ----

// Order p (1..Pedidos) has lines of 10 units at 10 to 130 with 21 % or 10 %
// VAT; note n's lines are uninvoiced, its first shipping one unit of an order
// line; receivables of every situation, 'Fuera Riesgo' ones left out.
void DocumentosRiesgo(sqlite3 *Base, int Pedidos, int Albaranes, int Cobros)
{
    // One transaction for the whole load, so that thousands of rows cost one commit. Pedidos,
    // Albaranes and Cobros must be at least 1: a recursive query gives its first row even for a
    // count of 0, and Pedidos is also a divisor in the note lines.
    Sql(Base, "BEGIN");
    const std::string pedidos = "WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < " +
                                std::to_string(Pedidos) +
                                ") INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, "
                                "Estado) SELECT i, '2025-02-01', 1, 1, 1, 'Pendiente' FROM p";
    Sql(Base, pedidos.c_str());
    Sql(Base, "WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < 5) INSERT INTO LPEDIDO "
              "(NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Cantidad, Precio, Importe, PorcentajeIVA, "
              "PorcentajeRgo, Estado) SELECT P.NumeroRegistro, l.i, 1, 'A-001', 10, 1 + (P.NumeroRegistro + l.i) % "
              "13, 10 * (1 + (P.NumeroRegistro + l.i) % 13), CASE WHEN l.i % 2 = 0 THEN 10 ELSE 21 END, 0, "
              "'Pendiente' FROM PEDIDO P, l");
    const std::string albaranes = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                  std::to_string(Albaranes) +
                                  ") INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoMoneda, Cambio) "
                                  "SELECT i, '2025-03-01', 1, 1, 1 FROM n";
    Sql(Base, albaranes.c_str());
    const std::string lineas =
        "WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < 5) INSERT INTO LALBARAN "
        "(NumeroAlbaran, Linea, CodigoCliente, CodigoArticulo, Cantidad, Importe, PorcentajeIVA, PorcentajeRgo, "
        "NumeroRegistro, LineaRegistro) SELECT A.NumeroAlbaran, l.i, 1, 'A-001', 1, 5 + (A.NumeroAlbaran * l.i) % 37, "
        "CASE WHEN l.i = 3 THEN 10 ELSE 21 END, CASE WHEN l.i = 5 THEN 4 ELSE 0 END, CASE WHEN l.i = 1 THEN "
        "(A.NumeroAlbaran - 1) % " +
        std::to_string(Pedidos) + " + 1 ELSE NULL END, CASE WHEN l.i = 1 THEN (A.NumeroAlbaran - 1) / " +
        std::to_string(Pedidos) + " % 5 + 1 ELSE NULL END FROM ALBARAN A, l";
    Sql(Base, lineas.c_str());
    // Receivable 53 is 3 * 3 + 0.25 = 9.25 and 'Remesable' (53 % 4 = 1). One in four is 'Fuera
    // Riesgo', so a side that forgot that filter would give another figure.
    const std::string cobros =
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(Cobros) +
        ") INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Cambio, FechaFactura, FechaVencimiento, "
        "CodigoCuenta, Importe, Situacion) SELECT 2025, i, 1, 1, '2025-01-15', '2025-02-15', '430001', "
        "(i % 50) * 3 + 0.25, CASE i % 4 WHEN 0 THEN 'Fuera Riesgo' WHEN 1 THEN 'Remesable' ELSE 'Pendiente' END "
        "FROM c";
    Sql(Base, cobros.c_str());
    Sql(Base, "COMMIT");
}

// One document's lines on the plain side.
struct TDocumentoDirecto
{
    // 0 means that no document has been read yet; cerrar relies on it.
    int Numero = 0;
    TDocumentoBases Bases;
    QList<Decimal> Lineas; // each line's part before sharing
    // The sum of the full lines with their taxes, also for orders, where Lineas holds just the
    // part still to ship. Dividing by the full sum is what makes a half-shipped order count for
    // about half of its total.
    Decimal TotalLineas;
};

// The risk of the documents one statement gives in document order: each
// document's total by the tax-base calculation, shared among its lines.
Decimal RiesgoDocumentos(sqlite3 *Base, const char *Consulta, bool EsPedido)
{
    // Set by hand to match the parameter rows that Lado inserts, since this side does not read
    // them from the file.
    TParametrosBases parametros;
    parametros.DtosCascadaVenta = QStringLiteral("SI");
    parametros.IncluirPortesEnDtosVenta = QStringLiteral("NO");
    parametros.IVARgoFinanciacionVenta = QStringLiteral("NO");
    parametros.TieneImpuestoEcologico = QStringLiteral("NO");
    parametros.Decimales = 2;
    const Decimal cien(100);
    Decimal riesgo;
    TDocumentoDirecto doc;
    // Closes the document held in doc: each line takes total * line / totalLineas, rounded to 2
    // decimals before it is added. With a total of 100.02, lines adding up to 100.00 and a line of
    // 50.00, the share is 50.01. It does nothing before the first document, nor when the lines add
    // up to zero, which would be a division by zero.
    const auto cerrar = [&] {
        if (doc.Numero == 0)
            return;
        const Decimal total = CalcularBasesImponibles(doc.Bases, parametros).TotalFactura;
        const Decimal totalLineas = doc.TotalLineas.Rescaled(2);
        for (const Decimal &linea : doc.Lineas)
            if (!totalLineas.IsZero())
                riesgo += (total * linea).Divided(totalLineas, 10).Rescaled(2);
    };
    sqlite3_stmt *s = Preparar(Base, Consulta);
    // A document ends when the number changes, so the statement must give its rows grouped by
    // document; both callers order by number and line. Unordered rows would split a document and
    // share its total wrongly.
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int numero = sqlite3_column_int(s, 0);
        if (numero != doc.Numero) {
            // The finished document has to be added before doc is replaced, as cerrar works on doc
            // itself.
            cerrar();
            doc = TDocumentoDirecto();
            doc.Numero = numero;
        }
        // Columns are read by position: document, line, quantity, amount, VAT, surcharge. A
        // seventh, the quantity already shipped, comes with the order statement alone and is read
        // further down just for orders.
        const Decimal cantidad = Exacto(s, 2), importe = Exacto(s, 3), iva = Exacto(s, 4), recargo = Exacto(s, 5);
        // The factor that adds the taxes to an amount: 21 % VAT with a 4 % surcharge gives 1.25.
        const Decimal impuestos = Decimal(1) + (iva + recargo).Divided(cien, 10);
        // The tax bases take the full amount of the line, even when part of an order line is
        // already shipped; the shipped part is left out through Lineas instead.
        doc.Bases.Lineas.append({sqlite3_column_int(s, 1), importe, iva, recargo});
        doc.TotalLineas += importe * impuestos;
        // A note line counts whole and stays unrounded here; the rounding comes with its share in
        // cerrar.
        if (!EsPedido) {
            doc.Lineas.append(importe * impuestos);
            continue;
        }
        // The part of an order line still to ship.
        const Decimal pendiente = cantidad - Exacto(s, 6);
        // The amount in proportion to the units pending: 60 for 10 units with 1 shipped gives 60 *
        // 9 / 10 = 54, and 59.40 with 10 % VAT. A line fully shipped (pending 0) or overshipped
        // (10 ordered, 12 shipped, pending -2) differs in sign from its quantity and counts
        // nothing. Comparing signs also lets negative order lines through, and the zero test keeps
        // the division from failing.
        const Decimal valor = cantidad.IsZero() || pendiente.Sign() != cantidad.Sign()
                                  ? Decimal()
                                  : (importe * pendiente).Divided(cantidad, 2);
        doc.Lineas.append((valor * impuestos).Rescaled(2));
    }
    // The last document has no following row to close it. With no rows at all, doc.Numero is still
    // 0 and nothing is added.
    cerrar();
    sqlite3_finalize(s);
    return riesgo;
}

// Adds the three parts of the risk: orders still to ship, uninvoiced notes and open receivables. A
// unit shipped from an order is counted with its note, and so is taken off the order.
Decimal RiesgoDirecto(sqlite3 *Base)
{
    // Shipments are summed per order line before the join, so an order line stays one row however
    // many notes ship it; joined directly, its amount would be repeated. IFNULL gives 0 for a line
    // never shipped.
    Decimal riesgo = RiesgoDocumentos(
        Base,
        "SELECT L.NumeroRegistro, L.Linea, L.Cantidad, L.Importe, L.PorcentajeIVA, L.PorcentajeRgo, "
        "IFNULL(E.Enviada, 0) FROM LPEDIDO L JOIN PEDIDO P ON P.NumeroRegistro = L.NumeroRegistro LEFT JOIN "
        "(SELECT NumeroRegistro, LineaRegistro, SUM(Cantidad) AS Enviada FROM LALBARAN WHERE NumeroRegistro IS NOT "
        "NULL GROUP BY NumeroRegistro, LineaRegistro) E ON E.NumeroRegistro = L.NumeroRegistro AND E.LineaRegistro = "
        "L.Linea WHERE P.Estado = 'Pendiente' AND P.CodigoCliente = 1 AND L.Estado = 'Pendiente' ORDER BY "
        "L.NumeroRegistro, L.Linea",
        true);
    riesgo += RiesgoDocumentos(Base,
                               "SELECT L.NumeroAlbaran, L.Linea, L.Cantidad, L.Importe, L.PorcentajeIVA, "
                               "L.PorcentajeRgo FROM LALBARAN L JOIN ALBARAN A ON A.NumeroAlbaran = L.NumeroAlbaran "
                               "WHERE IFNULL(L.NumeroFactura, 0) = 0 AND IFNULL(A.CodigoAlmacenEntrada, '') = '' AND "
                               "A.CodigoCliente = 1 ORDER BY L.NumeroAlbaran, L.Linea",
                               false);
    // Receivables are tied to the customer by account and not by code, hence the test that leaves
    // out an empty account, which would match receivables without one. Those with a reference are
    // left out too.
    sqlite3_stmt *s = Preparar(Base, "SELECT co.Importe FROM COBRO co JOIN CLIENTE cli ON co.CodigoCuenta = "
                                     "cli.CuentaContable WHERE cli.Codigo = 1 AND cli.CuentaContable <> '' AND "
                                     "co.Situacion <> 'Fuera Riesgo' AND co.Situacion <> 'Impagado Inactivo' AND "
                                     "IFNULL(co.Referencia, '') = ''");
    while (sqlite3_step(s) == SQLITE_ROW)
        riesgo += Exacto(s, 0).Rescaled(2);
    sqlite3_finalize(s);
    return riesgo;
}

void Riesgo(benchmark::State &state)
{
    // Declared before lado, so the folder is removed after the handle and the modules on its files
    // are gone.
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    DocumentosRiesgo(lado.Base(), 200 / Escala(), 1000 / Escala(), 1000 / Escala());
    Decimal motor, directo;
    // The lambdas keep their last figures in motor and directo, and the check lambda accepts
    // everything, because the two figures are compared after the run.
    bench::CompararLados(
        state, "riesgo/directo", kRondas, [] {},
        [&] {
            QString lista;
            motor = lado.Facturacion().RiesgoEnCurso(1, lista);
            return !lista.isEmpty();
        },
        [&] { directo = RiesgoDirecto(lado.Base()); }, [] { return true; });
    state.counters["riesgo"] = motor.ToDouble();
    // The comparison is exact, with no tolerance, so a difference of one cent in rounding is
    // enough to fail the run.
    if (motor != directo) {
        const std::string error = ("different risks: " + motor.ToString() + " / " + directo.ToString()).toStdString();
        state.SkipWithError(error.c_str());
    }
}

// ---- Delivery notes written from texts ----

struct TLineaNota
{
    Decimal Cantidad, Precio, Importe;
};

TLineaNota LineaNota(int Nota, int Linea)
{
    const Decimal cantidad(1 + (Nota + Linea) % 7);
    const Decimal precio = Decimal(10) + Decimal::FromUnits(25 * Linea, 2);
    return {cantidad, precio, cantidad * precio};
}

// Note n is written at 8:00 plus n times 10 seconds, after the one before.
QTime HoraNota(int Nota)
{
    // QTime wraps at midnight, which note 5760 would reach; the 1,000 notes end at 10:46:40, so
    // the times keep rising with the note number.
    return QTime(8, 0).addSecs(10 * Nota);
}

// One Name=Value per line, split by CR LF. The time carries the date 1899-12-30, the same one the
// plain side stores: note 1 has 1899-12-30T08:00:10.
QString CabeceraNota(int Nota)
{
    return QStringLiteral("NumeroAlbaran=") + QString::number(Nota) +
           QStringLiteral("\r\nFecha=2025-03-15\r\nHora=1899-12-30T") + HoraNota(Nota).toString(Qt::ISODate) +
           QStringLiteral("\r\nCodigoCliente=1");
}

// One text line per note line, its fields split by bars. The three decimals go into a single arg
// call, which replaces their markers in one pass.
QString LineasNota(int Nota)
{
    QStringList lineas;
    for (int l = 1; l <= kLineas; ++l) {
        const TLineaNota linea = LineaNota(Nota, l);
        lineas << QStringLiteral("Linea=%1|CodigoArticulo=A-001|Cantidad=%2|Precio=%3|Importe=%4")
                      .arg(l)
                      .arg(linea.Cantidad.Normalized().ToString(), linea.Precio.Normalized().ToString(),
                           linea.Importe.Normalized().ToString());
    }
    return lineas.join(QStringLiteral("\r\n"));
}

// The plain side: the same notes, lines and sale movements, the stock summed as they go.
void AlbaranesDirecto(sqlite3 *Base, int Notas)
{
    // Takes the write lock at the start rather than at the first INSERT. The three statements are
    // prepared once and used again for every row.
    Sql(Base, "BEGIN IMMEDIATE");
    sqlite3_stmt *nota = Preparar(Base, "INSERT INTO ALBARAN (NumeroAlbaran, Fecha, Hora, CodigoCliente) VALUES (?, "
                                        "'2025-03-15 00:00:00.000', ?, 1)");
    sqlite3_stmt *linea =
        Preparar(Base, "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Precio, Importe, "
                       "CodigoCliente, NumeroMovimiento) VALUES (?, ?, 'A-001', ?, ?, ?, 1, ?)");
    sqlite3_stmt *movimiento = Preparar(
        Base, "INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, "
              "CodigoAlmacen, Cantidad, Precio, Importe, NumeroDocumento, LineaDocumento, NumeroLote, "
              "Version, Ubicacion, StockArticulo, StockAlmacen, StockLote, StockVersion, StockUbicacion, "
              "PrecioMedio, Auto) VALUES (?, 'A-001', '2025-03-15 00:00:00.000', ?, 'SV', 1, '', ?, 0, 0, ?, ?, '', "
              "'', '', ?, 0, 0, 0, 0, 0, 'SI')");
    // Starts at zero because the tables are emptied before a side writes, and so does the movement
    // number.
    Decimal stock;
    int numero = 0;
    for (int n = 1; n <= Notas; ++n) {
        const QByteArray hora =
            (QStringLiteral("1899-12-30 ") + HoraNota(n).toString(QStringLiteral("HH:mm:ss.zzz"))).toLatin1();
        sqlite3_bind_int(nota, 1, n);
        sqlite3_bind_text(nota, 2, hora.constData(), int(hora.size()), SQLITE_TRANSIENT);
        Paso(Base, nota);
        for (int l = 1; l <= kLineas; ++l) {
            const TLineaNota datos = LineaNota(n, l);
            // A sale lowers the stock while the movement keeps a positive quantity. Note 1 sells
            // 3, 4, 5, 6 and 7 units, so its fifth movement stores a stock of -25.
            stock -= datos.Cantidad;
            // The movement is written before its note line, since the line stores the movement's
            // number. Numbers run on across notes: line l of note n gets (n - 1) * 5 + l.
            sqlite3_bind_int(movimiento, 1, ++numero);
            sqlite3_bind_text(movimiento, 2, hora.constData(), int(hora.size()), SQLITE_TRANSIENT);
            Enlazar(movimiento, 3, datos.Cantidad);
            sqlite3_bind_int(movimiento, 4, n);
            sqlite3_bind_int(movimiento, 5, l);
            Enlazar(movimiento, 6, stock);
            Paso(Base, movimiento);
            sqlite3_bind_int(linea, 1, n);
            sqlite3_bind_int(linea, 2, l);
            Enlazar(linea, 3, datos.Cantidad);
            Enlazar(linea, 4, datos.Precio);
            Enlazar(linea, 5, datos.Importe);
            sqlite3_bind_int(linea, 6, numero);
            Paso(Base, linea);
        }
    }
    sqlite3_finalize(nota);
    sqlite3_finalize(linea);
    sqlite3_finalize(movimiento);
    Sql(Base, "COMMIT");
}

void Albaranes(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    const int notas = 1000 / Escala();
    // The texts are built once, ahead of the comparison, so that the engine's lambda spends its
    // time on GenerarAlbaran and not on formatting.
    std::vector<std::pair<QString, QString>> textos;
    Decimal cantidad;
    for (int n = 1; n <= notas; ++n) {
        textos.emplace_back(CabeceraNota(n), LineasNota(n));
        for (int l = 1; l <= kLineas; ++l)
            cantidad += LineaNota(n, l).Cantidad;
    }
    // Notes, lines with a movement, movements that match their line, and the last stock. At full
    // size these are 1000, 5000, 5000 and -20000, as the quantities 1 to 7 average 4 over 5,000
    // lines.
    const QString esperado = QStringList{QString::number(notas), QString::number(notas * kLineas),
                                         QString::number(notas * kLineas), (-cantidad).Normalized().ToString()}
                                 .join(u' ');
    bench::CompararLados(
        state, "albaranes/directo", kRondas,
        [&] {
            // Both sides write the same note numbers and count the stock from zero, so the rows of
            // the run before have to go. The checkpoint then moves the log into the file and
            // truncates it, so that a run does not inherit the log of another.
            Sql(lado.Base(), "DELETE FROM ALBARAN; DELETE FROM LALBARAN; DELETE FROM MOVIMTO; PRAGMA "
                             "wal_checkpoint(TRUNCATE)");
        },
        [&] {
            // One transaction around all the notes, to match the single commit of the plain side.
            // A note number of 0 is taken as a failure and ends the run before Finalizar.
            TTransaccion transaccion(ConexionServicio(ConexionDatabase));
            for (const auto &[cabecera, lineas] : textos)
                if (lado.Facturacion().GenerarAlbaran(cabecera, lineas, QStringLiteral("Silenciosa")) == 0)
                    return false;
            return transaccion.Finalizar();
        },
        [&] { AlbaranesDirecto(lado.Base(), notas); },
        [&] {
            // The join checks each movement against its line by number, note, line and quantity,
            // so a movement tied to the wrong line lowers the third figure. The stock of the
            // highest movement number shows whether the running sum was carried through to the
            // end.
            return lado.Texto("SELECT (SELECT COUNT(*) FROM ALBARAN) || ' ' || (SELECT COUNT(*) FROM LALBARAN WHERE "
                              "NumeroMovimiento > 0) || ' ' || (SELECT COUNT(*) FROM MOVIMTO M JOIN LALBARAN L ON "
                              "L.NumeroMovimiento = M.Numero AND L.NumeroAlbaran = M.NumeroDocumento AND L.Linea = "
                              "M.LineaDocumento AND L.Cantidad = M.Cantidad) || ' ' || (SELECT CAST(StockArticulo AS "
                              "INT) FROM MOVIMTO ORDER BY Numero DESC LIMIT 1)") == esperado;
        });
}

} // namespace

// One iteration is enough, as the rounds are repeated inside CompararLados.
BENCHMARK(Riesgo)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Albaranes)->Iterations(1)->Unit(benchmark::kSecond);
