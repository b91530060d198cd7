// Stepping through the customer master: 1,000 presses of "Siguiente" (each
// painted by the event loop) over 100,000 customers that have 3 addresses, 2
// contacts, 2 analysis groups and 1 receipt each (and 50,000 visits in the
// company), against the same 1,000 presses on a company of only those 1,000
// customers without details, each side in its own data folder, in one run.
// Each side is timed in the thread's CPU seconds and keeps its fastest of
// three turns. Counter "pasos/sin_detalles": the time with details / the time
// without (target at most 1.5). The reference "pasos/pequena_con_detalles"
// steps through a company of only those 1,000 customers with the same
// details: what the large company adds over the same work shown.
// QVN_BENCH_ESCALA divides the company's size.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/SesionAplicacion.h>
#include <masters/Factclie.h>
#include <masters/RegistroMaestros.h>
#include <platform/sql/Functions.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

using namespace qvn;

namespace {

using bench::Sql;

constexpr int kPasos = 1000, kVueltas = 3;

int Escala()
{
    const int escala = qEnvironmentVariableIntValue("QVN_BENCH_ESCALA");
    return escala > 0 ? escala : 1;
}

// Customers 1..Clientes; with details, each one's addresses, contacts, groups
// and receipt, and a visit for every second customer.
void Clientes(sqlite3 *Base, int Clientes, bool Detalles)
{
    const std::string serie =
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(Clientes) + ") ";
    Sql(Base, "BEGIN");
    Sql(Base, serie + "INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, Poblacion, CIF, Origen, TipoPortes, Tarifa) "
                      "SELECT i, 'Cliente ' || i, 'Cliente ' || i || ', S.L.', 'Madrid', 'B' || (10000000 + i), "
                      "'Nacional', 'Pagados', 1 FROM c");
    if (Detalles) {
        const std::string tres = "WITH RECURSIVE n(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM n WHERE j < 3) ";
        Sql(Base, tres + "INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Nombre, Poblacion, DiasTransito) "
                         "SELECT C.Codigo, 'Envio', 'D' || n.j, 'Almacén ' || n.j, 'Getafe', 1 FROM CLIENTE C, n");
        Sql(Base, tres +
                      "INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto, Nombre) SELECT 'CLIENTE', "
                      "CAST(C.Codigo AS TEXT), CAST(n.j AS TEXT), 'Contacto ' || n.j FROM CLIENTE C, n WHERE n.j < 3");
        Sql(Base, tres + "INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) SELECT 'CLIENTE', "
                         "CAST(C.Codigo AS TEXT), 'G' || n.j FROM CLIENTE C, n WHERE n.j < 3");
        Sql(Base, "INSERT INTO RECIBO (CodigoCliente, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
                  "Periodicidad) SELECT Codigo, 1, 'MANT', 'Mantenimiento', 1, 120, 120, 'Mensual' FROM CLIENTE");
        Sql(Base, "INSERT INTO VISITA (NumeroVisita, Fecha, CodigoCliente) SELECT Codigo, '2025-01-01', Codigo FROM "
                  "CLIENTE WHERE Codigo % 2 = 0");
    }
    Sql(Base, "COMMIT");
    Sql(Base, "ANALYZE");
}

// The seconds 1,000 presses of "Siguiente" take from the first customer, in
// a fresh data folder holding Total customers (with or without details).
double Pasos(benchmark::State &state, int Total, bool Detalles)
{
    QTemporaryDir carpeta;
    bench::EntornoModulo entorno(carpeta.path());
    ParametrosAplicacion.PathBaseDatos = carpeta.path();
    if (!ExistenciaTablasOK({QStringLiteral("CLIENTE"), QStringLiteral("DIRCCION"), QStringLiteral("CONTACTO"),
                             QStringLiteral("GRANTAB"), QStringLiteral("RECIBO"), QStringLiteral("VISITA"),
                             QStringLiteral("VENCIMTO"), QStringLiteral("CENTRO"), QStringLiteral("PARAGENE"),
                             QStringLiteral("PARAFACT"), QStringLiteral("MONEDA"), QStringLiteral("FPAGO"),
                             QStringLiteral("AGRPCION"), QStringLiteral("PAIS")}))
        std::abort();
    {
        sql::FunctionHost anfitrion;
        sqlite3 *base = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
        Clientes(base, Total, Detalles);
        sqlite3_close_v2(base);
    }
    entorno.ReiniciarModulo();
    SesionAplicacion.CodigoEmpresa = 1;
    TForm *principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPRINCIPAL"));
    principal->SetFormStyle(TFormStyle::fsMDIForm);
    principal->Add<TMainMenu>(principal, QStringLiteral("MainMenu1"), TAlign::alTop);
    Application().SetMainForm(principal);
    principal->Show();
    QCoreApplication::processEvents();
    TForm *form = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFACTCLIE")), form, QStringLiteral("fFACTCLIE"));
    auto *clientes = dynamic_cast<TfFACTCLIE *>(form);
    if (!clientes) {
        state.SkipWithError("the customer master did not open");
        return 0;
    }
    QCoreApplication::processEvents();
    clientes->pbPrimeroClick(nullptr);
    QCoreApplication::processEvents();
    const double inicio = bench::SegundosCPUHilo();
    for (int i = 0; i < kPasos; ++i) {
        clientes->pbSiguienteClick(nullptr);
        QCoreApplication::processEvents();
    }
    const double segundos = bench::SegundosCPUHilo() - inicio;
    if (clientes->Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger() != kPasos + 1)
        state.SkipWithError("the steps did not reach customer 1,001");
    if (Detalles && clientes->DirAlternativa->RecordCount() != 3)
        state.SkipWithError("the addresses of the customer reached are not shown");
    form->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Application().SetMainForm(nullptr);
    principal->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return segundos;
}

void PasosClientes(benchmark::State &state)
{
    TServiciosFormulariosPrograma servicios;
    InstalarServiciosFormularios();
    RegistrarFormsMaestros();
    double conDetalles = 0, sinDetalles = 0, pequenaConDetalles = 0;
    // The process's first-time work (fonts, glyphs, styles) is paid before either side.
    Pasos(state, kPasos + 1, false);
    // The sides take turns, three times each; each keeps its fastest run, the
    // one least disturbed by the rest of the machine.
    const auto mejor = [](double &Mejor, double Segundos) { Mejor = Mejor > 0 ? std::min(Mejor, Segundos) : Segundos; };
    for (auto _ : state) {
        for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
            mejor(sinDetalles, Pasos(state, kPasos + 1, false));
            mejor(conDetalles, Pasos(state, 100000 / Escala(), true));
            mejor(pequenaConDetalles, Pasos(state, kPasos + 1, true));
        }
    }
    state.counters["s_con_detalles"] = conDetalles;
    state.counters["s_sin_detalles"] = sinDetalles;
    state.counters["s_pequena_con_detalles"] = pequenaConDetalles;
    state.counters["pasos/sin_detalles"] = sinDetalles > 0 ? conDetalles / sinDetalles : 0;
    state.counters["pasos/pequena_con_detalles"] = pequenaConDetalles > 0 ? conDetalles / pequenaConDetalles : 0;
}

} // namespace

BENCHMARK(PasosClientes)->Iterations(1)->Unit(benchmark::kSecond);
