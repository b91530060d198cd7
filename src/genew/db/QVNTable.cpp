/*
 * Keeps a block of a table's rows in memory and replaces it as the caller moves past its ends.
 * ConstruirSQLBloque writes the SELECT for a movement or search from the key columns, the range
 * and the filters; the helper query aux_ runs it and CopiarBloque takes its rows over. fBOF and
 * fEOF tell whether the block touches the table's ends, and fNumRegistrosBloque whether the table
 * is read in blocks or whole. The key must be known first, so the index catalogue is read before
 * the statements are built. Editing adds a named record lock and a retry of a failed post.
 */
#include "QVNTable.h"

#include "QVNComponents.h"
#include "QVNConexiones.h"
#include "QVNDataSource.h"
#include "QVNDatabase.h"
#include "RegistroModificado.h"
#include "VacioTipado.h"
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/data/NullVariant.h>
#include <platform/rtl/Exceptions.h>

#include <platform/rtl/ScopeGuard.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SchemaVersion.h>
#include <platform/sql/SqlEngine.h>

#include <QHash>
#include <QMutex>
#include <QScopedValueRollback>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace qvn {

namespace {

// The block size that stands for a whole read. Bof, Eof and the moves compare fNumRegistrosBloque
// with this very text to tell whether rows may lie beyond those in memory.
const QString CienPorCien = QStringLiteral("100 PERCENT");
const QString Y = QStringLiteral(" AND ");

// The last line break closes a line rather than opening another, so one empty piece at the end is
// dropped. One alone: a key text whose last value is empty ends in two breaks and keeps that empty
// value.
QStringList Lineas(const QString &texto)
{
    QStringList lineas = texto.split(CRLF);
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    return lineas;
}

// A key value in the key text, one line each: its own line breaks are written
// as a backslash and "r" or "n", and its backslashes doubled.
QString LineaClave(const QString &valor)
{
    QString linea;
    linea.reserve(valor.size());
    for (const QChar c : valor)
        linea += c == u'\\'   ? QStringLiteral("\\\\")
                 : c == u'\r' ? QStringLiteral("\\r")
                 : c == u'\n' ? QStringLiteral("\\n")
                              : QString(c);
    return linea;
}

// Undoes LineaClave: a backslash gives way to what the next character stands for, so a doubled one
// comes back single. A backslash at the very end has nothing after it and is kept as it is.
QString ValorDeLineaClave(const QString &linea)
{
    QString valor;
    valor.reserve(linea.size());
    for (qsizetype i = 0; i < linea.size(); ++i) {
        if (linea[i] != u'\\' || i + 1 == linea.size()) {
            valor += linea[i];
            continue;
        }
        // The index steps over the marker too, so the second of two backslashes is not read as the
        // start of another pair.
        const QChar marca = linea[++i];
        valor += marca == u'r' ? QChar(u'\r') : marca == u'n' ? QChar(u'\n') : marca;
    }
    return valor;
}

// The key values of a key text.
QStringList ValoresDeTextoClave(const QString &texto)
{
    QStringList valores = Lineas(texto);
    for (QString &valor : valores)
        valor = ValorDeLineaClave(valor);
    return valores;
}

// Conditions are built with the joining " AND " after each term; this takes off the one left over
// when no term follows.
QString QuitarYFinal(QString texto)
{
    if (texto.endsWith(Y))
        texto.chop(Y.size());
    return texto;
}

// What was read of a table's schema: its indexes and the types of its
// columns, kept per database while its schema version stays (any table,
// column or index created, altered or dropped reads them again).
struct TEsquemaTabla
{
    std::weak_ptr<const void> baseDatos;
    // A key is made just for versions from 0 up, so a fresh entry with -1 does not pass for a
    // valid one.
    qint64 version = -1;
    // No value means not read yet; an empty list means read, and the table has no index of its own
    // name.
    std::optional<QStringList> indices;
    std::optional<QHash<QString, QString>> tipos;
};

struct TEsquemasTablas
{
    // Guards the map, which tables on different threads share.
    QMutex mutex;
    QHash<QString, TEsquemaTabla> tablas; // by database and table name
};

TEsquemasTablas &EsquemasTablas()
{
    static TEsquemasTablas esquemas;
    return esquemas;
}

// One change of a table's name, index or key reads its database's schema
// version once: the readings it makes (indexes, key types) belong together,
// and each asking of the version is a statement with its own file lock.
class TLecturaEsquema
{
public:
    // Readings nest: SetTableName opens one and CargarClaveIndice another inside it, and both use
    // the version asked by the first that needed it.
    TLecturaEsquema() { ++Actual().abiertas; }
    ~TLecturaEsquema()
    {
        // The outermost reading clears the state, which also lets go of the connection it was
        // holding.
        if (--Actual().abiertas == 0)
            Actual() = TEstado{};
    }
    TLecturaEsquema(const TLecturaEsquema &) = delete;
    TLecturaEsquema &operator=(const TLecturaEsquema &) = delete;

    // Outside a reading the version is asked at each call. Inside one it is asked the first time
    // and again if another connection comes in, since one remembered version serves a single
    // connection.
    static sql::SchemaVersion De(const std::shared_ptr<sql::Connection> &Conexion)
    {
        TEstado &estado = Actual();
        if (estado.abiertas == 0)
            return sql::SchemaVersionOf(*Conexion);
        if (estado.conexion != Conexion) {
            estado.conexion = Conexion;
            estado.version = sql::SchemaVersionOf(*Conexion);
        }
        return estado.version;
    }

private:
    struct TEstado
    {
        int abiertas = 0;
        std::shared_ptr<sql::Connection> conexion;
        sql::SchemaVersion version;
    };
    static TEstado &Actual()
    {
        // Kept per thread, so a reading open on one thread does not make another reuse its
        // version.
        static thread_local TEstado estado;
        return estado;
    }
};

// The schema kept of a table of the component's database, when still
// valid, and where to keep a new reading.
class TEsquemaGuardado
{
public:
    // The key stays empty without a connected component, for a name holding a dot, or when no
    // version could be had. Leer then finds nothing and Guardar keeps nothing, so the caller reads
    // the schema from the database.
    TEsquemaGuardado(TQVNDatabase *database, const QString &tabla)
    {
        if (!database || !database->Connected() || tabla.contains(u'.'))
            return;
        if (const std::shared_ptr<sql::Connection> enlace = database->Conexion())
            esquema_ = TLecturaEsquema::De(enlace);
        // The database's address in hexadecimal and the table name. An address can be used again
        // by a later database, which is why Vigente also compares the database itself.
        if (esquema_.version >= 0)
            clave_ = QString::number(quintptr(esquema_.database.get()), 16) + u'|' + tabla;
    }
    std::optional<TEsquemaTabla> Leer() const
    {
        if (clave_.isEmpty())
            return std::nullopt;
        TEsquemasTablas &esquemas = EsquemasTablas();
        QMutexLocker bloqueo(&esquemas.mutex);
        const auto it = esquemas.tablas.constFind(clave_);
        if (it == esquemas.tablas.cend() || !Vigente(*it))
            return std::nullopt;
        // Returned as a copy, since another thread may change the entry once the lock is released.
        return *it;
    }
    // Cambiar runs with the mutex held, so it must not come back to this cache.
    void Guardar(const std::function<void(TEsquemaTabla &)> &Cambiar)
    {
        if (clave_.isEmpty())
            return;
        TEsquemasTablas &esquemas = EsquemasTablas();
        QMutexLocker bloqueo(&esquemas.mutex);
        TEsquemaTabla &guardado = esquemas.tablas[clave_];
        // An outdated entry is replaced whole before the change, so indexes of one schema version
        // are not left beside column types of another.
        if (!Vigente(guardado))
            guardado = TEsquemaTabla{esquema_.database, esquema_.version, std::nullopt, std::nullopt};
        Cambiar(guardado);
    }

private:
    bool Vigente(const TEsquemaTabla &guardado) const
    {
        // The entry holds its database weakly and so does not keep it alive. Once that database is
        // gone, lock gives null and the entry no longer matches a living one.
        return guardado.version == esquema_.version && guardado.baseDatos.lock() == esquema_.database;
    }
    sql::SchemaVersion esquema_;
    QString clave_;
};

bool EsCampoFecha(TFieldType tipo)
{
    return tipo == TFieldType::ftDate || tipo == TFieldType::ftTime || tipo == TFieldType::ftDateTime;
}

bool EsCampoTexto(TFieldType tipo)
{
    return tipo == TFieldType::ftString || tipo == TFieldType::ftFixedChar || tipo == TFieldType::ftWideString ||
           tipo == TFieldType::ftMemo || tipo == TFieldType::ftWideMemo;
}

int EnteroDef(QStringView texto, int defecto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : defecto;
}

// A key value given as text in its field's type, as the search of the loaded
// rows would turn it at every row it compares; given as it came when it does not
// turn or turns Null, so it matches exactly what it matched before.
QVariant ClaveTipada(const TField *Campo, const QVariant &Valor)
{
    // Texts for text fields, and values that did not come as text, need no turning.
    if (!Campo || Campo->IsText() || Valor.typeId() != QMetaType::QString)
        return Valor;
    try {
        const QVariant tipada = Campo->Coerce(Valor);
        return tipada.isValid() && !tipada.isNull() ? tipada : Valor;
    } catch (const Exception &) {
        return Valor;
    }
}

// The open detail tables of a table's data source, each with its key text.
using TPosicionesDetalle = std::vector<std::pair<TQVNTable *, QString>>;

// Looks among the components of the table's owner, so a detail table that belongs to another owner
// is not found. The positions are kept as key texts because the detail's rows may be replaced
// before it returns to them.
TPosicionesDetalle GuardarPosicionesDetalle(const TQVNTable &Tabla, const TQVNDataSource *Fuente)
{
    TPosicionesDetalle detalles;
    if (!Fuente || !Tabla.Owner())
        return detalles;
    for (int i = 0; i < Tabla.Owner()->ComponentCount(); ++i)
        if (auto *t = dynamic_cast<TQVNTable *>(Tabla.Owner()->Components(i)))
            if (t != &Tabla && t->Active() && t->MasterSource() == Fuente)
                detalles.emplace_back(t, t->TextoValoresClave());
    return detalles;
}

// The key of the row a table stands on, each key field with its value: the one it holds, or, given the row's
// values by column, the one its column has there.
template <typename TClave> TClave ClaveFila(const TQVNTable &Tabla, const QVariantList *Valores)
{
    TClave clave;
    clave.reserve(size_t(Tabla.CamposIndice().size()));
    // Without a current row the fields stay null, yet the key keeps one entry per key column, so
    // positions still match the index.
    const bool conFila = Tabla.TDataSet::Active() && !Tabla.IsEmpty();
    for (const QString &campo : Tabla.CamposIndice()) {
        const TField *f = conFila ? Tabla.FindField(campo) : nullptr;
        // FieldNo counts from 1 and the values from 0. A field without a column number gives the
        // value it holds even when a row's values are passed.
        clave.emplace_back(f, !f                            ? QVariant()
                              : Valores && f->FieldNo() > 0 ? Valores->value(f->FieldNo() - 1)
                                                            : f->StoredValue());
    }
    return clave;
}

// Each detail goes back to its key on its own: one that cannot leaves the others in place.
void RestaurarPosicionesDetalle(const TPosicionesDetalle &Detalles)
{
    for (const auto &[detalle, texto] : Detalles) {
        try {
            // The same bytes GetBookmark makes: the key text in UTF-16, two bytes for each unit.
            detalle->GotoBookmark(QByteArray(reinterpret_cast<const char *>(texto.utf16()), texto.size() * 2));
        } catch (const std::exception &) {
        }
    }
}

} // namespace

