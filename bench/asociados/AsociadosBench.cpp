// EliminarRegistrosAsociados with 200,000 rows in each of the seven attached
// tables against 2,000, in one run: the time per deleted row with the large
// tables over the time with the small ones (counter "grande/pequena"; target
// at most 1.5). Every deleted row has one attached row in each table; the
// rows are put back between rounds.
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

constexpr int kBorrados = 200;
constexpr int kRondas = 5;

class Silencio : public IServicioMensajes
{
public:
    void Mensaje(const QString &, const QString &, QString &, const QString &) override {}
    QString GradoSilencioProceso() const override { return {}; }
    QString MensajeProceso() const override { return {}; }
    void SetMensajeProceso(const QString &) override {}
};

// A data folder with the attached tables holding Filas rows each, spread
// over as many keys of table DOCUMENTO.
struct Entorno
{
    Entorno(const QString &carpeta, int Filas)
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
        RegistrarServicioMensajes(&silencio);
        ParametrosAplicacion.ParametroUsuario = QStringLiteral("ADMIN");
        ParametrosAplicacion.ParametroClaveAcceso = QStringLiteral("clave-admin");
        modulo = std::make_unique<TModuloDatos>();
        ExistenciaTablasOK({QStringLiteral("RESPDOC"), QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB"),
                            QStringLiteral("GRANTAB"), QStringLiteral("CONTACTO"), QStringLiteral("RELACION"),
                            QStringLiteral("EXTRADATA")});
        Empresa()->Execute(QStringLiteral("CREATE TABLE DOCUMENTO (Numero INTEGER NOT NULL, "
                                          "CONSTRAINT DOCUMENTO_Clave1 PRIMARY KEY (Numero))"));
        Empresa()->Execute(QStringLiteral("BEGIN"));
        for (int i = 1; i <= Filas; ++i)
            Adjuntar(i);
        for (int i = 1; i <= kBorrados; ++i)
            Empresa()->Execute(QStringLiteral("INSERT INTO DOCUMENTO (Numero) VALUES (?)"), {i});
        Empresa()->Execute(QStringLiteral("COMMIT"));
        tabla = std::make_unique<TQVNTable>(nullptr);
        tabla->SetDatabaseName(QStringLiteral("Database"));
        tabla->SetTableName(QStringLiteral("DOCUMENTO"));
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
    // One attached row of document i in every table.
    void Adjuntar(int i)
    {
        const QString k = QString::number(i);
        const auto e = Empresa();
        e->Execute(QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla) VALUES ('DOCUMENTO', ?)"), {k + "|"});
        e->Execute(
            QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) VALUES ('DOCUMENTO', ?, 'x')"), {k});
        e->Execute(
            QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto) VALUES ('DOCUMENTO', ?, 'x')"),
            {k});
        e->Execute(
            QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('DOCUMENTO', ?, 'x')"),
            {k});
        e->Execute(QStringLiteral(
                       "INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto) VALUES ('DOCUMENTO', ?, 'x')"),
                   {k});
        e->Execute(QStringLiteral("INSERT INTO RELACION (NombreTablaA, ClaveTablaA, NombreTablaB, ClaveTablaB) "
                                  "VALUES ('PEDIDO', ?, 'DOCUMENTO', ?)"),
                   {k, k});
        e->Execute(QStringLiteral("INSERT INTO EXTRADATA (FKeyNombreTabla, FKeyClaveRegistro, NombreDato) VALUES "
                                  "('DOCUMENTO', ?, 'x')"),
                   {k});
    }
    // Nanoseconds per row for the attached rows of documents 1..kBorrados.
    double Borrar()
    {
        QElapsedTimer reloj;
        reloj.start();
        for (tabla->First(); !tabla->Eof(); tabla->Next())
            if (!modulo->EliminarRegistrosAsociados(tabla.get()))
                return -1;
        const double tiempo = double(reloj.nsecsElapsed()) / kBorrados;
        Empresa()->Execute(QStringLiteral("BEGIN"));
        for (int i = 1; i <= kBorrados; ++i)
            Adjuntar(i);
        Empresa()->Execute(QStringLiteral("COMMIT"));
        return tiempo;
    }

    TComponent servicio;
    Silencio silencio;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TQVNTable> tabla;
};

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Asociados(benchmark::State &state)
{
    std::vector<double> pequena, grande;
    for (auto _ : state) {
        for (const auto &[filas, tiempos] : {std::pair{2000, &pequena}, {200000, &grande}}) {
            QTemporaryDir carpeta;
            Entorno e(carpeta.path(), filas);
            for (int ronda = 0; ronda < kRondas; ++ronda) {
                const double t = e.Borrar();
                if (t < 0)
                    state.SkipWithError("an attached row was not deleted");
                tiempos->push_back(t);
            }
        }
    }
    state.counters["pequena ns/fila"] = Mediana(pequena);
    state.counters["grande ns/fila"] = Mediana(grande);
    state.counters["grande/pequena"] = Mediana(grande) / Mediana(pequena);
}

} // namespace

BENCHMARK(Asociados)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
