// The TicketBAI/Batuz sending list ("fTBAISRVE") opened on 10,000 signed
// invoices pending to report (its query, its grid and every row walked once,
// as selecting them all does) against a bare Qt table view of the same
// statement's rows read through SQLite's C API, in one run on one company
// file ("ratio", target at most 3). QVN_BENCH_ESCALA divides the number of
// invoices, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNQuery.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/sql/Functions.h>
#include <sales/MDFacturacion.h>
#include <tax/EnvioFacturasTBAI.h>
#include <tax/MDTicketBAI.h>
#include <tax/Tbaisrve.h>

#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace qvn;
using qvn::bench::Sql;

namespace {

constexpr int kRondas = 3;

int Facturas()
{
    const int escala = qEnvironmentVariableIntValue("QVN_BENCH_ESCALA");
    return 10000 / (escala > 0 ? escala : 1);
}

// The list's statement as the form opens it, for the bare side.
QByteArray Sentencia()
{
    return SentenciaFacturasTBAI(
               CondicionFacturasTBAI(QStringLiteral(" WHERE FirmaFactura >= '!'"), SituacionesIniciales),
               QStringLiteral("Fecha ASC"))
        .replace(QStringLiteral("SELECT D.*, "), QStringLiteral("SELECT D.*, '' AS Status, "))
        .toUtf8();
}

void Lista(benchmark::State &state)
{
    QTemporaryDir carpeta;
    bench::EntornoModulo entorno(carpeta.path());
    ParametrosAplicacion.PathBaseDatos = carpeta.path();
    if (!ExistenciaTablasOK({QStringLiteral("PARAFACT"), QStringLiteral("FACTURA"), QStringLiteral("ALBARAN"),
                             QStringLiteral("LALBARAN")}))
        std::abort();
    SesionAplicacion.CodigoEmpresa = 1;
    sql::FunctionHost anfitrion;
    sqlite3 *base = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
    Sql(base, "INSERT INTO PARAFACT (IdRegistro, CfgOrganismoTributario) VALUES (1, '[TBAI]\r\nModo=Pruebas\r\n"
              "Version=1.2')");
    Sql(base, "BEGIN");
    sqlite3_stmt *insertar = nullptr;
    sqlite3_prepare_v2(base,
                       "INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Nombre, CIF, Origen, TotalFactura, "
                       "Situacion, SituacionTBAI, FirmaFactura) VALUES (?, '2025-03-07T00:00:00', 1, 'Cliente Uno', "
                       "'B00000000', 'Nacional', 108.9, '', 'Pendiente', ?)",
                       -1, &insertar, nullptr);
    for (int n = 1; n <= Facturas(); ++n) {
        sqlite3_bind_int(insertar, 1, 100000 + n);
        const QByteArray firma = QByteArray::number(n).rightJustified(100, 'A');
        sqlite3_bind_text(insertar, 2, firma.constData(), int(firma.size()), SQLITE_TRANSIENT);
        sqlite3_step(insertar);
        sqlite3_reset(insertar);
    }
    sqlite3_finalize(insertar);
    Sql(base, "COMMIT");
    TMDFacturacion facturacion;
    TMDTicketBAI tbai;

    // Each side leaves its count of rows; both start at the invoices written.
    int filasForm = Facturas(), filasVista = Facturas();
    bench::CompararLados(
        state, "lista/vista", kRondas, [] {},
        [&] {
            std::unique_ptr<TfTBAISRVE> form(TForm::Create<TfTBAISRVE>(nullptr));
            form->SeleccionarTodoClick(nullptr);
            filasForm = form->QryF->RecordCount();
            return filasForm > 0;
        },
        [&] {
            QStandardItemModel modelo;
            sqlite3_stmt *consulta = nullptr;
            const QByteArray texto = Sentencia();
            sqlite3_prepare_v2(base, texto.constData(), -1, &consulta, nullptr);
            const int columnas = sqlite3_column_count(consulta);
            modelo.setColumnCount(columnas);
            int fila = 0;
            while (sqlite3_step(consulta) == SQLITE_ROW) {
                QList<QStandardItem *> celdas;
                for (int c = 0; c < columnas; ++c)
                    celdas << new QStandardItem(
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(consulta, c))));
                modelo.appendRow(celdas);
                ++fila;
            }
            sqlite3_finalize(consulta);
            QTableView vista;
            vista.setModel(&modelo);
            vista.resize(900, 480);
            vista.show();
            filasVista = fila;
        },
        [&] { return filasForm == Facturas() && filasVista == Facturas(); });
    state.counters["facturas"] = filasVista;
    sqlite3_close_v2(base);
}

} // namespace

BENCHMARK(Lista)->Iterations(1)->Unit(benchmark::kMillisecond);
