/*
 * Builds and takes down the process-wide state that a data benchmark runs on, and holds the two
 * timing helpers. The constructor fills the global parameters, then opens the connections,
 * registers the services and builds the data module; the destructor goes back from the module to
 * the engine. Parameters, registrations and engine are global, so two of these objects must not be
 * alive at once.
 */
#include <bench/support/EntornoBench.h>

#include <genew/core/ServicioSQL.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <ctime>

namespace qvn::bench {

EntornoModulo::EntornoModulo(const QString &Carpeta, const QString &RespuestaPreguntas) : mensajes_(RespuestaPreguntas)
{
    // Taken from the executable's own folder, so the result does not depend on the directory the
    // benchmark is started in.
    ParametrosAplicacion.PathBaseDatosGeneral =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../share/qvnpedidos"));
    ParametrosAplicacion.DirectorioTrabajo = Carpeta + QLatin1Char('/');
    ParametrosAplicacion.AliasBaseDatosModelo = QStringLiteral("QVNMODELO");
    ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
    sql::Engine &engine = sql::Engine::Instance();
    engine.SetDataFolder(Carpeta);
    // A folder used before keeps its databases; creation happens just for those it lacks.
    for (const QString &base : {QStringLiteral("QVNGENERAL"), QStringLiteral("QVNMODELO1")})
        if (!engine.DatabaseExists(base))
            engine.CreateDatabase(base);
    servicio_.SetName(QStringLiteral("fGENEINIC"));
    // The alternative connection starts on the company, as a company's activation leaves it.
    for (const auto &[nombre, base] : {std::pair{QStringLiteral("Database"), QStringLiteral("QVNMODELO1")},
                                       {QStringLiteral("DatabaseAlt"), QStringLiteral("QVNMODELO1")},
                                       {QStringLiteral("DatabaseGeneral"), QStringLiteral("QVNGENERAL")}}) {
        auto *conexion = new TQVNDatabase(&servicio_);
        conexion->SetName(nombre);
        conexion->SetDatabaseName(base);
        conexion->Open();
    }
    RegistrarFormularioServicio(&servicio_);
    RegistrarServicioMensajes(&mensajes_);
    ParametrosAplicacion.ParametroUsuario = QStringLiteral("ADMIN");
    ParametrosAplicacion.ParametroClaveAcceso = QStringLiteral("clave-admin");
    ReiniciarModulo();
}

void EntornoModulo::ReiniciarModulo()
{
    // The old module is destroyed before the new one is built, which a plain assignment would do
    // the other way round. References obtained from Modulo() dangle after this.
    modulo_.reset();
    modulo_ = std::make_unique<TModuloDatos>();
}

EntornoModulo::~EntornoModulo()
{
    // The module goes first, while the connections and the message service it was built over are
    // still registered.
    modulo_.reset();
    RegistrarServicioMensajes(nullptr);
    RegistrarFormularioServicio(nullptr);
    sql::Engine::Instance().CloseAll();
}

std::shared_ptr<sql::Connection> EntornoModulo::Empresa() const
{
    return ConexionServicio(QStringLiteral("Database"))->Conexion();
}

std::shared_ptr<sql::Connection> EntornoModulo::General() const
{
    return ConexionServicio(QStringLiteral("DatabaseGeneral"))->Conexion();
}

double Mediana(std::vector<double> Tiempos)
{
    // Sorting works on the by-value copy, so the caller keeps its order. An even count gives the
    // upper middle: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and index 2 yields 3.
    if (Tiempos.empty())
        return 0;
    std::sort(Tiempos.begin(), Tiempos.end());
    return Tiempos[Tiempos.size() / 2];
}

double SegundosCPUHilo()
{
    // Just the difference of two readings on the same thread means something; work handed to other
    // threads is not counted.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace qvn::bench
