// "Introducción de Albaranes" on its main window, the sides taking turns in one run:
//  - "regrabacion/directo": the date of a note of 300 lines (300 articles,
//    each with a count before the note and another note's sale after it)
//    changed and posted, "NO" to repricing, so that every line's movement is
//    posted again on the new date; against the same deletes, inserts with
//    their balances and updates (the later rows' balances, the line's
//    movement number, the header's date) and the reads every line's checks
//    need (RegrabarDirecto says which), then the note read again with its
//    totals as the form shows it, as prepared statements through SQLite's C
//    API in one transaction (target at most 3);
//  - "lineas300/lineas3": lines typed and posted through the form into a
//    note of 300 lines against the same lines into a note of 3 (target at
//    most 2).
// QVN_BENCH_ESCALA divides the note's size, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <bench/support/VentanaBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/Transacciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <platform/data/Field.h>
#include <platform/sql/Functions.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <sales/Factalba.h>
#include <sales/MDFacturacion.h>
#include <sales/RegistroVentas.h>
#include <sales/TotalesAlbaran.h>
#include <warehouse/MDAlmacen.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>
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

constexpr int kRondas = 5;
// The re-post is short: more turns steady its median on a shared machine.
constexpr int kRondasRegrabacion = 11;
constexpr int kLineasPorRonda = 10;

int LineasNota()
{
    return 300 / Escala();
}

QString Articulo(int Numero)
{
    return QStringLiteral("A-%1").arg(Numero, 3, 10, QLatin1Char('0'));
}

Decimal CantidadLinea(int Linea)
{
    return Decimal(1 + Linea % 5);
}

const QDate FechaInicial(2025, 3, 3), FechaNueva(2025, 3, 10);

// A note's header and lines as GenerarAlbaran reads them, articles 1..Lineas at 10.
int Nota(TMDFacturacion &Facturacion, int Numero, const QDate &Fecha, int Lineas)
{
    const QString cabecera =
        QStringLiteral("NumeroAlbaran=%1\r\nFecha=%2\r\nHora=1899-12-30T09:00:00\r\nCodigoCliente=1")
            .arg(Numero)
            .arg(Fecha.toString(Qt::ISODate));
    QStringList lineas;
    for (int l = 1; l <= Lineas; ++l) {
        const Decimal cantidad = CantidadLinea(l);
        lineas << QStringLiteral("Linea=%1|CodigoArticulo=%2|Cantidad=%3|Precio=10|Importe=%4|PorcentajeIVA=21")
                      .arg(l)
                      .arg(Articulo(l), cantidad.ToString(), (cantidad * Decimal(10)).ToString());
    }
    return Facturacion.GenerarAlbaran(cabecera, lineas.join(QStringLiteral("\r\n")), QStringLiteral("Silenciosa"));
}