// Disables the controls of the table while a block is replaced under a
// showing grid, and enables them again however the replacement ends.
class TQVNTable::TControlesGrid
{
public:
    // Whether the grid shows is settled once here, so the enabling matches the disabling even if
    // the grid is hidden or shown in between.
    explicit TControlesGrid(TQVNTable &tabla) : tabla_(tabla), activo_(tabla.GridMostrado())
    {
        if (activo_)
            tabla_.DisableControls();
    }
    ~TControlesGrid()
    {
        if (activo_)
            tabla_.EnableControls();
    }

private:
    TQVNTable &tabla_;
    bool activo_;
};

const TMetaClass &TQVNTable::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TQVNTable"), &TADOQuery::StaticMetaClass())
            .Property(QStringLiteral("Active"), &TQVNTable::Active, &TQVNTable::SetActive)
            .Property(QStringLiteral("DatabaseName"), &TQVNTable::DatabaseName, &TQVNTable::SetDatabaseName)
            .Property(QStringLiteral("TableName"), &TQVNTable::TableName, &TQVNTable::SetTableName)
            .Property(QStringLiteral("IndexName"), &TQVNTable::IndexName, &TQVNTable::SetIndexName)
            .Property(QStringLiteral("IndexFieldNames"), &TQVNTable::IndexFieldNames, &TQVNTable::SetIndexFieldNames)
            .Property(QStringLiteral("MasterFields"), &TQVNTable::MasterFields, &TQVNTable::SetMasterFields)
            .Property(QStringLiteral("FiltroWHERE"), &TQVNTable::FiltroWHERE, &TQVNTable::SetFiltroWHERE)
            .Property(QStringLiteral("FiltroUsuario"), &TQVNTable::FiltroUsuario, &TQVNTable::SetFiltroUsuario)
            .Property(QStringLiteral("FiltroCalculado"), &TQVNTable::FiltroCalculado, &TQVNTable::SetFiltroCalculado)
            .Property(QStringLiteral("BookMark"), &TQVNTable::BookMark, &TQVNTable::SetBookMark);
    return meta;
}

// Hooks through which other code says that a table is in use by a lookup or a report. A hook that
// is not set counts as no use.
TQVNTable::TUsosExternos &TQVNTable::UsosExternos()
{
    static TUsosExternos usos;
    return usos;
}

// The table puts its own handlers into the base dataset's events; those given by the user of the
// table are kept apart and called from these. Parameter parsing is off in both queries because key
// values and times are written into the statements as literals, where a colon may appear.
TQVNTable::TQVNTable(TComponent *AOwner) : TADOQuery(AOwner), aux_(std::make_unique<TADOQuery>())
{
    SetParamCheck(false);
    aux_->SetParamCheck(false);
    TDataSet::SetOnFilterRecord([this](TDataSet *d, bool &a) { FiltrarRegistro(d, a); });
    TDataSet::SetOnNewRecord([this](TDataSet *d) { NuevoRegistro(d); });
    TDataSet::SetAfterDelete([this](TDataSet *d) { DespuesDeEliminar(d); });
}

// The lock is released while its name and connection are still at hand, and the master source is
// told to forget this table so that it does not notify a destroyed one.
TQVNTable::~TQVNTable()
{
    LiberarBloqueo();
    if (fMasterSource)
        fMasterSource->RemoveFreeNotification(this);
}

// The lock is taken before the edit starts, so a lock that cannot be had leaves the table
// browsing. An edit that fails afterwards gives the lock back.
void TQVNTable::Edit()
{
    if (bloqueoRegistro_ && database_ && State() == TDataSetState::dsBrowse && !IsEmpty())
        TomarBloqueo();
    try {
        TDataSet::Edit();
    } catch (...) {
        LiberarBloqueo();
        throw;
    }
}

// Named by the primary key, whatever index this table shows, so every
// workstation names the row alike.
void TQVNTable::TomarBloqueo()
{
    // One lock name is remembered at a time, so an earlier lock goes before its name is
    // overwritten.
    LiberarBloqueo();
    if (ListaCamposIndices.isEmpty())
        DescubrirIndices();
    const QString tabla = fNombreTabla.SinPropietario();
    const QString primario = tabla + QStringLiteral("_Clave1=");
    QStringList valores;
    // From a line such as "SERIE_Clave1=A|B" the part after "=" gives the columns A and B, whose
    // values go into the name in key order. A column without a field adds nothing.
    for (const QString &linea : std::as_const(ListaCamposIndices))
        if (linea.startsWith(primario, Qt::CaseInsensitive))
            for (const QString &columna : linea.mid(primario.size()).split(u'|'))
                if (const TField *campo = FindField(columna))
                    valores << campo->AsString();
    const std::shared_ptr<sql::Connection> conexion = database_->Conexion();
    // With key values 1 and 25 in table SERIE the name ends in ".SERIE.1;25".
    const QString nombre = conexion->DatabaseName() + u'.' + tabla + u'.' + valores.join(u';');
    conexion->GetLock(nombre);
    // Remembered after GetLock returns: if that throws, there is no lock to release.
    bloqueo_ = nombre;
    conexionBloqueo_ = conexion;
}

// The row stays locked until its changes have been dropped.
void TQVNTable::Cancel()
{
    TDataSet::Cancel();
    LiberarBloqueo();
}

// May be called at any time: without a lock it does nothing. When the locking connection no longer
// exists the name is simply forgotten.
void TQVNTable::LiberarBloqueo()
{
    if (bloqueo_.isEmpty())
        return;
    if (const auto conexion = conexionBloqueo_.lock())
        conexion->ReleaseLock(bloqueo_);
    bloqueo_.clear();
}

void TQVNTable::Notification(TComponent *AComponent, TOperation Operation)
{
    TADOQuery::Notification(AComponent, Operation);
    // A component being destroyed is dropped from the pointers held here, so that no later call
    // reaches it.
    if (Operation != TOperation::opRemove)
        return;
    if (AComponent == fMasterSource)
        fMasterSource = nullptr;
    if (AComponent == myDataSource_)
        myDataSource_ = nullptr;
    if (AComponent == database_)
        database_ = nullptr;
}

// ---- connection --------------------------------------------------------------

void TQVNTable::SetDatabaseName(const QString &Value)
{
    fDatabaseName = Value;
    try {
        const TEnlaceConexion enlace = ResolverDatabaseName(Value, this, true);
        // An unresolved name leaves the earlier binding as it was, though the property already
        // gives back the new name. Errors are shown to the user and do not reach the caller.
        if (enlace.resuelto)
            Enlazar(enlace.conexion, enlace.cadena);
    } catch (const std::exception &e) {
        MostrarMensajeComponentes(TextoErrorDatabaseName(QStringLiteral("TQVNTable"), Name(), TextoExcepcion(e)));
    }
}

// The old component's notification is withdrawn and the new one's requested, so that Notification
// can clear database_ when it goes. An open table keeps its rows and its engine connection; the
// helper query is cut off at once, so its next reading goes to the new database.
void TQVNTable::Enlazar(TQVNDatabase *conexion, const QString &cadena)
{
    if (database_ && database_ != conexion)
        database_->RemoveFreeNotification(this);
    database_ = conexion;
    connectionString_ = cadena;
    if (database_)
        database_->FreeNotification(this);
    // The engine connection is taken when the table next reads.
    if (!TDataSet::Active())
        SetConnection(nullptr);
    aux_->Close();
    aux_->SetConnection(nullptr);
}

// A bound component goes first and is asked each time, so a connection it has replaced is picked
// up. A connection string is opened when the query has none, and a query that was given its own
// connection keeps it. With none of these the call throws.
void TQVNTable::ConectarConsulta(TADOQuery &consulta)
{
    if (database_)
        consulta.SetConnection(database_->Conexion());
    else if (!connectionString_.isEmpty() && !consulta.Connection())
        consulta.SetConnection(AbrirCadenaConexion(connectionString_, FormatoFechaSQLActual()));
    else if (!consulta.Connection())
        DatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
}

// There is a single helper query, so opening it discards its previous result. Callers copy the
// rows or read what they need before any other call that may use it, including the probes for rows
// before and after.
void TQVNTable::AbrirAux(const QString &sql)
{
    aux_->Close();
    ConectarConsulta(*aux_);
    aux_->SetSQL(sql);
    aux_->SetCommandTimeout(0);
    aux_->Open();
}

// ---- index catalogue and key -----------------------------------------------------

// The indexes named after the table ("SERIE_Clave1", ...) with their key
// columns in key order, asked of the table alone (its own index list).
void TQVNTable::DescubrirIndices()
{
    ListaCamposIndices.clear();
    // Without a table name the list stays empty, which the other methods take as not read yet.
    if (fTableName.isEmpty())
        return;
    QString tabla = fTableName;
    const int dbo = tabla.indexOf(QLatin1String("dbo."));
    if (dbo >= 0)
        tabla.remove(dbo, 4);
    TEsquemaGuardado guardado(database_, tabla);
    // An empty kept list counts as well: it saves asking again about a table without indexes of
    // its own name.
    if (const auto esquema = guardado.Leer(); esquema && esquema->indices) {
        ListaCamposIndices = *esquema->indices;
        return;
    }
    const QString resultado = ConsultaSQLATexto(QStringLiteral("EXEC sp_helpindex ") + Entrecomillar(tabla), database_,
                                                database_ ? QString() : connectionString_);
    const QString prefijo = tabla + u'_';
    for (const QString &fila : Lineas(resultado)) {
        // index_name|index_description|index_keys ("A, B(-)")
        const QString indice = fila.section(u'|', 0, 0);
        // Indexes not named after the table are left out, so they cannot be chosen by IndexName.
        if (!indice.startsWith(prefijo, Qt::CaseInsensitive))
            continue;
        QStringList columnas = fila.section(u'|', 2).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        for (QString &columna : columnas)
            if (columna.endsWith(QLatin1String("(-)")))
                columna.chop(3);
        // The row "SERIE_Clave2|...|A, B(-)" becomes "SERIE_Clave2=A|B". The mark of a descending
        // column is dropped, so the index's own direction plays no part here; DescendingFields
        // sets the order.
        ListaCamposIndices.append(indice + u'=' + columnas.join(u'|'));
    }
    guardado.Guardar([this](TEsquemaTabla &esquema) { esquema.indices = ListaCamposIndices; });
}

