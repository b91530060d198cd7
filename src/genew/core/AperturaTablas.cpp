#include "AperturaTablas.h"

#include "CreacionTablas.h"
#include "EstructuraTablas.h"
#include "ScriptTabla.h"
#include "ServicioSQL.h"
#include "TablasTemporales.h"
#include "TablasTemporalesSQL.h"
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/SchemaVersion.h>
#include <platform/sql/SqlEngine.h>
#include <platform/sql/Transaction.h>

#include <QHash>
#include <QMutex>

#include <optional>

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

// The engine connection of a table component, as its reading takes it.
std::shared_ptr<sql::Connection> ConexionTabla(TQVNTable &Tabla)
{
    if (TQVNDatabase *base = Tabla.Database(); base && base->Connected())
        return base->Conexion();
    if (!Tabla.ConnectionString().isEmpty())
        return AbrirCadenaConexion(Tabla.ConnectionString(), FormatoFechaSQLActual());
    return sql::Engine::Instance().Open(BaseDatosTabla(Tabla));
}

// The column lines of a table in the installation's structure text, the text
// read again only when one of its files changes.
QStringList LineasColumnasInstalacion(const QString &NombreTabla)
{
    static QMutex mutex;
    static QString firma;
    static QStringList lineas;
    QMutexLocker bloqueo(&mutex);
    const QString actual = FirmaArchivoCfgInstalacion();
    if (actual != firma) {
        lineas = LineasEstructura(GetArchivoCfgInstalacion().Texto);
        firma = actual;
    }
    return LineasDeTipo(BloqueTabla(lineas, NombreTabla, Qt::CaseInsensitive), QStringLiteral("C"));
}

// Brings a table made by an older version up to the installation's structure
// files (SentenciasCompletarTabla) in one transaction (the caller's when one
// is open). A table is looked at again only once its database's schema has
// changed, by this program or another; a temporary table, one the files do not
// describe and one not there yet are left alone. Why it could not be
// completed, else empty.
QString CompletarTabla(TQVNTable &Tabla, const TNombreTabla &Nombre)
{
    if (Nombre.Temporal || !EsNombreSQLValido(Nombre.Tabla))
        return {};
    // The tables looked at, by database and name, with the schema version they were looked at in.
    struct TRevisada
    {
        std::weak_ptr<const void> baseDatos;
        qint64 version = -1;
    };
    static QMutex mutex;
    static QHash<QString, TRevisada> revisadas;
    try {
        const std::shared_ptr<sql::Connection> motor = ConexionTabla(Tabla);
        const sql::SchemaVersion esquema = sql::SchemaVersionOf(*motor);
        const QString clave = QString::number(quintptr(esquema.database.get()), 16) + u'|' + Nombre.Tabla.toLower();
        {
            QMutexLocker bloqueo(&mutex);
            const auto it = revisadas.constFind(clave);
            if (esquema.version >= 0 && it != revisadas.cend() && it->version == esquema.version &&
                it->baseDatos.lock() == esquema.database)
                return {};
        }
        QList<ColumnaCatalogo> columnas;
        try {
            auto consulta = motor->Prepare(QStringLiteral("SELECT TOP 0 * FROM ") + Nombre.Tabla,
                                           sql::RunLimits{.oneStatement = true, .readOnly = true});
            consulta->Execute();
            for (int i = 0; i < consulta->ColumnCount(); ++i) {
                const sql::ColumnInfo &columna = consulta->Column(i);
                columnas.append({columna.name, columna.declaredType, QString::number(columna.size), columna.nullable});
            }
        } catch (const sql::SqlError &error) {
            if (error.kind() == sql::SqlError::Kind::MissingObject)
                return {}; // made from the current files when it is opened
            throw;
        }
        const QStringList sentencias = SentenciasCompletarTabla(Nombre.Tabla, LineasColumnasInstalacion(Nombre.Tabla),
                                                                columnas, ParametrosAplicacion.FechaVaciaSQL);
        if (!sentencias.isEmpty()) {
            std::optional<sql::Transaction> propia;
            if (!motor->InTransaction())
                propia.emplace(*motor);
            for (const QString &sentencia : sentencias)
                motor->Execute(sentencia, {}, sql::RunLimits{.oneStatement = true});
            if (propia)
                propia->Commit();
        }
        // A completion changes the version: the next opening looks once more and finds nothing to do.
        QMutexLocker bloqueo(&mutex);
        revisadas.insert(clave, {esquema.database, esquema.version});
    } catch (const std::exception &error) {
        return TextoExcepcion(error);
    }
    return {};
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
    const TComponent *servicio = FormularioServicio(&Tabla);
    const QString formulario = servicio ? servicio->Name() : QStringLiteral("fGENEINIC");
    // A table of an older version gains what the structure files now declare; one that cannot is opened as it
    // stands.
    if (const QString fallo = CompletarTabla(Tabla, nombre); !fallo.isEmpty())
        GeneracionIncidenciaAplicacion(fallo + QStringLiteral("\r\nTabla: ") + Tabla.TableName(),
                                       QStringLiteral("Al completar la tabla entrando en ") + formulario +
                                           QStringLiteral(" (AperturaTablaOK)"),
                                       &Tabla);
    QString motivo;
    try {
        Tabla.Open();
        return true;
    } catch (const std::exception &error) {
        motivo = TextoExcepcion(error);
    }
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
        base_->StartTransactionSinSincronizar();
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