// A company whose articles A-001.. were counted at 1,000 units of cost 6 on
// 1 January: note 1 of 300 lines on 3 March, note 2 of 300 lines and note 3
// of 3 lines on 1 April; the note form open on its main window; a raw handle.
class Entorno
{
public:
    explicit Entorno(const QString &Carpeta) : entorno_(Carpeta, QStringLiteral("NO"))
    {
        ParametrosAplicacion.PathBaseDatos = Carpeta;
        if (!ExistenciaTablasOK({QStringLiteral("PARAFACT"), QStringLiteral("PARAALMA"), QStringLiteral("PARAGENE"),
                                 QStringLiteral("PARAPEDI"), QStringLiteral("MONEDA"), QStringLiteral("CLIENTE"),
                                 QStringLiteral("ARTICULO"), QStringLiteral("TARIFA"), QStringLiteral("PEDIDO"),
                                 QStringLiteral("LPEDIDO"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                                 QStringLiteral("MOVIMTO"), QStringLiteral("FACTURA"), QStringLiteral("RECIBO"),
                                 QStringLiteral("RELACION"), QStringLiteral("COBRO"), QStringLiteral("SERIE"),
                                 QStringLiteral("CLIEARTI")}))
            std::abort();
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.DecimalesMonedaBase = 2;
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        Sql(base_, "BEGIN");
        Sql(base_, "INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                   "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO');"
                   "INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, DtosCascadaVenta, IncluirPortesEnDtosVenta, "
                   "IVARgoFinanciacionVenta, TipoCambioInvertido) VALUES (1, 1, 'SI', 'NO', 'NO', 'NO');"
                   "INSERT INTO PARAPEDI (IdRegistro, Series) VALUES (1, 'NO');"
                   "INSERT INTO PARAFACT (IdRegistro, Series, ControlRiesgosCliente, TieneImpuestoEcologico) VALUES "
                   "(1, 'NO', 'NO', 'NO');"
                   "INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2);"
                   "INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago, Tarifa, ModalidadIVA, Origen, "
                   "TipoPortes, CuentaContable) VALUES (1, 'Uno', 1, 1, 1, 'Normal', 'Nacional', 'Pagados', "
                   "'430001');"
                   "INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) VALUES ('B-001', 'Arandela', 1);"
                   "INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('B-001', 1, 10)");
        const std::string articulos = "WITH RECURSIVE a(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM a WHERE i < " +
                                      std::to_string(LineasNota()) + ") ";
        Sql(base_, articulos + "INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) SELECT printf('A-%03d', i), "
                               "'Tornillo ' || i, 1 FROM a");
        Sql(base_, articulos + "INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) SELECT printf('A-%03d', "
                               "i), 1, 10 FROM a");
        Sql(base_, "COMMIT");
        almacen_ = std::make_unique<TMDAlmacen>();
        pedidos_ = std::make_unique<TMDPedidos>();
        facturacion_ = std::make_unique<TMDFacturacion>();
        comercial_ = std::make_unique<TMDCommonComercial>();
        comercial_->SetConnection(QStringLiteral("ON"), {});
        {
            TTransaccion transaccion;
            TDatosMovimiento recuento;
            recuento.Fecha = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
            recuento.Hora = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
            recuento.TipoMovimiento = QStringLiteral("I");
            recuento.Cantidad = Decimal(1000);
            recuento.Precio = Decimal(6);
            recuento.Importe = Decimal(6000);
            int numero = 0;
            for (int a = 0; a <= LineasNota(); ++a) {
                recuento.CodigoArticulo = a == 0 ? QStringLiteral("B-001") : Articulo(a);
                if (!almacen_->InsertarMovimiento(recuento, {}, numero))
                    std::abort();
            }
            if (Nota(*facturacion_, 1, FechaInicial, LineasNota()) != 1 ||
                Nota(*facturacion_, 2, QDate(2025, 4, 1), LineasNota()) != 2 ||
                Nota(*facturacion_, 3, QDate(2025, 4, 1), 3) != 3 || !transaccion.Finalizar())
                std::abort();
        }
        Sql(base_, "ANALYZE");
        // The totals function on the plain handle: the same routine, reading through the company's connection.
        lector_ = entorno_.Empresa();
        bench::InstalarTotales<&TextoTotalesAlbaran>(base_, "fnZembro_CalculaTotalesAlbaran", lector_.get());

        RegistrarFormsVentas();
        ventana_ = std::make_unique<bench::VentanaPrincipal<TfFACTALBA>>(QStringLiteral("fFACTALBA"));
    }
    ~Entorno()
    {
        ventana_.reset();
        sqlite3_close_v2(base_);
        comercial_.reset();
        facturacion_.reset();
        pedidos_.reset();
        almacen_.reset();
    }

    TfFACTALBA &Form() { return ventana_->Form(); }
    sqlite3 *Base() { return base_; }
    QString Texto(const char *Consulta) { return bench::Texto(base_, Consulta); }

    bool Mostrar(int Numero) { return ventana_->MostrarDocumento(Numero); }

private:
    bench::EntornoModulo entorno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    std::unique_ptr<TMDPedidos> pedidos_;
    std::unique_ptr<TMDFacturacion> facturacion_;
    std::unique_ptr<TMDCommonComercial> comercial_;
    std::unique_ptr<bench::VentanaPrincipal<TfFACTALBA>> ventana_;
    sql::FunctionHost anfitrion_;
    std::shared_ptr<sql::Connection> lector_;
    sqlite3 *base_ = nullptr;
};

// ---- Re-posting after a date change ----

// A text column as its bytes (empty for NULL).
QByteArray Texto(sqlite3_stmt *Sentencia, int Columna)
{
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(Sentencia, Columna)));
}

QString FechaTexto(const QDate &Fecha)
{
    return Fecha.toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000");
}