// Turns an index name into key columns, their types and whether they identify a row. For table
// SERIE an empty name means "SERIE_Clave1" and "Clave2" means "SERIE_Clave2"; a name that holds
// "_" is taken as complete. A name not in the catalogue leaves the table without key columns.
void TQVNTable::CargarClaveIndice(const QString &nombre)
{
    const TLecturaEsquema lectura;
    if (ListaCamposIndices.isEmpty())
        DescubrirIndices();
    QString indice = nombre;
    if (!indice.contains(u'_'))
        indice = fNombreTabla.SinPropietario() + u'_' + (indice.isEmpty() ? QStringLiteral("Clave1") : indice);
    QString columnas;
    for (const QString &linea : ListaCamposIndices)
        if (linea.section(u'=', 0, 0) == indice) {
            columnas = linea.section(u'=', 1);
            break;
        }
    NombresCamposIndice = columnas.isEmpty() ? QStringList() : columnas.split(u'|');
    TiposCamposClave();
    CalcularIndiceUnico(indice, NombresCamposIndice);
}

// Fills TiposCamposIndice in step with NombresCamposIndice, since Literal looks both up by the
// same position. A column whose type is not found takes an empty one, so the later positions do
// not shift.
void TQVNTable::TiposCamposClave()
{
    TiposCamposIndice.clear();
    if (NombresCamposIndice.isEmpty())
        return;
    const QString tabla = fNombreTabla.SinPropietario();
    TEsquemaGuardado guardado(database_, tabla);
    const std::optional<TEsquemaTabla> esquema = guardado.Leer();
    const QHash<QString, QString> tipos =
        esquema && esquema->tipos ? *esquema->tipos
                                  : TiposColumnasTabla(tabla, database_, database_ ? QString() : connectionString_);
    // The types of all the table's columns are kept, so a change to another index of the same
    // table does not ask for them again.
    if (!esquema || !esquema->tipos)
        guardado.Guardar([&tipos](TEsquemaTabla &e) { e.tipos = tipos; });
    for (const QString &campo : NombresCamposIndice)
        TiposCamposIndice.append(tipos.value(campo));
}

// An order identifies a row when it holds all the columns of the primary key, in whatever
// position. With the key A|B, ordering by C;A;B does and ordering by C;A does not. If not,
// LecturaCompleta has the table read whole.
void TQVNTable::CalcularIndiceUnico(const QString &nombre, const QStringList &columnas)
{
    if (nombre.contains(QLatin1String("_Clave1"))) {
        EsIndiceUnico = true;
        return;
    }
    const QString primaria = fNombreTabla.SinPropietario() + QStringLiteral("_Clave1");
    for (const QString &linea : ListaCamposIndices)
        if (linea.section(u'=', 0, 0) == primaria) {
            const QStringList claves = linea.section(u'=', 1).split(u'|');
            EsIndiceUnico =
                std::all_of(claves.begin(), claves.end(), [&](const QString &c) { return columnas.contains(c); });
            return;
        }
    // Without a primary key in the catalogue nothing proves the order unique.
    EsIndiceUnico = false;
}

// Completes whatever part of the key is still missing before a statement needs it: the columns
// from the index name, or just their types when the columns came from IndexFieldNames while the
// table was closed.
void TQVNTable::AsegurarClave()
{
    const TLecturaEsquema lectura;
    // Ordered by fields and named before its table was made: whether they
    // hold its primary key is known once its indexes can be read.
    if (ListaCamposIndices.isEmpty() && !fIndexFieldNames.isEmpty()) {
        DescubrirIndices();
        CalcularIndiceUnico(QString(), NombresCamposIndice);
    }
    if (NombresCamposIndice.isEmpty())
        CargarClaveIndice(fIndexName);
    else if (TiposCamposIndice.isEmpty())
        TiposCamposClave();
}

// ---- properties ------------------------------------------------------------------

void TQVNTable::SetTableName(const QString &Value)
{
    if (Value == fTableName)
        return;
    const TLecturaEsquema lectura;
    // The same table under its owner's name keeps the indexes just read.
    TNombreTabla nombre = ResolverNombreTabla(Value);
    // Compared before the names are replaced below. The list must not be empty, or a table whose
    // indexes were not found would not be looked up again.
    const bool mismaTabla = !ListaCamposIndices.isEmpty() && nombre.SinPropietario() == fNombreTabla.SinPropietario();
    fTableName = Value;
    fNombreTabla = std::move(nombre);
    if (!mismaTabla)
        DescubrirIndices();
    // The statement names the old table; once emptied, the next Open builds one for the new table.
    VaciarSQL();
    // On its primary key already, the same table keeps the key just read.
    if (mismaTabla && fIndexName.isEmpty() && fIndexFieldNames.isEmpty() && !TiposCamposIndice.isEmpty())
        return;
    SetIndexName(QString());
}

void TQVNTable::VaciarSQL()
{
    SetSQL(QString());
    // An active dataset keeps its flags, since its rows are still there. Otherwise the table
    // counts as closed, at its beginning and its end at once.
    if (!TDataSet::Active()) {
        fActive = false;
        fBOF = fEOF = true;
    }
}

void TQVNTable::SetIndexName(const QString &Value)
{
    // Clearing an index name that is already empty must not undo an order set through
    // IndexFieldNames.
    if (Value.isEmpty() && fIndexName.isEmpty() && !fIndexFieldNames.isEmpty())
        return;
    const QStringList anterior = NombresCamposIndice;
    fIndexName = Value;
    CargarClaveIndice(Value);
    // Rows are read again just when the key columns really changed. A range was written for the
    // old columns, so it is cancelled, and CancelRange itself reads the table again in the new
    // order.
    if (fActive && !SQL().isEmpty() && anterior != NombresCamposIndice) {
        if (!Range.isEmpty())
            CancelRange();
        else
            ReemplazarPorPrimerBloque();
    }
}

void TQVNTable::SetIndexFieldNames(const QString &Value)
{
    // The counterpart of the check in SetIndexName: clearing an empty list keeps the order of the
    // chosen index.
    if (Value.isEmpty() && fIndexFieldNames.isEmpty() && !fIndexName.isEmpty())
        return;
    const TLecturaEsquema lectura;
    const QStringList anterior = NombresCamposIndice;
    fIndexFieldNames = Value;
    if (!Value.isEmpty()) {
        NombresCamposIndice = Value.split(u';');
        CalcularIndiceUnico(QString(), NombresCamposIndice);
        // The old types belong to other columns. A closed table leaves them empty, and
        // AsegurarClave reads them when it opens.
        TiposCamposIndice.clear();
        if (fActive)
            TiposCamposClave();
    } else {
        CargarClaveIndice(fIndexName);
    }
    if (fActive && !SQL().isEmpty() && anterior != NombresCamposIndice)
        ReemplazarPorPrimerBloque();
}

void TQVNTable::SetDescendingFields(const QString &Value)
{
    if (Value == fDescendingFields)
        return;
    fDescendingFields = Value;
    // The direction enters both the ORDER BY and the comparisons, so the block in memory no longer
    // fits and is read again from the start.
    if (fActive && !SQL().isEmpty())
        ReemplazarPorPrimerBloque();
}

// Reads the first block into the open dataset without closing it. The flags are set by hand
// because the rows come from the helper query: this is the table's beginning, and its end too if
// no row came.
void TQVNTable::ReemplazarPorPrimerBloque()
{
    TControlesGrid controles(*this);
    AbrirAux(ConstruirSQLBloque(QStringLiteral("first")));
    CopiarBloque(*aux_);
    aux_->Close();
    fBOF = true;
    fEOF = TDataSet::IsEmpty();
}

void TQVNTable::SetReadOnly(bool Value)
{
    fReadOnly = Value;
    SetLockType(Value ? TLockType::ltReadOnly : TLockType::ltOptimistic);
    // The helper's rows become the table's own, so both queries keep the same lock type.
    aux_->SetLockType(LockType());
}

// Leaves the old source, joins the new one and has it apply the master's current row to this
// table. Without a source the range is cancelled, since it came from the master. With an inactive
// master nothing is read yet.
void TQVNTable::SetMasterSource(TQVNDataSource *Value)
{
    if (fMasterSource)
        fMasterSource->RemoveFreeNotification(this);
    fMasterSource = Value;
    if (!Value) {
        CancelRange();
        return;
    }
    Value->FreeNotification(this);
    TDataSet *maestro = Value->DataSet();
    if (!maestro || !maestro->Active())
        return;
    // Decided before the detail is updated, so the master's controls are enabled again exactly
    // when they were disabled.
    const bool deshabilitar = fActive && GridMostrado();
    if (deshabilitar)
        maestro->DisableControls();
    auto habilitar = OnScopeExit([&] {
        if (deshabilitar)
            maestro->EnableControls();
    });
    Value->actualizarTableDetail(this);
}

void TQVNTable::ReabrirSiFiltrada()
{
    // The filters enter the statement just while Filtered is on; otherwise a new text waits. Close
    // empties the statement, so Open builds it with the new condition.
    if (fActive && fFiltered) {
        Close();
        Open();
    }
}

void TQVNTable::SetFilter(const QString &Value)
{
    // Clearing the filter clears the user's filter along with it.
    if (Value.isEmpty())
        fFiltroUsuario.clear();
    if (fActive && fFiltered) {
        // The table is closed under the old filter and opened under the new one; the value changes
        // in between.
        Close();
        fFilter = Value;
        Open();
    } else {
        fFilter = Value;
    }
}

void TQVNTable::SetFiltered(bool Value)
{
    if (Value == fFiltered)
        return;
    // Noted before Close, which clears fActive.
    const bool reabrir = fActive;
    if (reabrir)
        Close();
    fFiltered = Value;
    // The base dataset needs the flag too, for its own filtering of the rows in memory through
    // FiltrarRegistro.
    TDataSet::SetFiltered(Value);
    if (reabrir)
        Open();
}

void TQVNTable::SetFiltroWHERE(const QString &Value)
{
    fFiltroWHERE = Value;
    ReabrirSiFiltrada();
}

void TQVNTable::SetFiltroUsuario(const QString &Value)
{
    fFiltroUsuario = Value;
    ReabrirSiFiltrada();
}

void TQVNTable::SetFiltroCalculado(const QString &Value)
{
    fFiltroCalculado = Value;
    ReabrirSiFiltrada();
}

void TQVNTable::SetOnFilterRecord(TFilterRecordEvent Value)
{
    FExtOnFilterRecord = std::move(Value);
    // The base event keeps pointing to FiltrarRegistro, which calls the handler given here and
    // then applies the calculated filter.
    TDataSet::SetOnFilterRecord([this](TDataSet *d, bool &a) { FiltrarRegistro(d, a); });
}

// ---- opening ------------------------------------------------------------------------

void TQVNTable::SetActive(bool Value)
{
    if (Value)
        Open();
    else
        Close();
}

void TQVNTable::Open()
{
    // Literals written for dates follow this format, so it is set before any statement is built.
    if (database_)
        SetFormatoFechaSQLActual(database_->FormatoFechaSQL);
    // While a row is being deleted, handlers that would open the table again are ignored.
    if (eliminando_)
        return;
    SetCommandTimeout(0);
    AsegurarClave();
    // A statement already set is used as it stands; First relies on this to open the one it has
    // just prepared.
    if (SQL().isEmpty())
        SetSQL(ConstruirSQLBloque(QStringLiteral("first")));
    // A detail waits for its master: the statement stays ready, but nothing is read and the table
    // is not active.
    if (fMasterSource && fMasterSource->DataSet() && !fMasterSource->DataSet()->Active())
        return;
    ConectarConsulta(*this);
    TADOQuery::Open();
    // Kept for ReleerBloque, which repeats the reading that gave the rows in memory.
    sqlBloque_ = SQL();
    fActive = true;
    fBOF = true;
    fEOF = TDataSet::IsEmpty();
    RestaurarPropiedadesCampos();
}

