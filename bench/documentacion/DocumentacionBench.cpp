// The walk to the next documented record of a table (pbSiguiente) with
// 200,000 documented keys against 2,000, in one run: the time per step with
// the many keys over the time with the few (counter "grande/pequena"; target
// at most 1.5). Half the keys have a linked document, the other half an
// attached file, so every step looks in both tables.
#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/documentacion/DatosDocumentacion.h>
#include <platform/sql/SqlEngine.h>
#include <platform/sql/Transaction.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

constexpr int kPasos = 1000;
constexpr int kRondas = 5;

QString Clave(int i)
{
    return QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'));
}

struct Entorno
{
    Entorno(const QString &carpeta, int Claves)
    {
        ParametrosAplicacion.PathBaseDatosGeneral =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../share/qvnpedidos"));
        ParametrosAplicacion.DirectorioTrabajo = carpeta + QLatin1Char('/');
        sql::Engine &engine = sql::Engine::Instance();
        engine.SetDataFolder(carpeta);
        for (const QString &base : {QStringLiteral("QVNGENERAL"), QStringLiteral("QVNMODELO1")})
            if (!engine.DatabaseExists(base))
                engine.CreateDatabase(base);
        servicio.SetName(QStringLiteral("fGENEINIC"));
        for (const auto &[nombre, base] : {std::pair{QStringLiteral("Database"), QStringLiteral("QVNMODELO1")},
                                           {QStringLiteral("DatabaseGeneral"), QStringLiteral("QVNGENERAL")}}) {
            auto *conexion = new TQVNDatabase(&servicio);
            conexion->SetName(nombre);
            conexion->SetDatabaseName(base);
            conexion->Open();
        }
        RegistrarFormularioServicio(&servicio);
        ExistenciaTablasOK({QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB")});
        const auto empresa = ConexionServicio(QStringLiteral("Database"))->Conexion();
        sql::Transaction transaccion(*empresa);
        for (int i = 0; i < Claves; ++i)
            empresa->Execute(i % 2 ? QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) "
                                                    "VALUES ('PEDIDO', ?, 'x')")
                                   : QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto) "
                                                    "VALUES ('PEDIDO', ?, 'x')"),
                             {Clave(i)});
        transaccion.Commit();
    }
    ~Entorno()
    {
        RegistrarFormularioServicio(nullptr);
        sql::Engine::Instance().CloseAll();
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

    TComponent servicio;
};

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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
    state.counters["pequena ns/paso"] = Mediana(pequena);
    state.counters["grande ns/paso"] = Mediana(grande);
    state.counters["grande/pequena"] = Mediana(grande) / Mediana(pequena);
}

} // namespace

BENCHMARK(Siguiente)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