// The plain side: note 1 moved to Fecha, each line's sale deleted and the
// later balances of its article raised, then written again on the new date
// with the balance and cost of the row before it, the later balances
// lowered, and the line given the new movement's number. Each line is read
// again as a re-post must check it: whether it carries an invoice, the
// customer's own code for its article and the article's row (its version,
// notice, minimum shipping quantity and stock behaviour); the customer's
// origin (no VAT outside the Union) is read once. After the commit the note
// and its lines are read again, every column, with the note's totals.
void RegrabarDirecto(sqlite3 *Base, const QDate &Fecha)
{
    const QString nueva = FechaTexto(Fecha);
    Sql(Base, "BEGIN IMMEDIATE");
    sqlite3_stmt *cabecera = Preparar(Base, "UPDATE ALBARAN SET Fecha = ? WHERE NumeroAlbaran = 1");
    Enlazar(cabecera, 1, nueva);
    Paso(Base, cabecera);
    sqlite3_finalize(cabecera);

    struct TLinea
    {
        int Linea, Movimiento;
        QString Articulo, Fecha, Hora;
        Decimal Cantidad;
    };
    std::vector<TLinea> lineas;
    sqlite3_stmt *cliente = Preparar(Base, "SELECT Origen FROM CLIENTE WHERE Codigo = 1");
    const bool extracomunitario = sqlite3_step(cliente) == SQLITE_ROW && Texto(cliente, 0).contains("Extracomunitario");
    sqlite3_finalize(cliente);
    sqlite3_stmt *lectura =
        Preparar(Base, "SELECT L.Linea, L.NumeroMovimiento, M.CodigoArticulo, M.Fecha, M.Hora, M.Cantidad FROM "
                       "LALBARAN L JOIN MOVIMTO M ON M.Numero = L.NumeroMovimiento WHERE L.NumeroAlbaran = 1 AND "
                       "L.Linea < 9000 ORDER BY L.Linea");
    while (sqlite3_step(lectura) == SQLITE_ROW) {
        const auto texto = [&](int Columna) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(lectura, Columna)));
        };
        lineas.push_back({sqlite3_column_int(lectura, 0), sqlite3_column_int(lectura, 1), texto(2), texto(3), texto(4),
                          Exacto(lectura, 5)});
    }
    sqlite3_finalize(lectura);

    sqlite3_stmt *facturada = Preparar(
        Base, "SELECT NumeroFactura, NumeroFacturaProvisional, PorcentajeIVA FROM LALBARAN WHERE NumeroAlbaran = 1 "
              "AND Linea = ?");
    sqlite3_stmt *propio =
        Preparar(Base, "SELECT CodigoArticulo FROM CLIEARTI WHERE CodigoCliente = 1 AND (CodigoArticulo = ?1 OR "
                       "CodigoAlternativo = ?1) ORDER BY CodigoArticulo LIMIT 1");
    sqlite3_stmt *articulo = Preparar(
        Base, "SELECT Version, TextoAviso, CantidadMinimaEnvio, Comportamiento FROM ARTICULO WHERE Codigo = ?");
    sqlite3_stmt *eliminar = Preparar(Base, "DELETE FROM MOVIMTO WHERE Numero = ?");
    sqlite3_stmt *posteriores =
        Preparar(Base, "SELECT Numero, StockArticulo FROM MOVIMTO WHERE CodigoArticulo = ? AND (Fecha > ? OR (Fecha = "
                       "? AND (Hora > ? OR (Hora = ? AND Numero > ?))))");
    sqlite3_stmt *saldo = Preparar(Base, "UPDATE MOVIMTO SET StockArticulo = ? WHERE Numero = ?");
    sqlite3_stmt *anterior =
        Preparar(Base, "SELECT StockArticulo, PrecioMedio FROM MOVIMTO WHERE CodigoArticulo = ? AND (Fecha < ? OR "
                       "(Fecha = ? AND Hora <= ?)) ORDER BY Fecha DESC, Hora DESC, Numero DESC LIMIT 1");
    sqlite3_stmt *ultimo = Preparar(Base, "SELECT MAX(Numero) FROM MOVIMTO");
    sqlite3_stmt *insertar = Preparar(
        Base, "INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, CodigoAlmacen, "
              "Cantidad, Precio, Importe, NumeroDocumento, LineaDocumento, NumeroLote, Version, Observaciones, "
              "Ubicacion, Auto, StockArticulo, PrecioMedio, StockLote, StockUbicacion, StockVersion, StockAlmacen) "
              "VALUES (?, ?, ?, ?, 'SV', 1, '', ?, ?, ?, 1, ?, '', '', '', '', 'SI', ?, ?, 0, 0, 0, 0)");
    sqlite3_stmt *linea = Preparar(
        Base, "UPDATE LALBARAN SET NumeroMovimiento = ?, NumeroMovimientoEntrada = 0 WHERE NumeroAlbaran = 1 AND "
              "Linea = ?");
    // The balances of the article's rows after a moment (Numero: the row's own, left out) moved by Cambio.
    const auto mover = [&](const QString &Articulo, const QString &Fecha, const QString &Hora, int Numero,
                           const Decimal &Cambio) {
        Enlazar(posteriores, 1, Articulo);
        Enlazar(posteriores, 2, Fecha);
        Enlazar(posteriores, 3, Fecha);
        Enlazar(posteriores, 4, Hora);
        Enlazar(posteriores, 5, Hora);
        sqlite3_bind_int(posteriores, 6, Numero);
        std::vector<std::pair<int, Decimal>> filas;
        while (sqlite3_step(posteriores) == SQLITE_ROW)
            filas.emplace_back(sqlite3_column_int(posteriores, 0), Exacto(posteriores, 1));
        sqlite3_reset(posteriores);
        for (const auto &[numero, stock] : filas) {
            Enlazar(saldo, 1, stock + Cambio);
            sqlite3_bind_int(saldo, 2, numero);
            Paso(Base, saldo);
        }
    };
    for (const TLinea &l : lineas) {
        // The note holds no line the checks refuse (an invoiced one, VAT
        // outside the Union), no article without stock movements and no
        // quantity under its article's minimum: meeting one stops the run.
        sqlite3_bind_int(facturada, 1, l.Linea);
        if (sqlite3_step(facturada) != SQLITE_ROW || sqlite3_column_int64(facturada, 0) > 0 ||
            sqlite3_column_int64(facturada, 1) > 0 || (extracomunitario && !Exacto(facturada, 2).IsZero()))
            std::abort();
        sqlite3_reset(facturada);
        Enlazar(propio, 1, l.Articulo);
        sqlite3_step(propio);
        sqlite3_reset(propio);
        Enlazar(articulo, 1, l.Articulo);
        if (sqlite3_step(articulo) != SQLITE_ROW || Texto(articulo, 3) == "Sin Movimientos" ||
            (!Exacto(articulo, 2).IsZero() && l.Cantidad < Exacto(articulo, 2)))
            std::abort();
        sqlite3_reset(articulo);
        sqlite3_bind_int(eliminar, 1, l.Movimiento);
        Paso(Base, eliminar);
        mover(l.Articulo, l.Fecha, l.Hora, l.Movimiento, l.Cantidad);

        Enlazar(anterior, 1, l.Articulo);
        Enlazar(anterior, 2, nueva);
        Enlazar(anterior, 3, nueva);
        Enlazar(anterior, 4, l.Hora);
        Decimal stock, coste;
        if (sqlite3_step(anterior) == SQLITE_ROW) {
            stock = Exacto(anterior, 0);
            coste = Exacto(anterior, 1);
        }
        sqlite3_reset(anterior);
        sqlite3_step(ultimo);
        const int numero = sqlite3_column_int(ultimo, 0) + 1;
        sqlite3_reset(ultimo);
        sqlite3_bind_int(insertar, 1, numero);
        Enlazar(insertar, 2, l.Articulo);
        Enlazar(insertar, 3, nueva);
        Enlazar(insertar, 4, l.Hora);
        Enlazar(insertar, 5, l.Cantidad);
        Enlazar(insertar, 6, coste);
        Enlazar(insertar, 7, (l.Cantidad * coste).Rescaled(2));
        sqlite3_bind_int(insertar, 8, l.Linea);
        Enlazar(insertar, 9, stock - l.Cantidad);
        Enlazar(insertar, 10, coste);
        Paso(Base, insertar);
        mover(l.Articulo, nueva, l.Hora, numero, -l.Cantidad);

        sqlite3_bind_int(linea, 1, numero);
        sqlite3_bind_int(linea, 2, l.Linea);
        Paso(Base, linea);
    }
    for (sqlite3_stmt *s :
         {facturada, propio, articulo, eliminar, posteriores, saldo, anterior, ultimo, insertar, linea})
        sqlite3_finalize(s);
    Sql(Base, "COMMIT");

    for (const char *texto : {"SELECT * FROM ALBARAN WHERE NumeroAlbaran = 1",
                              "SELECT * FROM LALBARAN WHERE NumeroAlbaran = 1 ORDER BY Linea",
                              "SELECT fnZembro_CalculaTotalesAlbaran(1, 'Todo')"}) {
        sqlite3_stmt *releer = Preparar(Base, texto);
        while (sqlite3_step(releer) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(releer); ++c)
                sqlite3_column_text(releer, c);
        sqlite3_finalize(releer);
    }
}