void TQVNTable::Close()
{
    if (eliminando_)
        return;
    // Done first, while the fields still exist; Open gives the saved properties back.
    GuardarPropiedadesCampos();
    // The next Open builds its statement anew, with the range, filters and order of that moment.
    SetSQL(QString());
    TADOQuery::Close();
    LiberarBloqueo();
    fActive = false;
    fBOF = fEOF = true;
}

// In blocks, the start of the rows in memory is not necessarily the start of the table, so fBOF
// answers there. Away from the block's start the answer is false and the flag is cleared:
// returning to that edge counts as unknown until a probe says otherwise. A table read whole has no
// such difference.
bool TQVNTable::Bof() const
{
    if (fNumRegistrosBloque != CienPorCien) {
        if (TDataSet::Bof())
            return fBOF;
        fBOF = false;
        return false;
    }
    fBOF = TDataSet::Bof();
    return fBOF;
}

// The mirror of Bof: at the block's end fEOF says whether the table ends there too, and anywhere
// else the flag is cleared.
bool TQVNTable::Eof() const
{
    if (fNumRegistrosBloque != CienPorCien) {
        if (TDataSet::Eof())
            return fEOF;
        fEOF = false;
        return false;
    }
    fEOF = TDataSet::Eof();
    return fEOF;
}

// ---- block statements ----------------------------------------------------------------

bool TQVNTable::UsadaEnBusquedas() const
{
    // A lookup field of the same owner needs to find any row in memory, so one such field is
    // enough to have the table read whole.
    if (TComponent *duenno = Owner())
        for (int i = 0; i < duenno->ComponentCount(); ++i)
            if (auto *campo = dynamic_cast<TField *>(duenno->Components(i)))
                if (campo->Lookup() && campo->LookupDataSet() == this)
                    return true;
    return UsosExternos().EnBusquedas && UsosExternos().EnBusquedas(*this);
}

bool TQVNTable::UsadaEnInforme() const
{
    return UsosExternos().EnInforme && UsosExternos().EnInforme(*this);
}

IQVNGridTabla *TQVNTable::GridDeLaTabla() const
{
    return myDataSource_ ? myDataSource_->MyGrid() : nullptr;
}

bool TQVNTable::GridMostrado() const
{
    IQVNGridTabla *grid = GridDeLaTabla();
    return grid && grid->Showing();
}

bool TQVNTable::GridMultiseleccion() const
{
    // A grid that fails to answer counts as one without multiple selection, so statements can
    // still be built.
    try {
        return GridMostrado() && GridDeLaTabla()->MultiSelect();
    } catch (const std::exception &) {
        return false;
    }
}

int TQVNTable::FilasVisibles() const
{
    return GridMostrado() ? GridDeLaTabla()->VisibleRowCount() : 0;
}

// Decides whether the rows must all be in memory. Row-by-row filters could discard a whole block,
// and without a unique key the next block, which starts after the last key, would skip rows that
// share it. Details limited by a master, lookups, reports and multiple selection also work on the
// full set.
bool TQVNTable::LecturaCompleta(const QString &modo) const
{
    // What the table knows itself first: the uses by lookups walk every component of the form.
    return bool(FExtOnFilterRecord) || !fFiltroCalculado.isEmpty() || Mostrar100Percent || !EsIndiceUnico ||
           (modo == QLatin1String("range") && fMasterSource) || GridMultiseleccion() || UsadaEnBusquedas() ||
           UsadaEnInforme();
}

QString TQVNTable::Literal(int posicion, const QString &valor) const
{
    return LiteralSQLCampo(valor, TiposCamposIndice.value(posicion), NombresCamposIndice.value(posicion));
}

QString TQVNTable::Ordenacion(const QString &dir) const
{
    // Without key columns the rows go by the first column of the select list.
    if (NombresCamposIndice.isEmpty())
        return QStringLiteral("1 ") + dir;
    const QString inversa = dir == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    QStringList partes;
    for (const QString &campo : NombresCamposIndice) {
        // The number of parts already made is the position of this field. With B among the
        // descending fields, "ASC" gives "A ASC, B DESC" and "DESC" gives "A DESC, B ASC", so the
        // second order is the exact reverse of the first.
        partes.append(campo + u' ' + (EsDescendente(int(partes.size())) ? inversa : dir));
    }
    return partes.join(QStringLiteral(", "));
}

QString TQVNTable::ListaColumnas() const
{
    // Before the fields exist all columns are asked for. Afterwards just the data fields are,
    // since calculated and lookup fields have no column in the table.
    if (FieldCount() == 0)
        return QStringLiteral("*");
    QStringList nombres;
    for (TField *campo : FieldList())
        if (campo->FieldKind() == TFieldKind::fkData)
            nombres.append(campo->FieldName());
    return nombres.join(u',');
}

bool TQVNTable::EsDescendente(int posicion) const
{
    // The separators put around both texts make whole names match: "FECHA" is not found in
    // "FECHAALTA;CODIGO".
    return (u';' + fDescendingFields + u';').contains(u';' + NombresCamposIndice.value(posicion) + u';');
}

QString TQVNTable::Operador(int posicion, const QString &op) const
{
    // A field read in descending order comes next when it is smaller.
    if (!EsDescendente(posicion))
        return op;
    QString girado = op;
    for (QChar &c : girado)
        c = c == u'>' ? u'<' : c == u'<' ? u'>' : c;
    return girado;
}

// Builds "after this key" for a key of several columns, as a comparison of the first one that
// differs. For A and B with values 1 and 5 and ">", the result is ((A = 1 AND B > 5) OR ((A >
// 1))). With "<" it selects the rows before, and Operador turns the sign for a descending column.
QString TQVNTable::CondicionClaveSiguiente(const QStringList &valores, const QString &op) const
{
    const int k = std::min(int(valores.size()), int(NombresCamposIndice.size()));
    // Without a key there is no row to start from, and a condition that is false matches none.
    if (k == 0)
        return QStringLiteral("((1=2))");
    QString g =
        QStringLiteral("((") + NombresCamposIndice[0] + Operador(0, op) + Literal(0, valores[0]) + QStringLiteral("))");
    for (int j = 1; j < k; ++j) {
        QString termino = QStringLiteral("(");
        // The columns before this one must be equal; each round adds one more such term in front
        // of those already made.
        for (int i = 0; i < j; ++i)
            termino += NombresCamposIndice[i] + QStringLiteral(" = ") + Literal(i, valores[i]) + Y;
        termino += NombresCamposIndice[j] + Operador(j, op) + Literal(j, valores[j]) + u')';
        g = u'(' + termino + QStringLiteral(" OR ") + g + u')';
    }
    return g;
}

// Like CondicionClaveSiguiente, but the key itself belongs to the result, so the last value given
// is compared with ">=". For values 1 and 5 the rows are those with A = 1 and B >= 5, or with A >
// 1. Given fewer values than key columns, the last one given takes the ">=".
QString TQVNTable::CondicionDesdeClave(const QStringList &valores) const
{
    const int l = std::min(int(valores.size()), int(NombresCamposIndice.size()));
    if (l == 0)
        return QStringLiteral("((1=2))");
    if (l == 1)
        return QStringLiteral("((") + NombresCamposIndice[0] + Operador(0, QStringLiteral(">= ")) +
               Literal(0, valores[0]) + QStringLiteral("))");
    QString h = QStringLiteral("((") + NombresCamposIndice[0] + Operador(0, QStringLiteral(">")) +
                Literal(0, valores[0]) + QStringLiteral("))");
    for (int j = 1; j < l; ++j) {
        QString termino = QStringLiteral("(");
        for (int i = 0; i < j; ++i)
            termino += NombresCamposIndice[i] + QStringLiteral(" = ") + Literal(i, valores[i]) + Y;
        termino += NombresCamposIndice[j] + Operador(j, j == l - 1 ? QStringLiteral(">= ") : QStringLiteral(">")) +
                   Literal(j, valores[j]) + u')';
        h = u'(' + termino + QStringLiteral(" OR ") + h + u')';
    }
    return h;
}

// Writes the statement for a reading and, as a side effect, sets fNumRegistrosBloque, on which
// Bof, Eof and the moves depend. Whoever builds a statement just to ask something must put that
// size back, as Sondeo and EnBloque do. The values serve the key searches; "next" and "prior"
// start from the current row.
QString TQVNTable::ConstruirSQLBloque(const QString &modo, const QStringList &valores, const QString &tamano)
{
    if (NombresCamposIndice.isEmpty()) {
        try {
            CargarClaveIndice(fIndexName);
        } catch (const std::exception &e) {
            MostrarMensajeComponentes(TextoExcepcion(e));
        }
    }
    const bool bloqueInicial = modo == QLatin1String("range") || modo == QLatin1String("findkey") ||
                               modo == QLatin1String("first") || modo == QLatin1String("last");
    // The order decides: a table told to show no rows wins over a given size, and a given size
    // over a whole read, so probes of one row stay small even on a table read whole.
    if (Mostrar0Percent)
        fNumRegistrosBloque = QStringLiteral("0 PERCENT");
    else if (!tamano.isEmpty())
        fNumRegistrosBloque = tamano;
    else if (LecturaCompleta(modo))
        fNumRegistrosBloque = CienPorCien;
    else
        fNumRegistrosBloque = bloqueInicial ? NumRegistrosBloqueInicial : QStringLiteral("1000");

    const QString f = CalculaRangoFiltro();
    const QString where = f.isEmpty() ? QString() : QStringLiteral(" WHERE ") + f;
    // The range and filters go into the searches as well, so no movement brings in a row that the
    // table would not show.
    const QString yF = f.isEmpty() ? QString() : Y + f;
    const QString c = ListaColumnas();
    const QString top =
        QStringLiteral("SELECT TOP ") + fNumRegistrosBloque + u' ' + c + QStringLiteral(" FROM ") + fTableName;
    const QString asc = QStringLiteral(" ORDER BY ") + Ordenacion(QStringLiteral("ASC"));
    const QString desc = QStringLiteral(" ORDER BY ") + Ordenacion(QStringLiteral("DESC"));
    const QString exterior = QStringLiteral("SELECT ") + c + QStringLiteral(" FROM (");
    const QString cierre = QStringLiteral(") AS C") + asc;

    if (modo == QLatin1String("range") || modo == QLatin1String("first"))
        return top + where + asc;
    // TOP takes the rows that come first, so the last ones are taken in reverse order and the
    // outer SELECT turns them back into the table's order.
    if (modo == QLatin1String("last"))
        return exterior + top + where + desc + cierre;
    if (modo == QLatin1String("next"))
        return top + QStringLiteral(" WHERE ") +
               CondicionClaveSiguiente(ValoresDeTextoClave(TextoValoresClave()), QStringLiteral(" > ")) + yF + asc;
    // The same turn as for the last block: in reverse order the rows nearest to the current key
    // come first, and those are the ones wanted.
    if (modo == QLatin1String("prior"))
        return exterior + top + QStringLiteral(" WHERE ") +
               CondicionClaveSiguiente(ValoresDeTextoClave(TextoValoresClave()), QStringLiteral(" < ")) + yF + desc +
               cierre;
    // With a data source the search reads on from the key, so the rows after it are there to be
    // shown. The first row may then be another key, which FindKey checks.
    if (modo == QLatin1String("findnearest") || (modo == QLatin1String("findkey") && myDataSource_))
        return top + QStringLiteral(" WHERE ") + CondicionDesdeClave(valores) + yF + asc;
    // Lookups need the rows all together, so the key is left out of the condition and looked for
    // in memory afterwards.
    if (modo == QLatin1String("findkey") && UsadaEnBusquedas())
        return QStringLiteral("SELECT ") + c + QStringLiteral(" FROM ") + fTableName + where + asc;
    if (modo == QLatin1String("findkey")) {
        QStringList iguales;
        const int k = std::min(int(valores.size()), int(NombresCamposIndice.size()));
        for (int i = 0; i < k; ++i)
            iguales.append(NombresCamposIndice[i] + QStringLiteral(" = ") + Literal(i, valores[i]));
        // Nothing else needs the neighbouring rows here, so the row is asked for by equality.
        // Without values the condition is false and no row comes.
        return QStringLiteral("SELECT ") + c + QStringLiteral(" FROM ") + fTableName + QStringLiteral(" WHERE (") +
               (iguales.isEmpty() ? QStringLiteral("1=2") : iguales.join(Y)) + u')' + yF;
    }
    return {};
}

