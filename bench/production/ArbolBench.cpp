// The component explosion tree against one plain recursive pass through
// SQLite's C API over the same COMPONEN rows, the sides taking turns in one
// run:
//  - "arbol_explosion/directo": the tree of article R, whose structure has
//    six levels (4, 5, 5, 5, 5 and 3 components under each item of the level
//    above: 10,624 links), built as the explosion form builds it: level by
//    level, one statement per item expanded, with each item's quantity per
//    unit of R (target at most 3). Past 10,000 items the building stops
//    before a further level, so neither side asks the leaves for components.
//    The plain pass reads each item's components by a prepared statement and
//    keeps the same items: article, route, level and cumulative quantity.
// Each side's wall time is its median over the rounds; the peak resident
// memory of the run is "pico_MB". QVN_BENCH_ESCALA divides the first level.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <production/rutas/ArbolComponentes.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

constexpr int kRondas = 3;
const int kRamas[] = {4, 5, 5, 5, 5, 3};

// R and its structure, each component an article of its own by the standard route.
int PrepararEstructura(sql::Connection &Empresa)
{
    Empresa.Execute(QStringLiteral("BEGIN TRANSACTION"));
    auto enlace = Empresa.Prepare(QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, "
                                                 "CodigoComponente, CodigoRutaComponente, Cantidad, Tipo) VALUES (?, "
                                                 "'', ?, ?, '', 2, 'Conjunto')"));
    QStringList padres{QStringLiteral("R")};
    int enlaces = 0;
    for (int nivel = 0; nivel < 6; ++nivel) {
        const int ramas = nivel == 0 ? std::max(1, kRamas[0] / bench::Escala()) : kRamas[nivel];
        QStringList hijos;
        for (const QString &padre : padres)
            for (int h = 1; h <= ramas; ++h) {
                const QString hijo = padre + u'.' + QString::number(h);
                enlace->Bind(0, padre);
                enlace->Bind(1, h * 10);
                enlace->Bind(2, hijo);
                enlace->Execute();
                hijos << hijo;
                ++enlaces;
            }
        padres = hijos;
    }
    Empresa.Execute(QStringLiteral("COMMIT TRANSACTION"));
    return enlaces;
}

struct TNodoPlano
{
    std::string Articulo, Ruta;
    int Nivel;
    double Cantidad;
};

// Depth first, as deep as the engine's side goes: six levels below the root.
void Recorrer(sqlite3_stmt *Componentes, const TNodoPlano &Nodo, std::vector<TNodoPlano> &Nodos)
{
    Nodos.push_back(Nodo);
    if (Nodo.Nivel > 6)
        return;
    std::vector<TNodoPlano> hijos;
    sqlite3_bind_text(Componentes, 1, Nodo.Articulo.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(Componentes, 2, Nodo.Ruta.c_str(), -1, SQLITE_STATIC);
    while (sqlite3_step(Componentes) == SQLITE_ROW)
        hijos.push_back({reinterpret_cast<const char *>(sqlite3_column_text(Componentes, 0)),
                         reinterpret_cast<const char *>(sqlite3_column_text(Componentes, 1)), Nodo.Nivel + 1,
                         sqlite3_column_double(Componentes, 3) * Nodo.Cantidad});
    sqlite3_reset(Componentes);
    for (const TNodoPlano &hijo : hijos)
        Recorrer(Componentes, hijo, Nodos);
}

void ArbolExplosion(benchmark::State &state)
{
    bench::ReiniciarPico();
    QTemporaryDir carpeta;
    bench::EntornoModulo entorno(carpeta.path());
    ExistenciaTablasOK({QStringLiteral("COMPONEN"), QStringLiteral("ARTICULO"), QStringLiteral("OPERCION")});
    const int enlaces = PrepararEstructura(*entorno.Empresa());
    sql::FunctionHost anfitrion;
    sqlite3 *plano = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
    sqlite3_stmt *componentes =
        bench::Preparar(plano, "SELECT CodigoComponente, CodigoRutaComponente, NumeroSecuencia, Cantidad, Tipo FROM "
                               "COMPONEN WHERE CodigoArticulo = ?1 AND CodigoRuta = ?2");
    int itemsMotor = 0, itemsDirecto = 0;
    QString hojaMotor;
    double hojaDirecto = 0;
    bench::CompararLados(
        state, "arbol_explosion/directo", kRondas, [] {},
        [&] {
            const TArbolComponentes arbol =
                ExplosionComponentes(QStringLiteral("R"), QString(), {}, [] { return false; });
            itemsMotor = int(arbol.Elementos.size());
            hojaMotor = arbol.Elementos.back().Cantidad.Normalized().ToString();
            return itemsMotor > 1;
        },
        [&] {
            std::vector<TNodoPlano> nodos;
            Recorrer(componentes, {"R", "", 1, 1.0}, nodos);
            itemsDirecto = int(nodos.size());
            hojaDirecto = nodos.back().Cantidad;
        },
        [&] { return itemsMotor == 0 || itemsDirecto == 0 || itemsMotor == itemsDirecto; });
    sqlite3_finalize(componentes);
    sqlite3_close_v2(plano);
    state.counters["enlaces"] = enlaces;
    state.counters["pico_MB"] = bench::PicoMB();
    state.SetLabel(QStringLiteral("motor %1 items (hoja %2), directo %3 items (hoja %4)")
                       .arg(itemsMotor)
                       .arg(hojaMotor)
                       .arg(itemsDirecto)
                       .arg(hojaDirecto)
                       .toStdString());
}

} // namespace

BENCHMARK(ArbolExplosion)->Iterations(1)->Unit(benchmark::kSecond);
