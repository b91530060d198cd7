#include "DatosPrueba.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <platform/sql/SqlEngine.h>

#include <QDir>

using namespace qvn;

namespace {

TQVNDatabase *NuevaConexion(TComponent *formulario, const QString &nombre, const QString &base)
{
    auto *conexion = new TQVNDatabase(formulario);
    conexion->SetName(nombre);
    conexion->SetDatabaseName(base);
    return conexion;
}

} // namespace

DatosPrueba::DatosPrueba(bool CrearBases)
{
    Parametros->AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
    Parametros->NombreBaseDatosGeneral = QStringLiteral("QVNGENERAL");
    Parametros->AliasBaseDatosModelo = QStringLiteral("QVNMODELO");
    Parametros->PathBaseDatosGeneral = QDir::current().filePath(QStringLiteral("share/qvnpedidos"));
    sql::Engine &motor = sql::Engine::Instance();
    motor.SetDataFolder(Carpeta.Path());
    if (CrearBases) {
        motor.CreateDatabase(QStringLiteral("QVNGENERAL"));
        motor.CreateDatabase(QStringLiteral("QVNMODELO1"));
    }
    Formulario = std::make_unique<TComponent>();
    Formulario->SetName(QStringLiteral("fGENEINIC"));
    NuevaConexion(Formulario.get(), QStringLiteral("Database"), QStringLiteral("QVNMODELO1"));
    NuevaConexion(Formulario.get(), QStringLiteral("DatabaseGeneral"), QStringLiteral("QVNGENERAL"));
    NuevaConexion(Formulario.get(), QStringLiteral("DatabaseAlt"), QStringLiteral("QVNMODELO1"));
    RegistrarFormularioServicio(Formulario.get());
    RegistrarServicioMensajes(&Mensajes);
    RegistrarShowMessage([this](const QString &texto) {
        Mensajes.Mostrados << qvn::test::MensajesGuionados::TMostrado{"ShowMessage", texto};
    });
    TransaccionIniciada = false;
    TransaccionConError = false;
}

DatosPrueba::~DatosPrueba()
{
    if (TransaccionIniciada)
        FinalizarTransaccionSinCambiosSinConfirmar();
    TransaccionIniciada = false;
    TransaccionConError = false;
    RegistrarShowMessage({});
    RegistrarServicioMensajes(nullptr);
    RegistrarFormularioServicio(nullptr);
    Formulario.reset();
    sql::Engine::Instance().CloseAll();
}

TQVNDatabase *DatosPrueba::Database() const
{
    return dynamic_cast<TQVNDatabase *>(Formulario->FindComponent(QStringLiteral("Database")));
}

TQVNDatabase *DatosPrueba::DatabaseGeneral() const
{
    return dynamic_cast<TQVNDatabase *>(Formulario->FindComponent(QStringLiteral("DatabaseGeneral")));
}

QStringList DatosPrueba::Filas(const QString &Base, const QString &Sentencia) const
{
    auto conexion = sql::Engine::Instance().Open(Base);
    auto consulta = conexion->Prepare(Sentencia);
    consulta->Execute();
    QStringList filas;
    while (consulta->Next())
        filas << consulta->Value(0).toString();
    return filas;
}
