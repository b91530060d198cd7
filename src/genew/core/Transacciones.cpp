/*
 * Counts nested begins per database and turns them into one real transaction. IniciarTransaccion
 * raises the level, FinalizarTransaccion lowers it and commits at the outermost one, and
 * DeshacerTodo does the rollback for the other ways of ending. A failed statement reaches this
 * state through MarcarErrorTransaccion, and the finish then rolls back instead of committing.
 * TTransaccion wraps the same functions, so it nests with direct calls to them.
 */
#include "Transacciones.h"

#include "ServicioSQL.h"
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNDatabase.h>

#include <QHash>
#include <genew/db/QVNConexiones.h>
#include <utility>

namespace qvn {

bool TransaccionIniciada = false;
bool TransaccionConError = false;

namespace {

const QString TextoNoCompletada = QStringLiteral("¡ La transacción no ha sido completada !. Inténtelo de nuevo.");

// One unit of work per database: handles of one database share it.
struct EstadoTransaccion
{
    // Begins not yet finished; 0 when no transaction is counted for the database.
    int Nivel = 0;
    bool Fallida = false;
};

// Keyed by the database name in upper case. Looking up an unknown name adds an entry at level 0.
QHash<QString, EstadoTransaccion> estados;

TQVNDatabase *Conexion(TQVNDatabase *TransDatabase)
{
    return TransDatabase ? TransDatabase : ConexionServicio(ConexionDatabase);
}

// Needs a connection that is not null. The reference points into the hash, so don't keep it across
// a lookup that may add another database.
EstadoTransaccion &Estado(TQVNDatabase *conexion)
{
    return estados[conexion->DatabaseName().toUpper()];
}

// Rolls the whole transaction back. Below the outermost level a new
// transaction is opened at once so that what the outer callers still run is
// discarded with it at their finish, never committed on its own.
bool DeshacerTodo(TQVNDatabase *conexion, const QString &prefijoAviso)
{
    EstadoTransaccion &estado = Estado(conexion);
    try {
        if (conexion->InTransaction())
            conexion->Rollback();
        // With Nivel 3 the work is rolled back, an empty transaction opened and the level set to
        // 2. The two finishes still due then return false, and the outermost one discards what ran
        // in between.
        if (estado.Nivel > 1) {
            conexion->StartTransaction();
            --estado.Nivel;
            estado.Fallida = true;
            TransaccionConError = true;
            return true;
        }
    } catch (const std::exception &error) {
        // Level and flags stay as they were, so the unit of work is still counted after a failed
        // rollback.
        MensajeAviso(prefijoAviso + TextoExcepcion(error));
        return false;
    }
    estado = {};
    TransaccionIniciada = false;
    TransaccionConError = false;
    return true;
}

} // namespace

// The caller does not say which database failed, so every unit of work in progress is marked.
void MarcarErrorTransaccion()
{
    if (!TransaccionIniciada)
        return;
    TransaccionConError = true;
    for (EstadoTransaccion &estado : estados)
        if (estado.Nivel > 0)
            estado.Fallida = true;
}

bool IniciarTransaccion(TQVNDatabase *TransDatabase)
{
    TQVNDatabase *conexion = Conexion(TransDatabase);
    if (!conexion)
        return false;
    EstadoTransaccion &estado = Estado(conexion);
    // Joining needs both the real transaction and a count. One open without a count is taken over
    // at level 1; a count without an open transaction is stale and starts again at 1.
    if (conexion->InTransaction() && estado.Nivel > 0) {
        ++estado.Nivel;
        TransaccionIniciada = true;
        return true;
    }
    try {
        if (!conexion->InTransaction())
            conexion->StartTransaction();
    } catch (const std::exception &) {
        TransaccionIniciada = false;
        return false;
    }
    estado = {1, false};
    TransaccionIniciada = true;
    return true;
}

bool IntentarIniciarTransaccionOK(TQVNDatabase *TransDatabase)
{
    // Only a warning: the begin goes on and joins the open transaction if it is on the same
    // database.
    if (TransaccionConError || TransaccionIniciada)
        MensajeAviso(QStringLiteral("¡ Hay otra transacción activa en curso !. Debe finalizarla previamente."));
    return IniciarTransaccion(TransDatabase);
}

bool FinalizarTransaccion(TQVNDatabase *TransDatabase)
{
    TQVNDatabase *conexion = Conexion(TransDatabase);
    if (!conexion)
        return false;
    EstadoTransaccion &estado = Estado(conexion);
    // An inner finish touches nothing on the server. It returns false once the unit has failed, so
    // the inner caller learns of it before the outermost finish.
    if (estado.Nivel > 1) {
        --estado.Nivel;
        return !estado.Fallida;
    }
    if (estado.Fallida || (estado.Nivel == 1 && TransaccionConError)) {
        MensajeAviso(TextoNoCompletada);
        DeshacerTodo(conexion, QStringLiteral("¡No se puede finalizar la transacción! Mensaje: "));
        return false;
    }
    try {
        if (conexion->InTransaction())
            conexion->Commit();
    } catch (const std::exception &error) {
        // The state is kept after a failed commit, so the unit can still be undone.
        MensajeAviso(QStringLiteral("¡No se puede finalizar la transacción!. Mensaje Original: ") +
                     TextoExcepcion(error));
        return false;
    }
    estado = {};
    TransaccionIniciada = false;
    TransaccionConError = false;
    return true;
}

// Differs from FinalizarTransaccion when an inner level has failed: the work is rolled back at
// once instead of at the outermost finish. At the outermost level FinalizarTransaccion gives the
// warning and rolls back.
bool IntentarFinalizarTransaccionOK(TQVNDatabase *TransDatabase)
{
    TQVNDatabase *conexion = Conexion(TransDatabase);
    if (!conexion)
        return false;
    if (!TransaccionConError && !Estado(conexion).Fallida)
        return FinalizarTransaccion(conexion);
    if (Estado(conexion).Nivel > 1) {
        DeshacerTodo(conexion, QStringLiteral("¡No se puede finalizar la transacción! Mensaje: "));
        return false;
    }
    return FinalizarTransaccion(conexion);
}

bool FinalizarTransaccionSinCambiosSinConfirmar(TQVNDatabase *TransDatabase)
{
    TQVNDatabase *conexion = Conexion(TransDatabase);
    if (!conexion)
        return false;
    return DeshacerTodo(conexion, QStringLiteral("¡No se puede finalizar la transacción! Mensaje: "));
}

bool FinalizarTransaccionSinCambios(TQVNDatabase *TransDatabase)
{
    TQVNDatabase *conexion = Conexion(TransDatabase);
    if (!conexion)
        return false;
    // With no open transaction there is nothing to lose, so the question is skipped and only the
    // counts are reset.
    if (conexion->InTransaction()) {
        QString respuesta;
        MensajeConfirmacion(
            QStringLiteral("¿Realmente desea finalizar la transacción sin grabar los cambios realizados?"),
            QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return false;
    }
    return DeshacerTodo(conexion, QStringLiteral("¡No se puede finalizar la transacción!. Mensaje Original: "));
}

// The result reads against the name: true means nothing was left open, false that leftovers were
// found and the user was warned.
bool CheckHayTransaccionActivaNOK()
{
    // A leftover on any of the service form's connections counts, whichever was begun last.
    QList<TQVNDatabase *> abiertas;
    for (const QString &nombre : ConexionesServicio)
        if (TQVNDatabase *conexion = ConexionServicio(nombre); conexion && conexion->InTransaction())
            abiertas.append(conexion);
    if (!TransaccionIniciada && abiertas.isEmpty())
        return true;
    MensajeAviso(QStringLiteral(
        "Un proceso anterior no ha finalizado correctamente y la aplicación cerrará la transacción de forma "
        "autómática. Compruebe que sus últimas acciones realizadas han sido registradas y después continúe con el "
        "proceso actual, si lo desea."));
    if (TransaccionConError)
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
    // Whatever was left half done is discarded on every connection: committing
    // it could store an incomplete document.
    for (TQVNDatabase *conexion : abiertas) {
        // Forces the outermost path of DeshacerTodo; a higher level would make it open a new
        // transaction after the rollback.
        Estado(conexion).Nivel = 1;
        DeshacerTodo(conexion, QStringLiteral("¡No se puede finalizar la transacción! Mensaje: "));
    }
    // Also drops counts of databases whose connection no longer has a transaction open.
    estados.clear();
    TransaccionIniciada = false;
    TransaccionConError = false;
    return false;
}

// The begin runs while the arguments of the private constructor are evaluated, so both flags start
// from its result.
TTransaccion::TTransaccion(TQVNDatabase *TransDatabase) : TTransaccion(TransDatabase, IniciarTransaccion(TransDatabase))
{}

// A begin that failed leaves abierta_ false, and the destructor then undoes nothing.
TTransaccion::TTransaccion(TQVNDatabase *TransDatabase, bool Iniciada)
    : database_(TransDatabase), iniciada_(Iniciada), abierta_(Iniciada)
{}

// The object is returned without a copy, which the class forbids, so the transaction has a single
// owner.
TTransaccion TTransaccion::AvisandoOtraEnCurso(TQVNDatabase *TransDatabase)
{
    return TTransaccion(TransDatabase, IntentarIniciarTransaccionOK(TransDatabase));
}

TTransaccion::~TTransaccion()
{
    if (!abierta_)
        return;
    try {
        FinalizarTransaccionSinCambiosSinConfirmar(database_);
    } catch (...) {
        // Unwinding already; the next CheckHayTransaccionActivaNOK rolls back what is left.
    }
}

bool TTransaccion::Finalizar()
{
    // The flag is cleared before finishing, so neither a second call nor the destructor can lower
    // the level again and end an outer unit of work.
    if (!std::exchange(abierta_, false))
        return false;
    return FinalizarTransaccion(database_);
}

bool TTransaccion::Deshacer()
{
    if (!std::exchange(abierta_, false))
        return false;
    return FinalizarTransaccionSinCambiosSinConfirmar(database_);
}

} // namespace qvn
