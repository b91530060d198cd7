// CopiarGAEnTabla of two groups (overwriting) over a table of 20,000 rows
// against one of 1,000, in one run: the time per row with the large table
// over the time with the small one (counter "grande/pequena"; target at most
// 1.5).
#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

constexpr int kRondas = 3;

// Every question is answered "SI": copy, and overwrite what is there.
class SiATodo : public IServicioMensajes
{
public:
    void Mensaje(const QString &Tipo, const QString &, QString &Respuesta, const QString &) override
    {
        if (Tipo == u"C")
            Respuesta = QStringLiteral("SI");
    }
    QString GradoSilencioProceso() const override { return {}; }
    QString MensajeProceso() const override { return {}; }
    void SetMensajeProceso(const QString &) override {}
};

// A data folder with table ARTICULO of Filas rows and two groups.
struct Entorno
{
    Entorno(const QString &carpeta, int Filas) : filas(Filas)
    {
        ParametrosAplicacion.PathBaseDatosGeneral =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../share/qvnpedidos"));
        ParametrosAplicacion.DirectorioTrabajo = carpeta + QLatin1Char('/');
        ParametrosAplicacion.AliasBaseDatosModelo = QStringLiteral("QVNMODELO");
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
        RegistrarServicioMensajes(&respuestas);
        ParametrosAplicacion.ParametroUsuario = QStringLiteral("ADMIN");
        ParametrosAplicacion.ParametroClaveAcceso = QStringLiteral("clave-admin");
        modulo = std::make_unique<TModuloDatos>();
        ExistenciaTablasOK({QStringLiteral("GRANTAB"), QStringLiteral("GRANALIS")});
        const auto e = Empresa();
        e->Execute(QStringLiteral("CREATE TABLE ARTICULO (Codigo VARCHAR(20) NOT NULL, "
                                  "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))"));
        e->Execute(QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo) VALUES ('G1', 'FAMILIA'), "
                                  "('G2', 'ZONA')"));
        e->Execute(QStringLiteral("BEGIN"));
        for (int i = 1; i <= Filas; ++i)
            e->Execute(QStringLiteral("INSERT INTO ARTICULO (Codigo) VALUES (?)"),
                       {QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0'))});
        e->Execute(QStringLiteral("COMMIT"));
        tabla = std::make_unique<TQVNTable>(nullptr);
        tabla->SetDatabaseName(QStringLiteral("Database"));
        tabla->SetTableName(QStringLiteral("ARTICULO"));
        tabla->Open();
    }
    ~Entorno()
    {
        tabla.reset();
        modulo.reset();
        RegistrarServicioMensajes(nullptr);
        RegistrarFormularioServicio(nullptr);
        sql::Engine::Instance().CloseAll();
    }
    std::shared_ptr<sql::Connection> Empresa() { return ConexionServicio(QStringLiteral("Database"))->Conexion(); }
    // Nanoseconds per row of one copy.
    double Copiar()
    {
        QElapsedTimer reloj;
        reloj.start();
        if (!modulo->CopiarGAEnTabla(tabla.get(), {QStringLiteral("G1|FAMILIA"), QStringLiteral("G2|ZONA")}))
            return -1;
        return double(reloj.nsecsElapsed()) / filas;
    }

    int filas;
    TComponent servicio;
    SiATodo respuestas;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TQVNTable> tabla;
};

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void CopiaGrupos(benchmark::State &state)
{
    std::vector<double> pequena, grande;
    for (auto _ : state) {
        for (const auto &[filas, tiempos] : {std::pair{1000, &pequena}, {20000, &grande}}) {
            QTemporaryDir carpeta;
            Entorno e(carpeta.path(), filas);
            for (int ronda = 0; ronda < kRondas; ++ronda) {
                const double t = e.Copiar();
                if (t < 0)
                    state.SkipWithError("the copy failed");
                tiempos->push_back(t);
            }
        }
    }
    state.counters["pequena ns/fila"] = Mediana(pequena);
    state.counters["grande ns/fila"] = Mediana(grande);
    state.counters["grande/pequena"] = Mediana(grande) / Mediana(pequena);
}

} // namespace

BENCHMARK(CopiaGrupos)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
