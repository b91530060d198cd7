// The walk to the next documented record of a table (pbSiguiente) with
// 200,000 documented keys against 2,000, in one run: the time per step with
// the many keys over the time with the few (counter "grande/pequena"; target
// at most 1.5). Half the keys have a linked document, the other half an
// attached file, so every step looks in both tables.
#include <bench/support/EntornoBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/documentacion/DatosDocumentacion.h>
#include <platform/sql/Transaction.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

constexpr int kPasos = 1000;
constexpr int kRondas = 5;

QString Clave(int i)
{
    return QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'));
}

struct Entorno : bench::EntornoModulo
{
    Entorno(const QString &carpeta, int Claves) : EntornoModulo(carpeta)
    {
        ExistenciaTablasOK({QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB")});
        const auto empresa = Empresa();
        sql::Transaction transaccion(*empresa);
        for (int i = 0; i < Claves; ++i)
            empresa->Execute(i % 2 ? QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) "
                                                    "VALUES ('PEDIDO', ?, 'x')")
                                   : QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto) "
                                                    "VALUES ('PEDIDO', ?, 'x')"),
                             {Clave(i)});
        transaccion.Commit();
    }
    // Nanoseconds per step of the walk from the first key on.
    static double Recorrer()
    {
        QString clave = Clave(0);
        QElapsedTimer reloj;
        reloj.start();
        for (int paso = 0; paso < kPasos; ++paso) {
            const std::optional<QString> siguiente =
                TDocumentacionRegistro(QStringLiteral("PEDIDO"), clave).ClaveDocumentada(TMovimientoClave::Siguiente);
            if (!siguiente || *siguiente != Clave(paso + 1))
                return -1;
            clave = *siguiente;
        }
        return double(reloj.nsecsElapsed()) / kPasos;
    }
};

void Siguiente(benchmark::State &state)
{
    std::vector<double> pequena, grande;
    for (auto _ : state) {
        for (const auto &[claves, tiempos] : {std::pair{2000, &pequena}, {200000, &grande}}) {
            QTemporaryDir carpeta;
            Entorno e(carpeta.path(), claves);
            for (int ronda = 0; ronda < kRondas; ++ronda) {
                const double t = Entorno::Recorrer();
                if (t < 0)
                    state.SkipWithError("the walk missed a documented key");
                tiempos->push_back(t);
            }
        }
    }
    state.counters["pequena ns/paso"] = bench::Mediana(pequena);
    state.counters["grande ns/paso"] = bench::Mediana(grande);
    state.counters["grande/pequena"] = bench::Mediana(grande) / bench::Mediana(pequena);
}

} // namespace

BENCHMARK(Siguiente)->Iterations(1)->Unit(benchmark::kMillisecond);
