#include "ServiciosPrograma.h"

#include <ConexionesEmpresa.h>
#include <InstalacionInicial.h>
#include <ModuloDatos.h>
#include <QVNConexiones.h>
#include <QVNDatabase.h>
#include <SqlEngine.h>
#include <TForm.h>

namespace genew {

using namespace qvn;

TEnlaceServicios::TEnlaceServicios(TServiciosAplicacion &Servicios) : servicios_(Servicios)
{
    RegistrarServicioMensajes(this);
    servicios_.SetRegistroIncidencias(this);
}

TEnlaceServicios::~TEnlaceServicios()
{
    if (ServicioMensajes() == this)
        RegistrarServicioMensajes(nullptr);
    servicios_.SetRegistroIncidencias(nullptr);
}

void TEnlaceServicios::Mensaje(const QString &tipo, const QString &texto, QString &respuesta,
                               const QString &valorDefecto)
{
    servicios_.Mensaje(tipo, texto, respuesta, valorDefecto);
}

QString TEnlaceServicios::GradoSilencioProceso() const
{
    return servicios_.GradoSilencioProceso();
}

QString TEnlaceServicios::MensajeProceso() const
{
    return servicios_.MensajeProceso() + mensajeProceso_;
}

void TEnlaceServicios::SetMensajeProceso(const QString &texto)
{
    mensajeProceso_ = texto.mid(servicios_.MensajeProceso().size());
}

void TEnlaceServicios::GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                                      TComponent *Sender)
{
    if (!ModuloDatos)
        return;
    auto *form = dynamic_cast<TForm *>(Sender);
    ModuloDatos->GeneracionIncidenciaAplicacion(Descripcion, Condiciones, Sender, form ? form->Caption() : QString());
}

namespace {

TQVNDatabase *ConexionServicio(const QString &Nombre)
{
    TComponent *servicio = FormularioServicio(nullptr);
    return servicio ? dynamic_cast<TQVNDatabase *>(servicio->FindComponent(Nombre)) : nullptr;
}

} // namespace

bool ActivarBaseDatosEmpresa(int CodEmpresa)
{
    TQVNDatabase *database = ConexionServicio(QStringLiteral("Database"));
    if (!database)
        return false;
    const QString nombre = DatabaseNameEmpresa(CodEmpresa);
    try {
        sql::Engine &motor = sql::Engine::Instance();
        if (!motor.DatabaseExists(nombre))
            motor.CreateDatabase(nombre);
        database->Close();
        database->SetDatabaseName(nombre);
        database->Open();
        return true;
    } catch (const sql::SqlError &) {
        return false;
    }
}

bool AsegurarEmpresaInicial()
{
    TQVNDatabase *general = ConexionServicio(QStringLiteral("DatabaseGeneral"));
    if (!general || !ModuloDatos || !ModuloDatos->AsegurarTabla(QStringLiteral("EMPRESA")))
        return false;
    try {
        std::shared_ptr<sql::Connection> enlace = general->Conexion();
        auto consulta = enlace->Prepare(QStringLiteral("SELECT TOP 1 Codigo FROM EMPRESA"));
        consulta->Execute();
        if (consulta->Next())
            return true;
        enlace->Execute(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (1, ?, ?)"),
                        {NombreInstalacion, QStringLiteral("EMP1")});
        sql::Engine &motor = sql::Engine::Instance();
        if (!motor.DatabaseExists(DatabaseNameEmpresa(1)))
            motor.CreateDatabase(DatabaseNameEmpresa(1));
        return true;
    } catch (const sql::SqlError &) {
        return false;
    }
}

} // namespace genew
