#include "Arranque.h"

#include <Application.h>
#include <ApplicationRegistry.h>
#include <ConexionesEmpresa.h>
#include <Geneinic.h>
#include <Identity.h>
#include <InicializacionParametros.h>
#include <ModuloDatos.h>
#include <ParametrosAplicacion.h>
#include <Pedimenu.h>
#include <QVNConexiones.h>
#include <QVNDatabase.h>
#include <ServiciosPrograma.h>
#include <SqlEngine.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <memory>

namespace qvn::app {

using namespace genew;

namespace {

std::unique_ptr<TEnlaceServicios> enlace;

void CrearSiFalta(const QString &Base)
{
    sql::Engine &motor = sql::Engine::Instance();
    if (!Base.isEmpty() && !motor.DatabaseExists(Base))
        motor.CreateDatabase(Base);
}

void Conexion(TComponent *Servicio, const QString &Nombre, const QString &Base)
{
    auto *conexion = new TQVNDatabase(Servicio);
    conexion->SetName(Nombre);
    conexion->SetServerName(ParametrosAplicacion.NombreServidorSQL);
    conexion->SetDatabaseName(Base);
    conexion->FormatoFechaSQL = ParametrosAplicacion.FormatoFechaSQL;
}

QStringList LineasArchivo(const QString &Ruta)
{
    QFile archivo(Ruta);
    if (!archivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(archivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TfPEDIMENU *Arrancar(const QStringList &Argumentos, int &CodigoSalida)
{
    CodigoSalida = 0;
    EntornoArranque entorno;
    entorno.Argumentos = Argumentos;
    entorno.RutaEjecutable = QCoreApplication::applicationFilePath();
    entorno.DirectorioTrabajo = QDir::currentPath();
    entorno.NombreUsuarioWindows = LoginUserName();
    if (QScreen *pantalla = QGuiApplication::primaryScreen())
        entorno.DPIAplicado = qRound(pantalla->logicalDotsPerInch());
    const ResultadoInicializacion inicio = InicializarParametrosAplicacion({}, entorno);

    const TParametrosAplicacion &P = ParametrosAplicacion;
    sql::Engine::Instance().SetDataFolder(P.NombreServidorSQL);
    CrearSiFalta(P.NombreBaseDatosGeneral);
    CrearSiFalta(P.AliasBaseDatosModelo);
    SesionAplicacion.IdiomaAplicacion = P.ParametroIdioma;
    SesionAplicacion.MapaZembroERP = LineasArchivo(QDir(P.DirectorioTrabajo).filePath(QStringLiteral("ZembroERP.MAP")));

    TComponent *aplicacion = &TApplicationRegistry::Instance();
    auto *servicio = TForm::Create<TfGENEINIC>(aplicacion);
    Conexion(servicio, QStringLiteral("Database"), DatabaseNameEmpresa(0));
    Conexion(servicio, QStringLiteral("DatabaseGeneral"), P.NombreBaseDatosGeneral);
    Conexion(servicio, QStringLiteral("DatabaseAlt"), DatabaseNameEmpresa(0));
    RegistrarFormularioServicio(servicio);
    enlace = std::make_unique<TEnlaceServicios>(servicio->Servicios());
    servicio->Servicios().SetNivelCapturaIncidencias(P.NivelCapturaIncidencias);
    Application().SetOnException([servicio](TComponent *Sender, const QString &Mensaje) {
        servicio->GestionExcepciones(Sender, Mensaje);
    });
    Application().AddTerminateHook([] { sql::Engine::Instance().Terminate(); });
    for (const QString &aviso : inicio.Avisos)
        servicio->ShowMessage(aviso);

    auto *principal = TForm::Create<TfPEDIMENU>(aplicacion);
    Application().SetMainForm(principal);
    principal->Show();
    if (Application().Terminated()) {
        CodigoSalida = principal->CodigoSalida() != 0 ? principal->CodigoSalida() : 1;
        return nullptr;
    }
    return principal;
}

void Terminar()
{
    Application().SetMainForm(nullptr);
    TApplicationRegistry::Instance().DestroyComponents();
    RegistrarFormularioServicio(nullptr);
    enlace.reset();
    sql::Engine::Instance().CloseAll();
}

} // namespace qvn::app
