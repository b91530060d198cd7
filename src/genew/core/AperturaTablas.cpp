#include "AperturaTablas.h"

#include "CreacionTablas.h"
#include "ServicioSQL.h"
#include "TablasTemporales.h"
#include "TablasTemporalesSQL.h"
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/SqlEngine.h>

#include <QHash>

namespace qvn {

namespace {

// The database a table component is bound to.
QString BaseDatosTabla(const TQVNTable &Tabla)
{
    if (Tabla.Database())
        return Tabla.Database()->DatabaseName();
    if (!Tabla.ConnectionString().isEmpty())
        return ValorCadenaConexion(Tabla.ConnectionString(), QStringLiteral("Initial Catalog"));
    return QString(Tabla.DatabaseName()).remove(u'?');
}

// Points the component at its temporary table in the general database: the
// short name of its owner and instance, empty when none could be registered.
QString NombrarTablaTemporal(TQVNTable &Tabla, const QString &ArchivoDATABASETXT, const QString &CodigoUsuario)
{
    const QString propietario = Tabla.Owner() ? Tabla.Owner()->Name() : QStringLiteral("Unknown");
    const QString nombre = NombreTablaTemporal(propietario, InstanciaTablaTemporal(ArchivoDATABASETXT), CodigoUsuario);
    if (!nombre.isEmpty()) {
        Tabla.SetDatabaseName(NombreConexionSQL(ConexionDatabaseGeneral));
        Tabla.SetTableName(NombreTablaReal(nombre));
    }
    return nombre;
}

} // namespace

bool AperturaTablaOK(TQVNTable &Tabla)
{
    if (Tabla.Active())
        return true;
    // The name as the component resolved it: every step below reads this one answer.
    const TNombreTabla nombre = Tabla.NombreTabla();
    if (!nombre.Temporal && !Tabla.DatabaseName().startsWith(u'?'))
        Tabla.SetDatabaseName(NombreConexionSQL(nombre.General ? ConexionDatabaseGeneral : ConexionDatabase));
    QString motivo;
    try {
        Tabla.Open();
        return true;
    } catch (const std::exception &error) {
        motivo = TextoExcepcion(error);
    }
    const TComponent *servicio = FormularioServicio(&Tabla);
    const QString formulario = servicio ? servicio->Name() : QStringLiteral("fGENEINIC");
    if (EsErrorAperturaTablaInexistente(motivo)) {
        Tabla.Close();
        if (CreacionTablaSQLOk(nombre, QStringLiteral("?") + BaseDatosTabla(Tabla))) {
            try {
                Tabla.Open();
                return true;
            } catch (const std::exception &error) {
                motivo = TextoExcepcion(error);
            }
        }
        GeneracionIncidenciaAplicacion(motivo + QStringLiteral("\r\nTabla: ") + Tabla.TableName() + u'(' +
                                           Tabla.Name() + u')' + QStringLiteral(" DataBase: ") + BaseDatosTabla(Tabla),
                                       QStringLiteral("Al crear la tabla entrando en ") + formulario +
                                           QStringLiteral(" (AperturaTablaOK)"),
                                       &Tabla);
        return false;
    }
    GeneracionIncidenciaAplicacion(
        motivo, QStringLiteral("Al entrar en ") + formulario + QStringLiteral(" (AperturaTablaOK)"), &Tabla);
    MensajeError(QStringLiteral("TRADUCIR: ") + motivo + QStringLiteral(" Tabla: ") + Tabla.TableName());
    return false;
}

bool CreacionTablaOK(TQVNTable &Tabla, const QString &ArchivoDATABASETXT, const QString &CodigoUsuario)
{
    Tabla.Close();
    if (!EsTextoTablaTemporal(ArchivoDATABASETXT))
        return CreacionTablaSQLOk(Tabla.NombreTabla(), QStringLiteral("?") + BaseDatosTabla(Tabla), ArchivoDATABASETXT);
    const QString nombre = NombrarTablaTemporal(Tabla, ArchivoDATABASETXT, CodigoUsuario);
    if (nombre.isEmpty())
        return false;
    if (!CreacionTablaSQLOk(nombre, ConexionDatabaseGeneral, ArchivoDATABASETXT))
        return false;
    try {
        Tabla.Open();
    } catch (const std::exception &error) {
        MensajeError(QStringLiteral("¡Imposible crear la tabla temporal! Motivo: ") + TextoExcepcion(error));
        return false;
    }
    return true;
}

bool AperturaTablaTemporalProcesoOK(TQVNTable &Tabla, const QString &ArchivoDATABASETXT, const QString &CodigoUsuario)
{
    // The tables this process made: the general database's file and the table's name, with the text it was made from.
    static QHash<QString, QString> hechas;
    Tabla.Close();
    const QString nombre = NombrarTablaTemporal(Tabla, ArchivoDATABASETXT, CodigoUsuario);
    if (nombre.isEmpty())
        return false;
    const QString clave = sql::Engine::Instance().PathOf(BaseDatosTabla(Tabla)) + u'|' + Tabla.TableName();
    if (hechas.value(clave) == ArchivoDATABASETXT) {
        try {
            Tabla.EmptyTable();
            Tabla.Open();
            return true;
        } catch (const std::exception &) {
            // Dropped meanwhile: made anew below.
            Tabla.Close();
        }
    }
    if (!CreacionTablaOK(Tabla, ArchivoDATABASETXT, CodigoUsuario))
        return false;
    hechas.insert(clave, ArchivoDATABASETXT);
    return true;
}

TEscrituraEnBloque::TEscrituraEnBloque() : base_(ConexionServicio(ConexionDatabaseGeneral))
{
    if (base_ && !base_->InTransaction()) {
        base_->StartTransaction();
        propia_ = true;
    }
}

TEscrituraEnBloque::~TEscrituraEnBloque()
{
    if (!propia_)
        return;
    try {
        base_->Commit();
    } catch (const std::exception &) {
        try {
            base_->Rollback();
        } catch (const std::exception &) {
            // Nothing more can be done for a temporary table.
        }
    }
}

void VaciarTabla(TQVNTable &Tabla)
{
    const TDataSetState estado = Tabla.State();
    if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey)
        Tabla.Cancel();
    try {
        Tabla.EmptyTable();
        return;
    } catch (const std::exception &) {
        // Falls back to deleting row by row.
    }
    bool fallos = false;
    try {
        Tabla.First();
        while (!Tabla.Eof()) {
            try {
                Tabla.Delete();
            } catch (const std::exception &) {
                fallos = true;
                Tabla.Next();
            }
        }
    } catch (const std::exception &) {
        fallos = true;
    }
    if (fallos)
        MensajeAviso(QStringLiteral("¡La tabla ") + Tabla.Name() + u'(' + Tabla.TableName() +
                     QStringLiteral(") no se ha sido vaciada completamente!"));
}

void InicializarDatosTemporales(TQVNTable &Tabla)
{
    if (Tabla.Active())
        Tabla.Refresh();
    EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") + Tabla.TableName() + QStringLiteral("  WHERE IdSesion = ") +
                             QString::number(IdProcesoServidor()),
                         ConexionDatabase);
    Tabla.SetRange({IdProcesoServidor()}, {IdProcesoServidor()});
}

} // namespace qvn