// Note 1's date, how many of its lines have a sale on that date, and every
// article's last balance and the sum of all balances (the same on either date).
QString FigurasRegrabacion(Entorno &E)
{
    return E.Texto("SELECT date(A.Fecha) || ' ' || (SELECT COUNT(*) FROM LALBARAN L JOIN MOVIMTO M ON M.Numero = "
                   "L.NumeroMovimiento AND M.TipoMovimiento = 'SV' AND M.Fecha = A.Fecha AND M.NumeroDocumento = 1 "
                   "AND M.LineaDocumento = L.Linea WHERE L.NumeroAlbaran = 1) || ' ' || (SELECT COUNT(*) FROM "
                   "MOVIMTO) || ' ' || (SELECT SUM(StockArticulo) FROM MOVIMTO) FROM ALBARAN A WHERE "
                   "A.NumeroAlbaran = 1");
}

void Regrabacion(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    TfFACTALBA &form = entorno.Form();
    // Each side moves note 1 to the other of the two dates; counts and balances stay as they are.
    QDate destino = FechaNueva;
    const QString resto = FigurasRegrabacion(entorno).section(u' ', 1);
    if (resto.section(u' ', 0, 0) != QString::number(LineasNota()))
        state.SkipWithError("note 1 was not written with its movements");
    // Beside the wall clock, each side's thread CPU time.
    std::vector<double> cpuMotor, cpuDirecto;
    bench::CompararLados(
        state, "regrabacion/directo", kRondasRegrabacion,
        [&] {
            destino = destino == FechaNueva ? FechaInicial : FechaNueva;
            entorno.Mostrar(1);
        },
        [&] {
            return bench::MedirCPU(cpuMotor, [&] {
                form.Table1->Edit();
                form.Table1->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(destino, QTime(0, 0)));
                form.GrabarDatos(form.Table1);
                QCoreApplication::processEvents();
                return form.Table1->State() == TDataSetState::dsBrowse;
            });
        },
        [&] {
            bench::MedirCPU(cpuDirecto, [&] {
                RegrabarDirecto(entorno.Base(), destino);
                return true;
            });
        },
        [&] { return FigurasRegrabacion(entorno) == destino.toString(Qt::ISODate) + u' ' + resto; });
    state.counters["cpu_regrabacion/directo"] = bench::Mediana(cpuMotor) / bench::Mediana(cpuDirecto);
}