QString TQVNTable::TextoValoresClave() const
{
    // Without a row there is no key text, and a search made from it finds no key values.
    if (!TDataSet::Active() || TDataSet::IsEmpty())
        return {};
    QString texto;
    for (const QString &campo : NombresCamposIndice) {
        TField *f = FindField(campo);
        // A key column without a field still adds its empty line, so the values after it keep
        // their position.
        texto += LineaClave(f ? f->AsString() : QString()) + CRLF;
    }
    return texto;
}

QVariantList TQVNTable::ValoresClaveActuales() const
{
    return TextosClave(ClaveActual());
}

TQVNTable::TClaveFila TQVNTable::ClaveActual() const
{
    return ClaveFila<TClaveFila>(*this, nullptr);
}

// Turns the stored values into text when a key is really needed as text. An entry without a field
// gives an empty text, so the number and order of values stay.
QVariantList TQVNTable::TextosClave(const TClaveFila &Clave)
{
    QVariantList textos;
    textos.reserve(qsizetype(Clave.size()));
    for (const auto &[campo, valor] : Clave)
        textos.append(campo ? TField::StoredValueText(campo->DataType(), valor) : QString());
    return textos;
}

// Takes the rows of the query just opened into this dataset. The fields' properties are saved
// before and restored after, since the fields may be made again meanwhile. fBOF and fEOF are left
// to the caller, which knows what block it asked for.
void TQVNTable::CopiarBloque(TADOQuery &consulta)
{
    GuardarPropiedadesCampos();
    if (!TDataSet::Active())
        ConectarConsulta(*this);
    TakeOverRows(consulta);
    sqlBloque_ = consulta.SQL();
    RestaurarPropiedadesCampos();
}

// Asks for a single row of the given movement and returns true when there is none. The table's
// rows and position do not change, but the helper query is used, so its earlier result is lost.
bool TQVNTable::Sondeo(const QString &modo)
{
    const QString guardado = fNumRegistrosBloque;
    AbrirAux(ConstruirSQLBloque(modo, {}, QStringLiteral("1")));
    const bool vacio = aux_->IsEmpty();
    aux_->Close();
    fNumRegistrosBloque = guardado;
    return vacio;
}

// Tells whether the current row belongs to the block that the given movement would read, by
// reading that block in the helper query and looking for the key there. The rows in memory stay as
// they are.
bool TQVNTable::EnBloque(const QString &modo)
{
    const QString guardado = fNumRegistrosBloque;
    const QVariantList clave = ValoresClaveActuales();
    AbrirAux(ConstruirSQLBloque(modo));
    const bool encontrado =
        !NombresCamposIndice.isEmpty() && aux_->Locate(NombresCamposIndice.join(u';'), QVariant(clave));
    aux_->Close();
    fNumRegistrosBloque = guardado;
    return encontrado;
}

// ---- navigation ----------------------------------------------------------------------

void TQVNTable::GrabarSiEditando()
{
    // A changed row is posted before the block that holds it can be replaced. A row being inserted
    // is not handled here.
    if (State() == TDataSetState::dsEdit)
        Post();
}

void TQVNTable::First()
{
    GrabarSiEditando();
    // At the table's known beginning there is nothing to read.
    if (!Bof()) {
        if (fNumRegistrosBloque != CienPorCien) {
            TControlesGrid controles(*this);
            GuardarPropiedadesCampos();
            const QString sql = ConstruirSQLBloque(QStringLiteral("first"));
            // The new statement may equal the one in place; emptying it first makes the assignment
            // a change, so the block is read again and not taken as already open.
            if (sql == SQL())
                SetSQL(QString());
            SetSQL(sql);
            Open();
        } else {
            TDataSet::First();
        }
    }
    fBOF = true;
    fEOF = TDataSet::IsEmpty();
}

void TQVNTable::Last()
{
    GrabarSiEditando();
    // Skipped when the table's end is already in memory and reached.
    if (!Eof()) {
        if (Mostrar0Percent) {
            // A table that reads no rows has no last block to read: its rows in memory are let go.
            ReplaceRecords([] {});
        } else if (fNumRegistrosBloque != CienPorCien) {
            // The presenting data source sees only the final position.
            DisableControls();
            auto habilitar = OnScopeExit([&] { EnableControls(); });
            AbrirAux(ConstruirSQLBloque(QStringLiteral("last")));
            CopiarBloque(*aux_);
            aux_->Close();
            // The copied block is the last one of the table, and the position still has to go to
            // its last row.
            TDataSet::Last();
        } else {
            TDataSet::Last();
        }
    }
    fEOF = true;
}

void TQVNTable::Next()
{
    GrabarSiEditando();
    TDataSet::Next();
    // The base move stops at the end of the rows in memory; with blocks that may be just the end
    // of the block.
    if (TDataSet::Eof() && fNumRegistrosBloque != CienPorCien)
        PasoBloqueSiguiente();
}

// Replaces the block by the one that follows and leaves the table on the next row. Nothing is read
// once the end is known, and a probe first makes sure that a row follows, so the block in memory
// is not exchanged for an empty one.
void TQVNTable::PasoBloqueSiguiente()
{
    if (fEOF)
        return;
    if (NoHaySiguiente()) {
        fEOF = true;
        return;
    }
    fEOF = false;
    const int visibles = FilasVisibles();
    TControlesGrid controles(*this);
    // With a grid, the new block starts after the top row shown, so the screen keeps its rows.
    // With 10 rows shown and the last row at N, the move goes to N-9, the block starts at N-8, and
    // the 9 steps forward below end on N+1. Without a grid the block starts at N+1 itself.
    if (visibles > 0)
        MoveBy(-(visibles - 1));
    AbrirAux(ConstruirSQLBloque(QStringLiteral("next")));
    CopiarBloque(*aux_);
    aux_->Close();
    // The new block's first row is seldom the table's first, but fBOF may still say so from the
    // earlier block; a probe settles it.
    if (Bof())
        fBOF = NoHayAnterior();
    if (visibles > 0)
        MoveBy(visibles - 1);
}

void TQVNTable::Prior()
{
    GrabarSiEditando();
    TDataSet::Prior();
    if (TDataSet::Bof() && fNumRegistrosBloque != CienPorCien)
        PasoBloqueAnterior();
}

// The mirror of PasoBloqueSiguiente: checks that a row comes before, reads the block that ends
// there and leaves the table on the previous row.
void TQVNTable::PasoBloqueAnterior()
{
    if (fBOF)
        return;
    if (NoHayAnterior()) {
        fBOF = true;
        return;
    }
    fBOF = false;
    const int visibles = FilasVisibles();
    TControlesGrid controles(*this);
    // With 10 rows shown and the block starting at row N, the move goes to N+9, so the new block
    // ends at N+8. From there the 9 steps back below end on N-1.
    if (visibles > 0)
        MoveBy(visibles - 1);
    AbrirAux(ConstruirSQLBloque(QStringLiteral("prior")));
    CopiarBloque(*aux_);
    aux_->Close();
    // The block comes in table order, so its last row is the nearest to where the table was.
    TDataSet::Last();
    // fEOF may be left from the earlier block and is asked again for this one.
    if (Eof())
        fEOF = NoHaySiguiente();
    if (visibles > 0)
        MoveBy(-(visibles - 1));
}

void TQVNTable::Refresh()
{
    Releer(true);
}

void TQVNTable::RefrescarSinDetalles()
{
    if (!myDataSource_) {
        Refresh();
        return;
    }
    // The data source sees the flag while the block is read again; the earlier value returns even
    // if the reading throws.
    const QScopedValueRollback<bool> alDia(myDataSource_->DetallesAlDia, true);
    Releer(false);
}

void TQVNTable::Releer(bool Detalles)
{
    // Handlers that run during a delete may ask for a refresh; the rows are left alone until the
    // delete has ended.
    if (eliminando_ || !fActive)
        return;
    // A refresh that fails is not reported. ReintentarPost calls ReleerBloque directly because
    // there the failure matters.
    try {
        ReleerBloque(Detalles);
    } catch (const std::exception &) {
    }
}

// Repeats the statement of the block in memory rather than building one, so the same stretch of
// the table comes back with its present values, and then returns to the current key. Errors in the
// reading go up to the caller.
void TQVNTable::ReleerBloque(bool Detalles)
{
    TControlesGrid controles(*this);
    // Keys and not positions, since rows may have been added or deleted by others.
    const QVariantList clave = ValoresClaveActuales();
    const TPosicionesDetalle detalles =
        Detalles ? GuardarPosicionesDetalle(*this, myDataSource_) : TPosicionesDetalle();
    if (myDataSource_)
        DisableControls();
    {
        // The inner scope ends before the details are restored: the controls are enabled again
        // first, and the details return to their rows after whatever that sets off.
        auto habilitar = OnScopeExit([&] {
            if (myDataSource_)
                EnableControls();
        });
        AbrirAux(sqlBloque_.isEmpty() ? SQL() : sqlBloque_);
        CopiarBloque(*aux_);
        aux_->Close();
        // With a single row or none there is nowhere to go. A key that no longer exists leaves the
        // table where the reading put it.
        if (RecordCount() > 1) {
            try {
                FindKey(clave);
            } catch (const std::exception &) {
            }
        }
    }
    RestaurarPosicionesDetalle(detalles);
}

// ---- key search, ranges and filters ------------------------------------------------------

