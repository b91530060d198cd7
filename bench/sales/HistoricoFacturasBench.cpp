// "Histórico de Facturas" opened on a company of 100,000 invoices against the
// same window on one of 10, in one run on one company file: "abrir_100000/
// abrir_10" (target at most 1.5). Each side makes the window, shows it on
// its first invoice with that invoice's receipts and note lines, paints it
// and frees it; the median of five openings, after one opening unmeasured.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/sql/Functions.h>
#include <sales/Facthfac.h>
#include <sales/MDFacturacion.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

using namespace qvn;
using qvn::bench::Sql;

namespace {

constexpr int kPocas = 10, kMuchas = 100000, kRondas = 5;

class Lado
{
public:
    explicit Lado(const QString &Carpeta) : entorno_(Carpeta)
    {
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        QStringList tablas;
        for (const char *tabla : {"PARAFACT", "PARAGENE", "MONEDA", "SERIE", "CLIENTE", "FACTURA", "FACTURA2", "COBRO",
                                  "PAGO", "ALBARAN", "LALBARAN", "FPAGO", "ENTIDAD", "EMITIDA", "BLOBTAB"})
            tablas << QLatin1String(tabla);
        ExistenciaTablasOK(tablas);
        entorno_.ReiniciarModulo();
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        Sql(base_, "INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'NO'); INSERT INTO CLIENTE (Codigo, Nombre) "
                   "VALUES (1, 'Cliente Uno');");
        Facturas(1, kPocas);
        facturacion_ = std::make_unique<TMDFacturacion>();
    }
    ~Lado()
    {
        facturacion_.reset();
        sqlite3_close_v2(base_);
    }

    // Invoices Desde..Hasta of 108.90, each with two receipts and a note line.
    void Facturas(int Desde, int Hasta)
    {
        const std::string n = "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(Desde) +
                              " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Hasta) + ") ";
        Sql(base_, "BEGIN");
        Sql(base_, n + "INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Nombre, CodigoFPago, "
                       "EmpresaContable, TotalFactura, Origen, Situacion) SELECT i, '2024-03-20', 1, 'Cliente Uno', "
                       "1, 1, 108.9, 'Nacional', 'Normal' FROM n");
        Sql(base_, n + "INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento, Importe, "
                       "Situacion) SELECT 2024, i, o, '2024-04-20', 54.45, 'Remesable' FROM n, (SELECT 1 AS o UNION "
                       "ALL SELECT 2)");
        Sql(base_, n + "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Importe, "
                       "NumeroFactura) SELECT i, 1, 'A-001', 1, 90, i FROM n");
        Sql(base_, "COMMIT");
    }

    // The window made, shown on its first invoice and painted, then freed: the median time.
    double Abrir(int &Efectos)
    {
        std::vector<double> tiempos;
        for (int ronda = 0; ronda < kRondas; ++ronda) {
            QElapsedTimer reloj;
            reloj.start();
            ModoHistoricoFacturas = QStringLiteral("Normal");
            auto *form = TForm::Create<TfFACTHFAC>(nullptr, DeclaracionHistoricoFacturas());
            form->resize(1024, 720);
            form->show();
            QApplication::processEvents();
            form->repaint();
            Efectos = form->Cobro ? form->Cobro->RecordCount() : 0;
            form->Free();
            QApplication::processEvents();
            tiempos.push_back(reloj.nsecsElapsed() / 1e9);
        }
        return bench::Mediana(tiempos);
    }

private:
    bench::EntornoModulo entorno_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
    std::unique_ptr<TMDFacturacion> facturacion_;
};

void AperturaHistoricoFacturas(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Lado historico(carpeta.path());
    int efectosPocas = 0, efectosMuchas = 0;
    // The first window pays what the program does once; then each side is measured.
    historico.Abrir(efectosPocas);
    double pocas = historico.Abrir(efectosPocas), muchas = 0;
    for (auto _ : state) {
        historico.Facturas(kPocas + 1, kMuchas / bench::Escala());
        muchas = historico.Abrir(efectosMuchas);
    }
    if (efectosPocas != 2 || efectosMuchas != 2)
        state.SkipWithError("the window did not show the first invoice's two receipts");
    state.counters["abrir_10_s"] = pocas;
    state.counters["abrir_100000_s"] = muchas;
    state.counters["abrir_100000/abrir_10"] = muchas / pocas;
}

} // namespace

BENCHMARK(AperturaHistoricoFacturas)->Iterations(1)->Unit(benchmark::kSecond);
