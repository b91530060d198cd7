// Batches: several statements in one text, with the server's local variables
// (DECLARE @v type [= x], SET @v = x, SELECT @v = col FROM ...), IF/ELSE, WHILE
// with BREAK and CONTINUE, RETURN, BEGIN TRY ... END CATCH with ERROR_MESSAGE(),
// RAISERROR and THROW, EXEC ('text') and sp_executesql. Variables live while
// the text runs; SQL reads them as bound values (:qvnv<slot>), so a statement
// that names them is prepared once. Table variables and cursors are refused
// with an error naming them.
#pragma once

#include "SqlEngine.h"
#include "Tokenizer.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace qvn::sql {

// An error a CATCH block reads: raised by RAISERROR or THROW with its number,
// severity and state, or an engine error with the server's number for its kind.
class RaisedError : public SqlError
{
public:
    RaisedError(const QString &message, int number, int severity, int state, Kind kind = Kind::General)
        : SqlError(kind, message), number(number), severity(severity), state(state)
    {}
    static RaisedError Of(const SqlError &error);

    int number;
    int severity;
    int state;
};

// The variables a text declares, by lower-case name, in the order of their DECLARE.
QHash<QString, int> DeclaredVariables(const std::vector<Token> &tokens);

// The name SQL gives a variable's bound value, and the error values a CATCH block reads.
QString VariableMarker(int slot);
enum class CaughtValue
{
    Message,
    Number,
    Severity,
    State
};
QString CaughtMarker(CaughtValue value);

// RAISERROR's message: %s, %d, %i, %u (with optional width) take the arguments in order; %% is a percent sign.
QString FormatRaiserror(const QString &format, const QVariantList &args);

// The parameter names of sp_executesql's definitions ("@a int, @b varchar(10) OUTPUT"), without '@'.
QStringList DefinedParameters(const QString &definitions);

} // namespace qvn::sql