QString TQVNTable::CalculaRangoFiltro() const
{
    QString resultado, union_;
    // The range counts even with Filtered off: it limits the table to its master's rows or to
    // those of SetRange.
    if (!Range.isEmpty()) {
        resultado = u'(' + Range + u')';
        union_ = Y;
    }
    if (fFiltered) {
        if (!fFilter.isEmpty()) {
            resultado += union_ + u'(' + fFilter + u')';
            union_ = Y;
        }
        if (!fFiltroWHERE.isEmpty()) {
            resultado += union_ + u'(' + fFiltroWHERE + u')';
            // No blanks are needed here because parentheses stand on both sides. A range R with
            // the filters F, W and U gives "(R) AND (F) AND (W)AND(U)".
            union_ = QStringLiteral("AND");
        }
        if (!fFiltroUsuario.isEmpty())
            resultado += union_ + u'(' + fFiltroUsuario + u')';
    }
    return resultado;
}

// Looks for the key among the rows in memory first and asks the database if it is not there. A row
// found there replaces the block, with fBOF and fEOF asked again for it. Fewer values than key
// columns are accepted and compared as far as they go. On false when nothing was read, the rows in
// memory stay.
bool TQVNTable::FindKey(const QVariantList &valores)
{
    if (eliminando_ || !fActive)
        return false;
    const int k = int(valores.size());
    const int nk = IndexFieldCount();
    const int usados = std::min(k, nk);
    if (usados > 0) {
        // A block's rows share their leading key values (a range's rows, those of its master): the last
        // column given tells them apart, and is compared first.
        QStringList campos;
        QVariantList tipados;
        for (int i = usados - 1; i >= 0; --i) {
            campos.append(NombresCamposIndice[i]);
            tipados.append(ClaveTipada(FindField(NombresCamposIndice[i]), valores[i]));
        }
        const QVariant buscados = usados == 1 ? tipados[0] : QVariant(tipados);
        if (TDataSet::Locate(campos.join(u';'), buscados))
            return true;
    }
    // The second attempt, made after a block was loaded for the key, looks in memory and stops
    // here. Without this mark the two calls could follow each other without end.
    if (SegundoIntentoFindKey) {
        SegundoIntentoFindKey = false;
        return false;
    }
    TControlesGrid controles(*this);
    // Whatever way the search ends, the helper is closed and the mark cleared, so the next search
    // starts as a first attempt.
    auto cerrar = OnScopeExit([&] {
        aux_->Close();
        SegundoIntentoFindKey = false;
    });
    bool resultado = false;
    QStringList textos;
    for (const QVariant &v : valores)
        textos.append(VariantATexto(v));
    AbrirAux(ConstruirSQLBloque(QStringLiteral("findkey"), textos));
    bool iguales = !aux_->IsEmpty();
    if (iguales) {
        // The statement may read from the key onwards, so its first row can be a later key. Both
        // sides are made literals in the same way and compared without outer blanks or case: a
        // search for "ab" accepts a row holding "AB ".
        QStringList buscados, leidos;
        for (int i = 0; i < usados; ++i) {
            buscados.append(Literal(i, textos[i].trimmed()));
            TField *campo = aux_->FindField(NombresCamposIndice[i]);
            leidos.append(Literal(i, campo ? campo->AsString().trimmed() : QString()));
        }
        iguales = buscados.join(QString()).toUpper() == leidos.join(QString()).toUpper();
    }
    if (iguales) {
        CopiarBloque(*aux_);
        aux_->Close();
        fBOF = NoHayAnterior();
        fEOF = NoHaySiguiente();
        // A grid near the table's end would show few rows. If the block is shorter than an initial
        // one and rows exist before it, the table's first or last block is read instead when it
        // holds the key, and the key is looked for again there.
        if (GridDeLaTabla() && RecordCount() < NumRegistrosBloqueInicial.toInt() && !fBOF) {
            if (EnPrimerBloque())
                First();
            else if (EnUltimoBloque())
                Last();
            SegundoIntentoFindKey = true;
            resultado = FindKey(valores);
        } else if (!LecturaCompleta(QStringLiteral("findkey")) && EsIndiceUnico) {
            resultado = true;
        } else {
            // Otherwise the table goes to its beginning and the key is looked for once more among
            // the rows in memory.
            First();
            SegundoIntentoFindKey = true;
            resultado = FindKey(valores);
        }
    }
    return resultado;
}

// Goes to the first row whose key is equal to or after the given one, in the table's order. If
// there is none the table goes to its last row.
void TQVNTable::FindNearest(const QVariantList &valores)
{
    if (eliminando_ || !fActive)
        return;
    TControlesGrid controles(*this);
    QStringList textos;
    for (const QVariant &v : valores)
        textos.append(VariantATexto(v));
    // One row is enough to learn which key it is; with a grid, the block around it is read further
    // down.
    AbrirAux(ConstruirSQLBloque(QStringLiteral("findnearest"), textos, QStringLiteral("1")));
    if (!aux_->IsEmpty()) {
        CopiarBloque(*aux_);
        aux_->Close();
        fBOF = NoHayAnterior();
        fEOF = NoHaySiguiente();
        if (GridDeLaTabla()) {
            const QVariantList clave = ValoresClaveActuales();
            if (EnPrimerBloque()) {
                // First reads nothing while Bof holds, and a block of one row may be standing at
                // the table's start. A step forward makes it read the whole first block.
                if (Bof())
                    Next();
                First();
            } else {
                // Away from the first block the last one is loaded; FindKey below reads the key's
                // own block if it is not in there.
                Last();
            }
            FindKey(clave);
        }
    } else {
        aux_->Close();
        // Last does nothing while Eof holds, so the table leaves the end before being sent to it.
        if (Eof())
            First();
        Last();
    }
    aux_->Close();
}

// Builds one limit of a range over several key columns, the limit itself included; a Null value
// sets no limit in its column. With ">" and the values 1 and 5 it gives ((A = 1 AND B>= 5) OR
// (A>1)); with Null and 5 just (B>= 5).
QString TQVNTable::CondicionLimiteRango(const QVariantList &v, const QString &op) const
{
    const int n = int(v.size());
    auto literal = [&](int i) { return Literal(i, VariantATexto(v[i])); };
    auto campo = [&](int i) { return NombresCamposIndice.value(i); };
    if (n == 1 && !IsNullVariant(v[0]))
        return u'(' + campo(0) + op + QStringLiteral("= ") + literal(0) + u')';
    std::function<QString(int)> b = [&](int m) -> QString {
        if (m == 0)
            return n == 0 ? QStringLiteral("(1=2)") : QString();
        // Reached from a longer key, where equality in the first column is already covered by the
        // terms with more columns, so the comparison is strict.
        if (m == 1)
            return IsNullVariant(v[0]) ? QString() : u'(' + campo(0) + op + literal(0) + u')';
        QString a;
        for (int i = 0; i < m - 1; ++i)
            if (!IsNullVariant(v[i]))
                a += campo(i) + QStringLiteral(" = ") + literal(i) + Y;
        // A Null in the last column leaves just the equalities before it: the values 1 and Null
        // give ((A = 1) OR (A>1)).
        if (IsNullVariant(v[m - 1]))
            a = QuitarYFinal(a);
        else if (m == n)
            a += campo(m - 1) + op + QStringLiteral("= ") + literal(m - 1);
        else
            a += campo(m - 1) + op + literal(m - 1);
        const QString r = b(m - 1);
        if (!a.isEmpty() && !r.isEmpty())
            return QStringLiteral("((") + a + QStringLiteral(") OR ") + r + u')';
        return a.isEmpty() ? r : u'(' + a + u')';
    };
    return b(n);
}

// Splits a range into the leading columns where both limits agree, written as equalities, and a
// lower and an upper condition for the rest. From (1, 10) to (1, 20) the result is (A = 1) AND
// (B>= 10) AND (B<= 20). An empty result means no limit at all.
QString TQVNTable::CondicionRango(const QVariantList &inicio, const QVariantList &fin)
{
    QVariantList s, e;
    for (const QVariant &x : inicio)
        s.append(VarRecAVariant(x));
    for (const QVariant &x : fin)
        e.append(VarRecAVariant(x));
    const int n = int(std::max(s.size(), e.size()));
    // The names and types of the key columns go into the terms, so they must be known before, even
    // for a closed table.
    AsegurarClave();
    QString rango;
    QVariantList desde(n), hasta(n);
    bool todosIguales = true;
    for (int i = 0; i < n; ++i) {
        // After the first difference the later columns go to the limits even if equal, since their
        // meaning then depends on the columns before them. The agreed columns stay Null in both
        // limits and add no term there.
        if (todosIguales && i < s.size() && i < e.size() && s[i] == e[i]) {
            // Only positions that have a key field make a term.
            if (i < IndexFieldCount() && !IsNullVariant(s[i]))
                rango += u'(' + NombresCamposIndice[i] + QStringLiteral(" = ") + Literal(i, VariantATexto(s[i])) +
                         QStringLiteral(") AND ");
            continue;
        }
        todosIguales = false;
        desde[i] = i < s.size() ? s[i] : QVariant();
        hasta[i] = i < e.size() ? e[i] : QVariant();
    }
    if (todosIguales)
        return QuitarYFinal(rango);
    const QString cDesde = CondicionLimiteRango(desde, QStringLiteral(">"));
    const QString cHasta = CondicionLimiteRango(hasta, QStringLiteral("<"));
    if (!cDesde.isEmpty())
        rango += cDesde + Y;
    if (!cHasta.isEmpty())
        return rango + cHasta;
    return QuitarYFinal(rango);
}

// Limits the table to the keys between the two given and reads the first block of that range. On a
// closed table the range is just kept for the next Open, except when a master applies it: then
// this reading also opens the table.
void TQVNTable::SetRange(const QVariantList &inicio, const QVariantList &fin)
{
    // Raises a flag in the data source for as long as the range is being applied, and lowers it on
    // every way out, including exceptions.
    struct Marca
    {
        TQVNDataSource *ds;
        explicit Marca(TQVNDataSource *d) : ds(d)
        {
            if (ds)
                ds->AplicandoSetRange = true;
        }
        ~Marca()
        {
            if (ds)
                ds->AplicandoSetRange = false;
        }
    } marca(myDataSource_);
    // A detail that was given no database name resolves the empty one here, so that it has a
    // connection for the reading below.
    if (AplicandoMasterDetail && !fActive && fDatabaseName.isEmpty())
        SetDatabaseName(QString());
    Range = CondicionRango(inicio, fin);
    if (!fActive && !AplicandoMasterDetail)
        return;
    // A range without limits means the table without a range, which is read by opening it again.
    if (Range.isEmpty()) {
        CancelRange();
        return;
    }
    TControlesGrid controles(*this);
    AbrirAux(ConstruirSQLBloque(QStringLiteral("range")));
    CopiarBloque(*aux_);
    aux_->Close();
    fBOF = true;
    fEOF = TDataSet::IsEmpty();
    fActive = true;
}

void TQVNTable::CancelRange()
{
    Range.clear();
    // The range is part of the statement, so an open table is closed and opened to build it
    // without one.
    if (fActive) {
        Close();
        Open();
    }
}

