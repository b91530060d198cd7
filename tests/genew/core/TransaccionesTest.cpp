// Transactions on the service form's connections: nesting by count, a
// rollback or a failed statement at any depth failing the whole unit of work,
// and a leftover transaction rolled back.
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNDatabase.h>
#include <support/ImprimirQString.h>
#include <support/datos/CarpetaDatos.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Expected whenever a finish finds that the unit of work has failed; compared as the complete
// text.
const QString NoCompletada = QStringLiteral("¡ La transacción no ha sido completada !. Inténtelo de nuevo.");

// Each test gets a new fixture object, and with it its own datos and table T. The transaction
// flags are not members of the fixture, so the tests check that they end up lowered.
class Transacciones : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The primary key gives the tests an easy way to make a statement fail: inserting the same
        // Codigo twice.
        ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral("CREATE TABLE T (Codigo INTEGER PRIMARY KEY)")), QString());
    }
    // Returns an empty string on success and the error text on failure. The empty second argument
    // leaves the statement on the company's database, while opciones passes options such as
    // "Silenciosa" through.
    QString Insertar(int codigo, const QString &opciones = {})
    {
        return EjecutarSentenciaSQL(QStringLiteral("INSERT INTO T (Codigo) VALUES (") + QString::number(codigo) + u')',
                                    QString(), opciones);
    }
    // The rows of T once the transaction is over.
    QStringList Guardadas() const
    {
        return datos.Filas(QStringLiteral("QVNMODELO1"), QStringLiteral("SELECT Codigo FROM T"));
    }
    // Message texts in the order they were shown, so a test can check both which messages appeared
    // and their sequence.
    QStringList Textos() const
    {
        QStringList textos;
        for (const qvn::test::MensajesGuionados::TMostrado &m : datos.mensajes.Mostrados)
            textos << m.Texto;
        return textos;
    }

    test::CarpetaDatos datos;
};

TEST_F(Transacciones, NestedBeginsJoinAndOnlyTheOutermostFinishCommits)
{
    ASSERT_TRUE(IniciarTransaccion());
    // Naming the connection explicitly reaches the same transaction as the call without arguments,
    // so this begin raises the nesting to two.
    ASSERT_TRUE(IniciarTransaccion(datos.database));
    EXPECT_EQ(Insertar(1), QString());
    // The inner finish reports success but only lowers the count; the database transaction and the
    // flag stay up until the second finish.
    EXPECT_TRUE(FinalizarTransaccion());
    EXPECT_TRUE(datos.database->InTransaction());
    EXPECT_TRUE(TransaccionIniciada);
    EXPECT_TRUE(FinalizarTransaccion());
    EXPECT_FALSE(datos.database->InTransaction());
    EXPECT_FALSE(TransaccionIniciada);
    EXPECT_EQ(Guardadas(), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

TEST_F(Transacciones, ARollbackAtAnInnerLevelFailsTheWholeTransaction)
{
    ASSERT_TRUE(IniciarTransaccion());
    EXPECT_EQ(Insertar(1), QString());
    ASSERT_TRUE(IniciarTransaccion());
    EXPECT_EQ(Insertar(2), QString());
    // Returns true because the rollback was accepted, yet the outer level is still pending. The
    // failure surfaces only at the outermost finish, which returns false and shows the message.
    EXPECT_TRUE(FinalizarTransaccionSinCambiosSinConfirmar());
    // What the outer caller still writes goes with the failed unit of work.
    EXPECT_EQ(Insertar(3), QString());
    EXPECT_FALSE(FinalizarTransaccion());
    EXPECT_EQ(Textos(), QStringList{NoCompletada});
    EXPECT_TRUE(Guardadas().isEmpty());
    EXPECT_FALSE(TransaccionIniciada);
    // The error mark must be cleared with the transaction, or the next unit of work would fail
    // without cause.
    EXPECT_FALSE(TransaccionConError);
    // The next transaction starts clean.
    ASSERT_TRUE(IniciarTransaccion());
    EXPECT_EQ(Insertar(4), QString());
    EXPECT_TRUE(FinalizarTransaccion());
    EXPECT_EQ(Guardadas(), QStringList{QStringLiteral("4")});
}

TEST_F(Transacciones, AFailedStatementInsideMarksTheTransactionFailed)
{
    ASSERT_TRUE(IniciarTransaccion());
    EXPECT_EQ(Insertar(1), QString());
    // Codigo 1 already exists, so the insert fails. "Silenciosa" keeps that error out of the shown
    // messages, which is why only the final one is expected below.
    EXPECT_TRUE(Insertar(1, QStringLiteral("Silenciosa")).startsWith(QStringLiteral("Error.")));
    EXPECT_TRUE(TransaccionConError);
    EXPECT_FALSE(IntentarFinalizarTransaccionOK());
    EXPECT_EQ(Textos(), QStringList{NoCompletada});
    EXPECT_TRUE(Guardadas().isEmpty());

    // A plain finish after a failure does not commit the half-done work either.
    ASSERT_TRUE(IniciarTransaccion());
    EXPECT_EQ(Insertar(5), QString());
    // A failing SELECT marks the transaction just as a failing INSERT does. Only the "Error."
    // prefix is compared, leaving the rest of the text free.
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT * FROM NOEXISTE"), QString(),
                                   QStringLiteral("Silenciosa,No Crear Tabla"))
                  .left(6),
              QStringLiteral("Error."));
    EXPECT_FALSE(FinalizarTransaccion());
    EXPECT_TRUE(Guardadas().isEmpty());
}

