/*
 * Sets up the warehouse module, answers its parameter switches and provides two helpers for
 * writing: an edit that can wait for a locked row, and a unit of work. The constructor creates the
 * tables, publishes the global instance, registers the database functions and then has the
 * parameter table opened; the switches read its current row on each call. The hooks of Ganchos
 * belong to the process, not to an instance, and their default members find the module through the
 * global when called.
 */
#include "MDAlmacen.h"

#include "FuncionesAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/core/ConexionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReintentoBloqueo.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

TMDAlmacen *MDAlmacen = nullptr;

namespace {

TQVNTable *CrearTabla(TMDAlmacen *Modulo, const QString &Nombre, const QString &NombreTabla)
{
    auto *tabla = new TQVNTable(Modulo);
    tabla->SetName(Nombre);
    tabla->SetDatabaseName(AliasDatabase);
    tabla->SetTableName(NombreTabla);
    return tabla;
}

} // namespace

const TMetaClass &TMDAlmacen::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDAlmacen"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDAlmacen::TMDAlmacen(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDAlmacen"));
    Parametros = CrearTabla(this, QStringLiteral("Parametros"), QStringLiteral("PARAALMA"));
    Articulo = CrearTabla(this, QStringLiteral("Articulo"), QStringLiteral("ARTICULO"));
    Movimiento = CrearTabla(this, QStringLiteral("Movimiento"), QStringLiteral("MOVIMTO"));
    // The batch counter's row and an article being changed are edited by one workstation at a time.
    Parametros->SetBloqueoRegistro(true);
    Articulo->SetBloqueoRegistro(true);
    // Published before ModuloDatosCreate runs, so code reached from there can already use the
    // global.
    MDAlmacen = this;
    RegistrarFuncionesAlmacen();
    ModuloDatosCreate(nullptr);
}

TMDAlmacen::~TMDAlmacen()
{
    // Only the instance the global points to clears it: destroying an older module after a newer
    // one was created leaves the newer one reachable.
    if (MDAlmacen == this)
        MDAlmacen = nullptr;
}

void TMDAlmacen::ModuloDatosCreate(TComponent *Sender)
{
    // The constructor passes nullptr and so leaves the tag at 1; a call that names a sender sets
    // it to 0.
    SetTag(Sender ? 0 : 1);
    // The ledger's tables are made on first use, before any statement meets them.
    ExistenciaTablasOK({QStringLiteral("PARAALMA"), QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"),
                        QStringLiteral("ALMACEN"), QStringLiteral("NALMACEN"), QStringLiteral("INVENT"),
                        QStringLiteral("LINVENT")});
    // While the parameter table is not open, Parametro answers "" and the four control switches
    // read as off.
    if (ModuloDatos)
        ModuloDatos->AbrirEIniciarTablaOK(Parametros);
}

bool TMDAlmacen::MetodoExtImplementado(const QString &NombreMetodo) const
{
    // Asked on every line a document prices: no list (the usual case) is answered without building the name.
    const QString &lista = MetodosExtImplementados();
    // The colons make the match a whole name: in ":Alta:Baja:" the name "Alta" is found and "Alt"
    // is not. The list must therefore begin and end with a colon, and case counts.
    return !lista.isEmpty() && lista.contains(u':' + NombreMetodo + u':');
}

// A closed table, a missing row, an unknown column and a failed read all give the same "" as an
// empty value; a caller cannot tell them apart.
QString TMDAlmacen::Parametro(const QString &Campo) const
{
    try {
        if (!Parametros->Active() || Parametros->IsEmpty())
            return {};
        const TField *campo = Parametros->FieldByName(Campo);
        return campo ? campo->AsString() : QString();
    } catch (const std::exception &) {
        return {};
    }
}

bool TMDAlmacen::ControlAlmacenes() const
{
    return Parametro(QStringLiteral("ControlAlmacenes")) == u"SI";
}

bool TMDAlmacen::ControlNumeroLote() const
{
    return Parametro(QStringLiteral("ControlNumeroLote")) == u"SI";
}

bool TMDAlmacen::ControlVersion() const
{
    return Parametro(QStringLiteral("ControlVersion")) == u"SI";
}

bool TMDAlmacen::ControlUbicaciones() const
{
    return Parametro(QStringLiteral("ControlUbicaciones")) == u"SI";
}

// A missing service connection is thrown as an SqlError, not returned as null, so callers outside
// a try block pass that error on.
std::shared_ptr<sql::Connection> TMDAlmacen::Enlace() const
{
    TQVNDatabase *conexion = ConexionServicio(ConexionDatabase);
    if (!conexion)
        throw sql::SqlError(sql::SqlError::Kind::MissingObject, QStringLiteral("No connection Database"));
    return conexion->Conexion();
}

// Spaces around the stored text are dropped, so "Sin Stock " and "Sin Stock" answer alike.
QString TMDAlmacen::Comportamiento(const QString &CodigoArticulo) const
{
    return bd::Valor(QStringLiteral("SELECT TOP 1 Comportamiento FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo},
                     *Enlace())
        .toString()
        .trimmed();
}

// The reference is to one static object, so assigning a member replaces that hook for later
// callers. Calling an empty std::function throws, so test a production hook before using it.
TMDAlmacen::TGanchosAlmacen &TMDAlmacen::Ganchos()
{
    // The assembly cost and the supplier's price are this module's own
    // members; the production hooks stay empty until production installs them.
    static TGanchosAlmacen ganchos{
        .PrecioCosteMontaje =
            [](const QString &CodigoArticulo, const QString &CodigoRuta) {
                return MDAlmacen ? MDAlmacen->PrecioCosteMontaje(CodigoArticulo, CodigoRuta) : Decimal();
            },
        .PrecioEspecificacionProveedor =
            [](int CodigoProveedor, const QString &CodigoArticulo, const QDateTime &Fecha, const Decimal &Cantidad) {
                if (!MDAlmacen)
                    return Decimal();
                // The price is element 0 of the answer. An invalid answer becomes an empty list,
                // whose value(0) is an invalid variant, and what yields no number ends as 0.
                return Decimal::FromVariant(MDAlmacen
                                                ->MirarEspecificacionRangoProveedor(CodigoProveedor, CodigoArticulo,
                                                                                    Fecha, Cantidad, Decimal(1))
                                                .toList()
                                                .value(0))
                    .value_or(Decimal());
            },
    };
    return ganchos;
}

// Repeats the edit until it succeeds or the user declines. Only a lock held elsewhere is worth
// asking about; other database errors go on to the caller.
bool TMDAlmacen::EditarConReintento(TQVNTable *Tabla)
{
    for (;;) {
        try {
            Tabla->Edit();
            return true;
        } catch (const sql::SqlError &error) {
            if (error.kind() != sql::SqlError::Kind::Locked)
                throw;
            if (!PreguntarReintentoBloqueo())
                return false;
        }
    }
}

bool EnTransaccion(const std::function<bool()> &Accion)
{
    TTransaccion transaccion(ConexionServicio(ConexionDatabase));
    if (!transaccion.Iniciada())
        return false;
    bool correcto = false;
    try {
        // An exception counts as a false answer: its text is shown here and the caller sees only
        // false. When Accion itself answers false nothing is shown, so it must give its own
        // message.
        correcto = Accion();
    } catch (const std::exception &error) {
        MensajeAviso(TextoExcepcion(error));
        correcto = false;
    }
    if (!correcto) {
        transaccion.Deshacer();
        return false;
    }
    // The closing step decides the result: even when Accion answered true, the caller gets false
    // if finishing the transaction fails.
    return transaccion.Finalizar();
}

} // namespace qvn