// Writes the comparison of one field with a value for the database search of Locate. The value's
// form follows the field's type and not the type in which the value came, except that a date
// already given as one is not turned to text and back.
QString TQVNTable::CondicionCampo(const QString &nombre, const QVariant &valor) const
{
    // A column name with a blank has to stand in brackets in the statement.
    const QString columna = nombre.contains(u' ') ? u'[' + nombre + u']' : nombre;
    // "= Null" never matches: a Null value asks for IS NULL.
    if (IsNullVariant(valor))
        return u'(' + columna + QStringLiteral(" IS NULL)");
    TField *campo = FieldByName(nombre);
    const TFieldType tipo = campo->DataType();
    if (EsCampoFecha(tipo)) {
        const QDateTime fecha = valor.typeId() == QMetaType::QDateTime ? valor.toDateTime()
                                : valor.typeId() == QMetaType::QDate
                                    ? QDateTime(valor.toDate(), QTime(0, 0))
                                    : TextoAFechaHora(VariantATexto(valor)).ToQDateTime();
        return u'(' + columna + u'=' +
               Entrecomillar(FormatearFechaSQL(fecha, FormatoFechaSQLActual()) + u' ' +
                             fecha.time().toString(QStringLiteral("HH:mm:ss"))) +
               u')';
    }
    if (EsCampoTexto(tipo))
        return u'(' + columna + u'=' + Entrecomillar(VariantATexto(valor)) + u')';
    // Numbers go in as numbers with a decimal point; anything else is compared as a quoted text.
    double numero = 0;
    const QString texto = VariantATexto(valor);
    // Fifteen significant digits are those a double holds for certain, so 0.1 is written as 0.1
    // and without the noise of further digits.
    if (campo->IsNumeric() && LeerNumero(texto, numero))
        return u'(' + columna + u'=' + QString::number(numero, 'g', 15) + u')';
    return u'(' + columna + u'=' + Entrecomillar(texto) + u')';
}

// Fields that are exactly the table's key, in its order, go to FindKey. Others are looked for in
// memory first, and then in the database, which gives the key of the first match for FindKey to
// load. The range and filters apply there too, so a row outside them is not found.
bool TQVNTable::Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options)
{
    if (eliminando_)
        return false;
    const bool lista = KeyValues.typeId() == QMetaType::QVariantList;
    if (!NombresCamposIndice.isEmpty() && KeyFields == NombresCamposIndice.join(u';')) {
        QVariantList textos;
        if (!lista) {
            textos.append(VariantATexto(KeyValues));
        } else {
            for (const QVariant &v : KeyValues.toList()) {
                QString texto = VariantATexto(v);
                // A decimal comma in the text of a number would not do in a literal, so it is made
                // a point.
                if (v.typeId() == QMetaType::Double)
                    texto.replace(u',', u'.');
                textos.append(texto);
            }
        }
        return FindKey(textos);
    }
    if (TDataSet::Locate(KeyFields, KeyValues, Options))
        return true;
    const QStringList nombres = KeyFields.split(u';');
    const QVariantList valores = lista ? KeyValues.toList() : QVariantList{KeyValues};
    QStringList condiciones;
    for (int i = 0; i < nombres.size(); ++i)
        condiciones.append(CondicionCampo(nombres[i], valores.value(i)));
    QString condicion = condiciones.join(Y);
    const QString rango = CalculaRangoFiltro();
    if (!rango.isEmpty())
        condicion += Y + rango;
    const QString claves = NombresCamposIndice.join(u',');
    // Without a key a row found in the database could not be brought into memory.
    if (claves.isEmpty())
        return false;
    AbrirAux(QStringLiteral("SELECT TOP 1 ") + claves + QStringLiteral(" FROM ") + fTableName +
             QStringLiteral(" WHERE ") + condicion + QStringLiteral(" ORDER BY ") + claves);
    QVariantList clave;
    const bool hayFila = !aux_->IsEmpty();
    if (hayFila)
        for (const QString &campo : NombresCamposIndice)
            clave.append(aux_->FieldByName(campo)->AsString());
    aux_->Close();
    // The helper query is closed before this call, since FindKey uses it for its own reading.
    return hayFila && FindKey(clave);
}

// The handler given from outside decides first; the calculated filter is tried on the rows it
// accepted and cannot bring back one it refused.
void TQVNTable::FiltrarRegistro(TDataSet *DataSet, bool &Accept)
{
    Accept = true;
    if (FExtOnFilterRecord)
        FExtOnFilterRecord(DataSet, Accept);
    if (Accept && !fFiltroCalculado.isEmpty())
        Accept = EvaluarFiltroCalculado();
}

// Evaluates terms of the form "FIELD operator value", separated by blanks and joined by one kind
// of connector, on the current row. A term with fewer than three words, an unknown field or a type
// not handled here is passed over; if none can be evaluated, the row is accepted.
bool TQVNTable::EvaluarFiltroCalculado() const
{
    const bool conY = fFiltroCalculado.contains(Y);
    const QStringList terminos = fFiltroCalculado.split(conY ? Y : QStringLiteral(" OR "));
    bool resultado = true;
    for (const QString &t : terminos) {
        const QStringList palabras = t.trimmed().split(u' ');
        if (palabras.size() < 3)
            continue;
        TField *campo = FindField(palabras[0]);
        if (!campo)
            continue;
        const QString &op = palabras[1];
        QString valor = palabras[2];
        int comparacion = 0;
        const TFieldType tipo = campo->DataType();
        if (EsCampoTexto(tipo)) {
            // The value in the filter carries its quotes, so the field's text is quoted too before
            // comparing them.
            const QString propio = Entrecomillar(campo->AsString());
            comparacion = propio < valor ? -1 : propio > valor ? 1 : 0;
        } else if (EsCampoFecha(tipo)) {
            const QDateTime fecha = TextoAFechaHora(valor.remove(u'\'')).ToQDateTime();
            const QDateTime propio = campo->AsDateTime();
            comparacion = propio < fecha ? -1 : propio > fecha ? 1 : 0;
        } else if (tipo == TFieldType::ftSmallint || tipo == TFieldType::ftInteger) {
            // The quotes are taken off, so 5 and '5' compare alike. A text that is not a whole
            // number counts as 0.
            const int propio = campo->AsInteger(), otro = EnteroDef(valor.remove(u'\''), 0);
            comparacion = propio < otro ? -1 : propio > otro ? 1 : 0;
        } else if (tipo == TFieldType::ftFloat) {
            double otro = 0;
            if (!LeerNumero(valor.remove(u'\''), otro))
                otro = 0;
            const double propio = campo->AsFloat();
            comparacion = propio < otro ? -1 : propio > otro ? 1 : 0;
        } else {
            continue;
        }
        if (op == QLatin1String(">="))
            resultado = comparacion >= 0;
        else if (op == QLatin1String("<="))
            resultado = comparacion <= 0;
        else if (op == QLatin1String(">"))
            resultado = comparacion > 0;
        else if (op == QLatin1String("<"))
            resultado = comparacion < 0;
        else if (op == QLatin1String("="))
            resultado = comparacion == 0;
        else if (op == QLatin1String("<>"))
            resultado = comparacion != 0;
        // The result is settled at the first false term joined by AND, or the first true one
        // joined by OR. With "A > 5 AND B = 2" and A holding 3, B is not looked at.
        if (conY ? !resultado : resultado)
            break;
    }
    return resultado;
}

// ---- editing -----------------------------------------------------------------------------

void TQVNTable::NuevoRegistro(TDataSet *DataSet)
{
    try {
        if (fMasterSource && fMasterSource->DataSet()) {
            const QStringList maestros = fMasterFields.split(u';');
            for (int i = 0; i < maestros.size() && !maestros[i].isEmpty() && i < IndexFieldCount(); ++i)
                FieldByName(NombresCamposIndice[i])
                    ->SetAsString(fMasterSource->DataSet()->FieldByName(maestros[i])->AsString());
        }
    } catch (const std::exception &) {
    }
    if (FOldOnNewRecord)
        FOldOnNewRecord(DataSet);
}

void TQVNTable::DespuesDeEliminar(TDataSet *DataSet)
{
    // Cleared before the handler from outside is called, so that it can move, search or reopen the
    // table, which are ignored during a delete.
    eliminando_ = false;
    if (FOldAfterDelete)
        FOldAfterDelete(DataSet);
}

void TQVNTable::Append()
{
    // Filling a table row by row read its last block again for every row.
    // While the rows in memory are that block as read and the rows appended
    // since, going to their end is enough, up to the size of a following
    // block; a grid is always shown the table's own last block.
    if (State() == TDataSetState::dsBrowse && !TDataSet::IsEmpty() && !GridDeLaTabla() && RecordCount() < 1000 &&
        fNumRegistrosBloque != CienPorCien && !Mostrar0Percent &&
        sqlBloque_ == ConstruirSQLBloque(QStringLiteral("last"))) {
        TDataSet::Last();
        fEOF = true;
    } else {
        Last();
    }
    TDataSet::Append();
}

// The value that stands for "empty" in each type: an empty text, zero or the empty date. Types
// without one give an invalid value, which AsignarVaciosTipados leaves unassigned.
QVariant VacioTipado(TFieldType Tipo)
{
    switch (Tipo) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftWideString:
    case TFieldType::ftWideMemo:
    case TFieldType::ftFixedChar:
        return QString();
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
        return 0;
    case TFieldType::ftFloat:
        return 0.0;
    case TFieldType::ftDateTime:
        return TField::EmptyDate();
    default:
        return {};
    }
}

// Puts typed empties into the data fields that VacioAlGrabar points out, before the row is posted.
// Leidos holds the row's values by column, which saves asking each field while none has been
// assigned.
void TQVNTable::AsignarVaciosTipados(const QVariantList &Leidos)
{
    // An empty assigned here runs its field's handlers, which may change the others: from then on each is read.
    bool leidosAlDia = true;
    QVariant actual;
    const std::vector<TField *> &campos = FieldList();
    for (size_t i = 0; i < campos.size(); ++i) {
        TField *campo = campos[i];
        try {
            if (campo->FieldKind() != TFieldKind::fkData)
                continue;
            const TFieldType tipo = campo->DataType();
            // Field numbers count from 1 and the values from 0; a field without a column gets -1
            // and is asked for its value.
            const qsizetype columna = campo->FieldNo() - 1;
            const bool leido = leidosAlDia && columna >= 0 && columna < Leidos.size();
            if (!leido)
                actual = campo->StoredValue();
            if (!VacioAlGrabar(tipo, leido ? Leidos.at(columna) : actual))
                continue;
            const QVariant vacio = VacioTipado(tipo);
            if (!vacio.isNull()) {
                // Set before the assignment, because a handler may change other fields and then
                // throw.
                leidosAlDia = false;
                campo->SetValue(vacio);
            }
        } catch (const std::exception &) {
        }
    }
}

