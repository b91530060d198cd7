// Transactions of the program, opened and closed on the service form's
// connections (nullptr means Database). Begin and finish nest by count: an
// inner begin joins the open transaction and only the outermost finish
// commits. A rollback at any depth, or a statement that failed inside the
// transaction, fails the whole unit of work: everything is rolled back and the
// outermost finish returns false with "¡ La transacción no ha sido completada
// !. Inténtelo de nuevo.". A transaction left open by an earlier process is
// rolled back, never committed. Failures are warnings and a false result;
// nothing is raised.
#pragma once

namespace qvn {

class TQVNDatabase;

// Run-wide flags: a transaction was started here and not finished; a
// statement failed while it was open.
extern bool TransaccionIniciada;
extern bool TransaccionConError;

// Called by the SQL services when a statement fails: marks the open transaction failed.
void MarcarErrorTransaccion();

bool IniciarTransaccion(TQVNDatabase *TransDatabase = nullptr);
bool IntentarIniciarTransaccionOK(TQVNDatabase *TransDatabase = nullptr);
bool FinalizarTransaccion(TQVNDatabase *TransDatabase = nullptr);
bool IntentarFinalizarTransaccionOK(TQVNDatabase *TransDatabase = nullptr);
// Asks first (default "NO"); false and nothing changed unless the answer is "SI".
bool FinalizarTransaccionSinCambios(TQVNDatabase *TransDatabase = nullptr);
bool FinalizarTransaccionSinCambiosSinConfirmar(TQVNDatabase *TransDatabase = nullptr);
// Rolls back a transaction an earlier process left open; true when there was none.
bool CheckHayTransaccionActivaNOK();

// A unit of work begun by IniciarTransaccion on construction. Unless Finalizar
// or Deshacer ran, the destructor undoes it at its level (as
// FinalizarTransaccionSinCambiosSinConfirmar does), so an exception between
// the begin and the finish never leaves the level raised for later work to
// nest into. New code opens its transactions with it.
class TTransaccion
{
public:
    explicit TTransaccion(TQVNDatabase *TransDatabase = nullptr);
    // Begun as IntentarIniciarTransaccionOK begins: another transaction in
    // course is told first ("¡ Hay otra transacción activa en curso !..."), then joined.
    static TTransaccion AvisandoOtraEnCurso(TQVNDatabase *TransDatabase = nullptr);
    ~TTransaccion();
    TTransaccion(const TTransaccion &) = delete;
    TTransaccion &operator=(const TTransaccion &) = delete;

    // False when the transaction could not be begun; Finalizar then does nothing.
    bool Iniciada() const { return iniciada_; }
    // FinalizarTransaccion: false (and everything undone) when the unit of work failed.
    bool Finalizar();
    // FinalizarTransaccionSinCambiosSinConfirmar.
    bool Deshacer();

private:
    TTransaccion(TQVNDatabase *TransDatabase, bool Iniciada);

    TQVNDatabase *database_;
    bool iniciada_;
    bool abierta_;
};

} // namespace qvn
