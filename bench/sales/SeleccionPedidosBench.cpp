// "Seleccionar los Pedidos a Incorporar" loading a customer's pending order
// lines against a bare Qt view of the same rows, in one run on one company
// file: 100 pending orders of 20 lines (2,000 lines). "dialogo/vista_qt"
// (target at most 3): the dialog shown, the customer box left (the orders
// and their lines read, each line's pending quantity asked of the warehouse
// and stored in the dialog's tables), the grids painted; against the same
// 2,000 lines read by one prepared SELECT through SQLite's C API into a
// QStandardItemModel under a QTableView, painted. "fijo_s": the dialog made
// and freed (its two temporary tables), apart. "_cpu" counters: the same
// sides by the process's CPU time, for a loaded machine.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/MDCommonComercial.h>
#include <platform/sql/Functions.h>
#include <platform/sql/SqlEngine.h>
#include <sales/Factiped.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <time.h>

using namespace qvn;
using qvn::bench::Sql;

namespace {

constexpr int kPedidos = 100, kLineas = 20;

double SegundosCPU()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

class Lado
{
public:
    explicit Lado(const QString &Carpeta) : entorno_(Carpeta)
    {
        SesionAplicacion.CodigoEmpresa = 1;
        ExistenciaTablasOK({QStringLiteral("PARAFACT"), QStringLiteral("PARAALMA"), QStringLiteral("PARAGENE"),
                            QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"), QStringLiteral("MONEDA"),
                            QStringLiteral("SERIE"), QStringLiteral("CLIENTE"), QStringLiteral("PEDIDO"),
                            QStringLiteral("LPEDIDO"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN")});
        entorno_.ReiniciarModulo();
        RegistrarFuncionesEstadoPedido();
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        Sql(base_, "INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                   "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO');"
                   "INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'NO');"
                   "INSERT INTO CLIENTE (Codigo, Nombre, TextoAviso) VALUES (1, 'Cliente Uno', '');"
                   "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A-001', 'Tornillo');");
        const std::string pedidos = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                    std::to_string(kPedidos) +
                                    ") INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, Estado, SuPedido) "
                                    "SELECT i, '2025-03-01', 1, 'Pendiente', 'S-' || i FROM n";
        const std::string lineas = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                   std::to_string(kPedidos * kLineas - 1) +
                                   ") INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, "
                                   "Descripcion, Cantidad, FechaEntrega, Estado) SELECT i / " +
                                   std::to_string(kLineas) + " + 1, i % " + std::to_string(kLineas) +
                                   " + 1, 1, 'A-001', 'Tornillo', 10, '2025-03-05', 'Pendiente' FROM n";
        Sql(base_, "BEGIN");
        Sql(base_, pedidos.c_str());
        Sql(base_, lineas.c_str());
        Sql(base_, "COMMIT");
        almacen_ = std::make_unique<TMDAlmacen>();
        facturacion_ = std::make_unique<TMDFacturacion>();
        ClienteSeleccionPedidos = 1;
        ModalidadSeleccionPedidos = QStringLiteral("Cliente");
    }
    ~Lado()
    {
        sqlite3_close_v2(base_);
        facturacion_.reset();
        almacen_.reset();
    }

    // The dialog shown, the customer box left, the grids painted; the lines it holds.
    int Dialogo(double &Carga, double &CargaCPU, double &Fijo)
    {
        QElapsedTimer reloj;
        reloj.start();
        auto dialogo = std::make_unique<TfFACTIPED>(nullptr);
        dialogo->show();
        QApplication::processEvents();
        Fijo = reloj.nsecsElapsed() / 1e9;
        reloj.restart();
        const double cpu = SegundosCPU();
        dialogo->EditCodigoClienteExit(dialogo->EditCodigoCliente);
        QApplication::processEvents();
        dialogo->repaint();
        Carga = reloj.nsecsElapsed() / 1e9;
        CargaCPU = SegundosCPU() - cpu;
        int lineas = 0;
        dialogo->LTemporal->SetMasterSource(nullptr);
        lineas = dialogo->LTemporal->RecordCount();
        reloj.restart();
        dialogo.reset();
        Fijo += reloj.nsecsElapsed() / 1e9;
        return lineas;
    }

    // The same lines read into a plain model under a Qt table view, painted.
    double VistaQt(int &Lineas, double &CPU)
    {
        QElapsedTimer reloj;
        reloj.start();
        const double cpu = SegundosCPU();
        QStandardItemModel modelo(0, 10);
        sqlite3_stmt *consulta = nullptr;
        sqlite3_prepare_v2(base_,
                           "SELECT NumeroRegistro, Linea, CodigoArticulo, Descripcion, Cantidad, Estado, "
                           "FechaEntrega, SuLineaPedido, NumeroOrden, Version FROM LPEDIDO WHERE CodigoCliente = ? "
                           "AND Estado = 'Pendiente' ORDER BY NumeroRegistro, FechaEntrega, Linea",
                           -1, &consulta, nullptr);
        sqlite3_bind_int(consulta, 1, 1);
        while (sqlite3_step(consulta) == SQLITE_ROW) {
            QList<QStandardItem *> fila;
            for (int c = 0; c < 10; ++c)
                fila << new QStandardItem(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(consulta, c))));
            modelo.appendRow(fila);
        }
        sqlite3_finalize(consulta);
        QTableView vista;
        vista.resize(760, 460);
        vista.setModel(&modelo);
        vista.show();
        QApplication::processEvents();
        vista.repaint();
        Lineas = modelo.rowCount();
        CPU = SegundosCPU() - cpu;
        return reloj.nsecsElapsed() / 1e9;
    }

private:
    bench::EntornoModulo entorno_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
    std::unique_ptr<TMDAlmacen> almacen_;
    std::unique_ptr<TMDFacturacion> facturacion_;
};

void SeleccionPedidos(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    double carga = 0, cargaCPU = 0, fijo = 0, vista = 0, vistaCPU = 0;
    int lineasDialogo = 0, lineasVista = 0;
    for (auto _ : state) {
        lineasDialogo = lado.Dialogo(carga, cargaCPU, fijo);
        vista = lado.VistaQt(lineasVista, vistaCPU);
    }
    if (lineasDialogo != kPedidos * kLineas || lineasVista != kPedidos * kLineas)
        state.SkipWithError("the two sides did not load the same lines");
    state.counters["dialogo_s"] = carga;
    state.counters["vista_qt_s"] = vista;
    state.counters["dialogo/vista_qt"] = carga / vista;
    state.counters["dialogo/vista_qt_cpu"] = cargaCPU / vistaCPU;
    state.counters["fijo_s"] = fijo;
}

} // namespace

BENCHMARK(SeleccionPedidos)->Iterations(1)->Unit(benchmark::kSecond);