// Posts the row with typed empties and, when an edited row fails, tries once more on a fresh
// reading of it. The record lock is released after a post that worked; if the post fails for good
// the exception passes that line by.
void TQVNTable::Post()
{
    if (State() != TDataSetState::dsEdit && State() != TDataSetState::dsInsert && State() != TDataSetState::dsSetKey) {
        TDataSet::Post();
        return;
    }
    // The row as the user left it, before the typed empties: the retry applies
    // only what this user changed, so another user's changes are not
    // overwritten, and an empty field nobody here touched is not taken for a
    // change. A new row was read from nowhere: nothing to retry against. The
    // key's texts and the row as it was read are made only for a retry: a
    // failed post leaves the row as read in place.
    const bool reintentable = State() != TDataSetState::dsInsert;
    // Shared with the row, whose first change after this copies it.
    const QVariantList nuevos = HeldValues();
    AsignarVaciosTipados(nuevos);
    // The key a retry looks for is the row's as it goes to be posted, whatever BeforePost changes: its values,
    // shared with the row as nuevos are, are read for the key only by a retry.
    const QVariantList aGrabar = HeldValues();
    try {
        TDataSet::Post();
    } catch (const std::exception &e) {
        const TDataSetState estado = State();
        // Not retried: a new row, a row no longer being edited after the failure, and a post that
        // was called off on purpose.
        if (!reintentable || (estado != TDataSetState::dsEdit && estado != TDataSetState::dsSetKey) ||
            TextoExcepcion(e) == QLatin1String("Operation aborted"))
            throw;
        ReintentarPost(std::current_exception(), TextosClave(ClaveFila<TClaveFila>(*this, &aGrabar)), nuevos);
    }
    LiberarBloqueo();
}

// Merges the user's changes into the row as it is now. For a field read as 10 and set to 12, a
// present 10 takes the 12, a present 15 is a conflict, and a present 12 is accepted because both
// agree. Fields the user did not change keep their present value.
void TQVNTable::ReintentarPost(const std::exception_ptr &primerError, const QVariantList &clave,
                               const QVariantList &nuevos)
{
    // Each field's value as the user left it and as it was read, by field position; the others' left Null.
    const bool editando = State() == TDataSetState::dsEdit;
    std::vector<QVariant> mios, anteriores;
    mios.reserve(FieldList().size());
    anteriores.reserve(FieldList().size());
    for (TField *campo : FieldList()) {
        // Fields without data keep their place as Null on both sides, so they compare equal and
        // are passed over while positions still match the field list.
        const bool dato = campo->FieldKind() == TFieldKind::fkData;
        mios.push_back(dato ? nuevos.value(campo->FieldNo() - 1) : QVariant());
        anteriores.push_back(editando && dato ? campo->OldValue() : QVariant());
    }
    const bool calculados = AutoCalcFields();
    // Calculated fields are not worked out during the reading and reassigning; the scope guard
    // restores the setting before the row is posted.
    SetAutoCalcFields(false);
    {
        auto restaurar = OnScopeExit([&] { SetAutoCalcFields(calculados); });
        // The values were taken above because this drops them. It also releases the record lock,
        // which Edit takes again below.
        Cancel();
        // Read again in place: closing would free the table's own fields under
        // controls that, while disabled, are not told to let them go.
        ReleerBloque(true);
        // The row no longer exists or cannot be found, so the caller gets the error of the first
        // post.
        if (!FindKey(clave))
            std::rethrow_exception(primerError);
        QStringList conflictos;
        const std::vector<TField *> campos = FieldList();
        for (size_t i = 0; i < campos.size() && i < mios.size(); ++i) {
            const QVariant &mio = mios[i], &leido = anteriores[i];
            if (campos[i]->ReadOnly() || TDataSet::CompareValues(mio, leido, false) == 0)
                continue;
            const QVariant actual = campos[i]->StoredValue();
            if (TDataSet::CompareValues(actual, leido, false) != 0 && TDataSet::CompareValues(actual, mio, false) != 0)
                conflictos.append(campos[i]->DisplayLabel());
        }
        // One conflict stops the whole retry before anything is assigned, so the row is not half
        // merged.
        if (!conflictos.isEmpty())
            throw ERegistroModificadoPorOtro(conflictos);
        Edit();
        for (size_t i = 0; i < campos.size() && i < mios.size(); ++i)
            if (!campos[i]->ReadOnly() && TDataSet::CompareValues(mios[i], anteriores[i], false) != 0)
                campos[i]->SetValue(mios[i]);
        // The fresh row may bring empties of its own, so they are given their type again.
        AsignarVaciosTipados(HeldValues());
    }
    // A failure here goes to the caller: there is no third attempt.
    TDataSet::Post();
}

// Deletes the current row and moves to the one that follows its key. While the delete runs,
// eliminando_ makes opening, closing, searching and refreshing do nothing, so that handlers cannot
// exchange the rows underneath it.
void TQVNTable::Delete()
{
    // Read beforehand, since afterwards the row is gone and its key cannot be asked for.
    const QVariantList clave = ValoresClaveActuales();
    alTerminarEliminacion_ = nullptr;
    {
        const QScopedValueRollback<bool> eliminando(eliminando_, true);
        try {
            TDataSet::Delete();
        } catch (...) {
            // The callback is taken out before it is called, so it runs once, with false for a
            // failed delete and true for a finished one.
            if (const auto fin = std::exchange(alTerminarEliminacion_, nullptr))
                fin(false);
            throw;
        }
    }
    if (const auto fin = std::exchange(alTerminarEliminacion_, nullptr))
        fin(true);
    // In blocks the rows after the deleted one may not be in memory, so they are looked for in the
    // database.
    if (fNumRegistrosBloque != CienPorCien)
        FindNearest(clave);
    if (TDataSet::IsEmpty())
        fBOF = fEOF = true;
}

// Deletes all the rows of the table in the database, whatever range or filter is set here, and
// reads an open table again.
void TQVNTable::EmptyTable()
{
    ConectarConsulta(*aux_);
    aux_->Close();
    aux_->SetSQL(QStringLiteral("DELETE FROM ") + fTableName);
    aux_->ExecSQL();
    if (fActive) {
        Close();
        Open();
    }
}

void TQVNTable::DeleteTable()
{
    // Goes through the helper query, so the table's own statement and rows are untouched until
    // Close.
    ConectarConsulta(*aux_);
    aux_->Close();
    aux_->SetSQL(QStringLiteral("DROP TABLE ") + fTableName);
    aux_->ExecSQL();
    if (fActive)
        Close();
}

// The bookmark is the key and not a position, so it still finds its row after the block has been
// replaced. It holds the UTF-16 units of the key text, two bytes for each.
QByteArray TQVNTable::GetBookmark() const
{
    const QString texto = TextoValoresClave();
    return QByteArray(reinterpret_cast<const char *>(texto.utf16()), texto.size() * 2);
}

void TQVNTable::GotoBookmark(const QByteArray &marca)
{
    const QString texto = QString::fromUtf16(reinterpret_cast<const char16_t *>(marca.constData()), marca.size() / 2);
    QVariantList valores;
    for (const QString &valor : ValoresDeTextoClave(texto))
        valores.append(valor);
    // Whether the row was found is not reported; with a key that no longer exists the call returns
    // normally.
    FindKey(valores);
}

QString TQVNTable::BookMark() const
{
    // The word in front lets SetBookMark tell a key mark from a numeric one.
    return QStringLiteral("TQVNTable") + TextoValoresClave();
}

// Accepts both kinds of mark, a key text with the table's word in front or a row number of the
// dataset. It does nothing on a closed table and does not report a mark that cannot be reached.
void TQVNTable::SetBookMark(const QString &Value)
{
    if (!fActive)
        return;
    try {
        if (Value.startsWith(QLatin1String("TQVNTable"))) {
            QString texto;
            // The word in front has 9 characters. The lines after it are closed again with a full
            // line break each, as GotoBookmark expects.
            for (const QString &linea : Lineas(Value.mid(9)))
                texto += linea + CRLF;
            GotoBookmark(QByteArray(reinterpret_cast<const char *>(texto.utf16()), texto.size() * 2));
            return;
        }
        const TBookmark marca = Value.toLongLong();
        if (BookmarkValid(marca)) {
            TDataSet::GotoBookmark(marca);
            return;
        }
        // The row may have come into the table after the last reading, so the mark is tried once
        // more on fresh rows.
        Refresh();
        if (BookmarkValid(marca))
            TDataSet::GotoBookmark(marca);
    } catch (const std::exception &) {
    }
}

// ---- field properties -------------------------------------------------------------------------

void TQVNTable::GuardarPropiedadesCampos()
{
    PropiedadesTFields.clear();
    // The first line names the table, so that the properties are not given to the fields of
    // another one. With default fields it is the only line, and there is nothing to restore.
    PropiedadesTFields.append(fTableName);
    if (DefaultFields())
        return;
    PropiedadesTFields.reserve(qsizetype(FieldList().size()) + 1);
    // Each line is made in one string, its figures written in place: a block read saves every field.
    const auto cifras = [](QString &linea, qint64 numero) {
        // A 64-bit number takes at most 20 characters with its sign, so the figures fit.
        char texto[24];
        const char *fin = std::to_chars(std::begin(texto), std::end(texto), numero).ptr;
        linea.append(QLatin1StringView(texto, fin - texto));
    };
    for (TField *campo : FieldList()) {
        QString linea;
        linea.reserve(campo->FieldName().size() + 40);
        linea.append(campo->FieldName()).append(u'=');
        // A field CODIGO with tag 7, width 10 and no editing gives "CODIGO=7,10,ReadOnly".
        cifras(linea, campo->Tag());
        linea.append(u',');
        cifras(linea, campo->DisplayWidth());
        if (campo->ReadOnly())
            linea.append(QLatin1StringView(",ReadOnly"));
        PropiedadesTFields.append(std::move(linea));
    }
}

// Each line, "Name=Tag,Width[,ReadOnly]", is read in place: a block read restores every field.
void TQVNTable::RestaurarPropiedadesCampos()
{
    // A single line means that no field was saved, and another name that the table has changed
    // since.
    if (PropiedadesTFields.size() <= 1 || PropiedadesTFields.first() != fTableName)
        return;
    for (int i = 1; i < PropiedadesTFields.size(); ++i) {
        // Each field on its own: one that no longer exists does not keep the rest from getting
        // their properties.
        try {
            const QStringView linea = PropiedadesTFields[i];
            const qsizetype igual = linea.indexOf(u'=');
            TField *campo = FieldByName(linea.left(igual).toString());
            // The parts after the name, taken off one by one where they lie; a part missing reads as empty.
            QStringView resto = igual < 0 ? QStringView() : linea.mid(igual + 1);
            const auto parte = [&resto] {
                const qsizetype coma = resto.indexOf(u',');
                const QStringView texto = coma < 0 ? resto : resto.left(coma);
                resto = coma < 0 ? QStringView() : resto.mid(coma + 1);
                return texto;
            };
            // The order matters: each call takes the next part off, first the tag, then the width,
            // and the third call below the read-only mark.
            const QStringView textoTag = parte(), textoAncho = parte();
            if (parte() == QLatin1String("ReadOnly"))
                campo->SetReadOnly(true);
            // A tag holds 64 bits: one wider than an int comes back whole.
            bool ok = false;
            const qint64 tag = textoTag.trimmed().toLongLong(&ok);
            campo->SetTag(ok ? tag : 0);
            // A width that cannot be read leaves the field with the one it has.
            const int ancho = EnteroDef(textoAncho, campo->DisplayWidth());
            if (ancho != campo->DisplayWidth()) {
                // The flag is up just around the assignment, so the data source can tell this
                // change of width from others.
                if (myDataSource_)
                    myDataSource_->AsignandoDisplayWidth = true;
                campo->SetDisplayWidth(ancho);
                if (myDataSource_)
                    myDataSource_->AsignandoDisplayWidth = false;
            }
        } catch (const std::exception &) {
        }
    }
}

} // namespace qvn