TEST_F(Transacciones, RollbackWithConfirmationKeepsEverythingUnlessTheAnswerIsSi)
{
    ASSERT_TRUE(IniciarTransaccion());
    EXPECT_EQ(Insertar(1), QString());
    // No answer has been queued yet, so the confirmation is not "SI": the call returns false and
    // leaves the transaction open with its row pending.
    EXPECT_FALSE(FinalizarTransaccionSinCambios());
    EXPECT_TRUE(datos.database->InTransaction());
    datos.mensajes.Respuestas << QStringLiteral("SI");
    EXPECT_TRUE(FinalizarTransaccionSinCambios());
    EXPECT_FALSE(datos.database->InTransaction());
    EXPECT_TRUE(Guardadas().isEmpty());
}

TEST_F(Transacciones, ALeftoverTransactionIsRolledBackNeverCommitted)
{
    // True means nothing was left open, and in that case no message is shown.
    EXPECT_TRUE(CheckHayTransaccionActivaNOK());
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
    ASSERT_TRUE(IniciarTransaccion());
    EXPECT_EQ(Insertar(1), QString());
    // False reports that a transaction was found. By the time it returns, the rollback is done,
    // the flag is lowered and one message has been shown.
    EXPECT_FALSE(CheckHayTransaccionActivaNOK());
    EXPECT_EQ(datos.mensajes.Mostrados.size(), 1);
    EXPECT_FALSE(datos.database->InTransaction());
    EXPECT_FALSE(TransaccionIniciada);
    EXPECT_TRUE(Guardadas().isEmpty());
}

