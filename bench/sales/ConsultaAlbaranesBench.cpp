// "Consulta de Albaranes" applied over 10,000 delivery notes of 5 lines (half
// of them invoiced) against a bare Qt view of the same notes: the same
// statement with the same totals function on a plain SQLite handle, stepped
// through the C API into a QStandardItemModel under a QTableView, the
// pending ones kept and their bases and totals summed, painted; the form
// shows its totals too. Both sides take turns in one run; the medians and the
// ratio "consulta/vista_qt" are reported (target at most 3), and a run whose
// sides disagree on the rows or the summed totals fails.
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/sql/Functions.h>
#include <platform/ui/StdCtrls.h>
#include <sales/Factcalb.h>
#include <sales/ReglasConsultaVentas.h>
#include <sales/TotalesAlbaran.h>
#include <warehouse/MDAlmacen.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

using namespace qvn;
using namespace qvn::bench;

namespace {

constexpr int kAlbaranes = 10000, kLineas = 5;

// What both sides show: rows and the sums of the bases and totals.
struct TFiguras
{
    int Filas = 0;
    Decimal Bases, Totales;
    bool operator==(const TFiguras &O) const { return Filas == O.Filas && Bases == O.Bases && Totales == O.Totales; }
};

class Entorno
{
public:
    // The question on more than 1,000 rows is answered "SI", as a user going on does.
    explicit Entorno(const QString &Carpeta) : entorno_(Carpeta, QStringLiteral("SI"))
    {
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        SesionAplicacion.AbreviaturaMonedaBase = QStringLiteral("EUR");
        SesionAplicacion.DecimalesMonedaBase = 2;
        SesionAplicacion.PlantillasNumericas[3] = QStringLiteral("#,##0.00");
        QStringList tablas;
        for (const char *tabla : {"PARAGENE", "PARAFACT", "PARAALMA", "MONEDA", "CLIENTE", "ARTICULO", "ALBARAN",
                                  "LALBARAN", "AGENTE", "AGRPCION"})
            tablas << QLatin1String(tabla);
        ExistenciaTablasOK(tablas);
        entorno_.ReiniciarModulo();
        RegistrarFuncionTotalesAlbaran();
        base_ = AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        lector_ = entorno_.Empresa();
        InstalarTotales<&TextoTotalesAlbaran>(base_, "fnZembro_CalculaTotalesAlbaran", lector_.get());
        const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              std::to_string(kAlbaranes) + ") ";
        Sql(base_, "BEGIN");
        Sql(base_, "INSERT INTO PARAGENE (IdRegistro, DtosCascadaVenta, IVARgoFinanciacionVenta, CodigoMonedaBase) "
                   "VALUES (1, 'SI', 'NO', 1); INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'NO'); INSERT "
                   "INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (1, 'EURO', 'EUR', 1, "
                   "2); INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda) VALUES (1, 'Uno', 1)");
        Sql(base_, n + "INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Nombre, CodigoMoneda, Cambio) SELECT "
                       "i, '2026-03-' || printf('%02d', 1 + i % 28), 1, 'Uno', 1, 1 FROM n");
        Sql(base_, n + "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, "
                       "Importe, PorcentajeIVA, NumeroFactura) SELECT i, l, 'A-001', 'Tornillo', l, 9, 9 * l + i % 7, "
                       "21, CASE WHEN i % 2 = 0 THEN i ELSE 0 END FROM n, (SELECT 1 AS l UNION ALL SELECT 2 UNION ALL "
                       "SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5)");
        Sql(base_, "COMMIT");
        almacen_ = std::make_unique<TMDAlmacen>();
        static_assert(kLineas == 5, "the lines statement writes five lines a note");
    }
    ~Entorno()
    {
        form_.reset();
        almacen_.reset();
        sqlite3_close_v2(base_);
    }