// ---- Posting lines into a long and a short note ----

// kLineasPorRonda lines of B-001 typed into the note on screen, each posted as leaving the grid.
bool PosteoLineas(TfFACTALBA &Form)
{
    for (int i = 0; i < kLineasPorRonda; ++i) {
        Form.Table2->Append();
        Form.Table2->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("B-001"));
        if (!Form.Reglas().ValidacionLinea(QStringLiteral("CodigoArticulo")))
            return false;
        Form.Table2->FieldByName(QStringLiteral("Cantidad"))->SetAsString(QStringLiteral("2"));
        if (!Form.Reglas().ValidacionLinea(QStringLiteral("Cantidad")))
            return false;
        Form.GrabarDatos(Form.Table2);
        Form.Table2->Cancel(); // the next line the post started
        QCoreApplication::processEvents();
    }
    return true;
}

void Lineas(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    TfFACTALBA &form = entorno.Form();
    // Note 2 has as many lines as note 1, note 3 has 3; the notes take turns
    // in going first, the typed lines and their movements removed before each.
    std::vector<double> larga, corta;
    for (auto _ : state)
        for (int ronda = 0; ronda < kRondas; ++ronda)
            for (const int nota : ronda % 2 == 0 ? std::array{2, 3} : std::array{3, 2}) {
                Sql(entorno.Base(), "DELETE FROM MOVIMTO WHERE CodigoArticulo = 'B-001' AND TipoMovimiento = 'SV'; "
                                    "DELETE FROM LALBARAN WHERE CodigoArticulo = 'B-001'");
                if (!entorno.Mostrar(nota))
                    state.SkipWithError("the note is not shown");
                QElapsedTimer reloj;
                reloj.start();
                if (!PosteoLineas(form))
                    state.SkipWithError("a line was refused");
                (nota == 2 ? larga : corta).push_back(reloj.nsecsElapsed() / 1e9);
                const QByteArray escritas =
                    "SELECT COUNT(*) FROM LALBARAN L JOIN MOVIMTO M ON M.Numero = "
                    "L.NumeroMovimiento WHERE L.CodigoArticulo = 'B-001' AND L.NumeroAlbaran = " +
                    QByteArray::number(nota);
                if (entorno.Texto(escritas.constData()) != QString::number(kLineasPorRonda))
                    state.SkipWithError("the lines were not posted with their movements");
            }
    const double l = bench::Mediana(larga), c = bench::Mediana(corta);
    state.counters["s_larga"] = l;
    state.counters["s_corta"] = c;
    state.counters["lineas300/lineas3"] = l / c;
}

} // namespace

BENCHMARK(Regrabacion)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Lineas)->Iterations(1)->Unit(benchmark::kSecond);