TEST_F(Transacciones, AnExceptionInsideAScopedTransactionUndoesItAndLowersTheLevel)
{
    try {
        TTransaccion externa;
        ASSERT_TRUE(externa.Iniciada());
        EXPECT_EQ(Insertar(1), QString());
        TTransaccion interna;
        EXPECT_EQ(Insertar(2), QString());
        // Thrown before either object is finished. Unwinding destroys interna first and externa
        // second, so the levels are undone from the inside out.
        throw std::runtime_error("fallo a mitad del documento");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(TransaccionIniciada);
    EXPECT_FALSE(datos.database->InTransaction());
    EXPECT_TRUE(Guardadas().isEmpty());
    // Later work does not nest into a stale level: its own finish commits.
    ASSERT_TRUE(IniciarTransaccion());
    // If a level had survived the exception, this begin would be the second one and the finish
    // below would only lower the count, leaving row 3 uncommitted.
    EXPECT_EQ(Insertar(3), QString());
    EXPECT_TRUE(FinalizarTransaccion());
    EXPECT_EQ(Guardadas(), QStringList{QStringLiteral("3")});
    // Undoing through the destructors is silent, unlike a failed finish.
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

TEST_F(Transacciones, AScopedTransactionCommitsOnlyWhenFinished)
{
    {
        TTransaccion transaccion;
        EXPECT_EQ(Insertar(1), QString());
        EXPECT_TRUE(transaccion.Finalizar());
        // The repeated call must not touch the level or show a message: the single message
        // expected at the end belongs to externa.
        EXPECT_FALSE(transaccion.Finalizar()); // once only
    }
    {
        TTransaccion externa;
        EXPECT_EQ(Insertar(2), QString());
        {
            TTransaccion interna; // left without finishing: the whole unit fails
            EXPECT_EQ(Insertar(3), QString());
        }
        // Row 2 is lost along with row 3, although externa itself did nothing wrong.
        EXPECT_FALSE(externa.Finalizar());
    }
    EXPECT_EQ(Guardadas(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Textos(), QStringList{NoCompletada});
    EXPECT_FALSE(TransaccionIniciada);
}

TEST_F(Transacciones, ALeftoverOnTheGeneralDatabaseIsRolledBackToo)
{
    // Passed as the second argument, this name sends a statement to the general database instead
    // of the company's.
    const QString general = QStringLiteral("DatabaseGeneral");
    ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral("CREATE TABLE G (Codigo INTEGER PRIMARY KEY)"), general), QString());
    const auto insertarGeneral = [&](int codigo) {
        return EjecutarSentenciaSQL(QStringLiteral("INSERT INTO G (Codigo) VALUES (%1)").arg(codigo), general);
    };
    // Left open on the general database, then a finished transaction on the company's clears the flags.
    ASSERT_TRUE(IniciarTransaccion(datos.general));
    EXPECT_EQ(insertarGeneral(1), QString());
    ASSERT_TRUE(IniciarTransaccion());
    EXPECT_EQ(Insertar(1), QString());
    EXPECT_TRUE(FinalizarTransaccion());

    // The flags are already down here, so the leftover can only be found by asking the connections
    // themselves whether they are in a transaction.
    EXPECT_FALSE(CheckHayTransaccionActivaNOK());
    EXPECT_FALSE(datos.general->InTransaction());
    ASSERT_TRUE(IniciarTransaccion(datos.general));
    EXPECT_EQ(insertarGeneral(2), QString());
    EXPECT_TRUE(FinalizarTransaccion(datos.general));
    // Row 1 went with the rollback and row 2 was committed by its own transaction, which shows
    // that the general connection is usable again.
    EXPECT_EQ(datos.Filas(QStringLiteral("QVNGENERAL"), QStringLiteral("SELECT Codigo FROM G")),
              QStringList{QStringLiteral("2")});
    // The company's row had been committed before the check ran, so rolling back the general
    // database leaves it in place.
    EXPECT_EQ(Guardadas(), QStringList{QStringLiteral("1")});
}

TEST_F(Transacciones, AnotherOpenTransactionIsWarnedAboutAndJoined)
{
    ASSERT_TRUE(IntentarIniciarTransaccionOK());
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
    // The warning does not refuse the begin: it returns true and adds a level, so two finishes are
    // needed below.
    ASSERT_TRUE(IntentarIniciarTransaccionOK());
    EXPECT_EQ(Textos(),
              QStringList{QStringLiteral("¡ Hay otra transacción activa en curso !. Debe finalizarla previamente.")});
    EXPECT_TRUE(IntentarFinalizarTransaccionOK());
    EXPECT_TRUE(IntentarFinalizarTransaccionOK());
    EXPECT_FALSE(TransaccionIniciada);

    // Scoped, the same warning; left unfinished inside the other, it fails the whole unit of work.
    datos.mensajes.Mostrados.clear();
    {
        TTransaccion sola = TTransaccion::AvisandoOtraEnCurso();
        EXPECT_EQ(Insertar(1), QString());
        EXPECT_TRUE(sola.Finalizar());
    }
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
    {
        TTransaccion externa;
        EXPECT_EQ(Insertar(2), QString());
        {
            TTransaccion interna = TTransaccion::AvisandoOtraEnCurso();
            EXPECT_TRUE(interna.Iniciada());
            EXPECT_EQ(Insertar(3), QString());
        }
        EXPECT_FALSE(externa.Finalizar());
    }
    // The warning comes first, when interna begins; the second message comes when externa tries to
    // finish.
    EXPECT_EQ(Textos(),
              (QStringList{QStringLiteral("¡ Hay otra transacción activa en curso !. Debe finalizarla previamente."),
                           NoCompletada}));
    // Only the row of sola was committed; rows 2 and 3 fell with the failed unit.
    EXPECT_EQ(Guardadas(), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(TransaccionIniciada);
}

} // namespace