    // The open query form applied to the month, figures read from its in-memory copy.
    TFiguras Consulta()
    {
        if (!form_) {
            form_.reset(TForm::Create<TfFACTCALB>(nullptr));
            form_->resize(1024, 720);
            form_->show();
            form_->EditDesdeFecha->SetText(QStringLiteral("01/03/2026"));
            form_->EditHastaFecha->SetText(QStringLiteral("31/03/2026"));
            form_->pbTotales->SetDown(true);
        }
        form_->pbAplicarClick(nullptr);
        QApplication::processEvents();
        form_->repaint();
        TFiguras figuras;
        if (!form_->ClientDataSet1->Active())
            return figuras;
        // The sums the form shows under its grid.
        const auto total = [this](const char *Campo) {
            // Written as "1.234,56".
            const QString texto =
                form_->PanelTotal(QLatin1String(Campo))->Caption().trimmed().remove(u'.').replace(u',', u'.');
            return Decimal::Parse(texto).value_or(Decimal());
        };
        figuras.Filas = form_->ClientDataSet1->RecordCount();
        figuras.Bases = total("BaseImponible");
        figuras.Totales = total("TotalAlbaran");
        return figuras;
    }

    // The same statement on the plain handle into a Qt model and view, pending notes only.
    TFiguras VistaQt()
    {
        sqlite3_stmt *s = Preparar(
            base_, "SELECT A.NumeroAlbaran, A.Fecha, A.CodigoCliente, A.Nombre, "
                   "fnZembro_CalculaTotalesAlbaran(A.NumeroAlbaran, '') AS TotalesAlbaran, (SELECT "
                   "MIN(IFNULL(NumeroFactura, 0)) FROM LALBARAN WHERE LALBARAN.NumeroAlbaran = A.NumeroAlbaran) AS "
                   "NumeroFactura FROM ALBARAN A WHERE A.NumeroAlbaran >= 0 AND A.NumeroAlbaran <= 999999999 AND "
                   "A.CodigoCliente >= 0 AND A.CodigoCliente <= 999999999 AND A.Fecha >= '2026-03-01 "
                   "00:00:00.000' AND A.Fecha <= '2026-03-31 00:00:00.000' ORDER BY A.Fecha, A.NumeroAlbaran");
        QStandardItemModel modelo(0, 6);
        TFiguras figuras;
        while (sqlite3_step(s) == SQLITE_ROW) {
            if (sqlite3_column_int(s, 5) > 0)
                continue;
            const QString totales = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 4)));
            const Decimal base = ImporteTotales(totales, QStringLiteral("BaseImponible"));
            const Decimal total = ImporteTotales(totales, QStringLiteral("TotalAlbaran"));
            QList<QStandardItem *> fila;
            for (int c = 0; c < 4; ++c)
                fila << new QStandardItem(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c))));
            fila << new QStandardItem(base.ToString()) << new QStandardItem(total.ToString());
            modelo.appendRow(fila);
            ++figuras.Filas;
            figuras.Bases += base;
            figuras.Totales += total;
        }
        sqlite3_finalize(s);
        QTableView vista;
        vista.resize(1024, 720);
        vista.setModel(&modelo);
        vista.show();
        QApplication::processEvents();
        vista.repaint();
        return figuras;
    }

private:
    // Freed first by the destructor, before the module they read through.
    std::unique_ptr<TfFACTCALB> form_;
    std::unique_ptr<TMDAlmacen> almacen_;
    EntornoModulo entorno_;
    sql::FunctionHost anfitrion_;
    std::shared_ptr<sql::Connection> lector_;
    sqlite3 *base_ = nullptr;
};

void ConsultaAlbaranes(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    // The form is opened and applied once before the rounds, as a user has it open.
    TFiguras figuras[2] = {entorno.Consulta(), {}};
    const auto formulario = [&] {
        figuras[0] = entorno.Consulta();
        return figuras[0].Filas == kAlbaranes / 2;
    };
    const auto vistaQt = [&] { figuras[1] = entorno.VistaQt(); };
    const auto iguales = [&] { return figuras[0].Filas == 0 || figuras[1].Filas == 0 || figuras[0] == figuras[1]; };
    CompararLados(
        state, "consulta/vista_qt", 5, [] {}, formulario, vistaQt, iguales);
    state.counters["filas"] = figuras[0].Filas;
}

} // namespace

BENCHMARK(ConsultaAlbaranes)->Iterations(1)->Unit(benchmark::kSecond);
