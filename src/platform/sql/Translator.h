// Translation of T-SQL into SQLite with the server's meaning. A text is
// tokenized, its literals lifted out (so texts differing only in literals share
// one translation and one prepared statement), and each statement of the batch
// becomes a step: SQLite text with numbered parameters, or an action the
// session performs itself (transactions, database creation, procedures, IF).
#pragma once

#include "SqlEngine.h"
#include "SqlTypes.h"
#include "Tokenizer.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qvn::sql {

// How a lifted literal is bound: as written, or turned into the stored date
// form / a number because of what it meets.
enum class LiteralUse
{
    AsIs,
    Date,
    NumberIfNumeric, // a blank text is 0, as the server converts it for an int or a float
    DecimalIfNumeric // the same where it meets a decimal, which refuses a blank text
};

// A column's definition replaced in a TableChange.
struct ColumnChange
{
    QString column;    // the column whose definition is replaced ...
    QString columnSql; // ... by this one,
    QString copySql;   // ... its old value copied as this expression,
    TypeInfo type;     // ... and its kept default given the shape of this type
};

// A change SQLite's ALTER TABLE cannot make (Rebuild.h): the table is made again from its
// definition as it stands, with columns' definitions replaced, defaults given to columns or
// table constraints added, and its rows copied over.
struct TableChange
{
    QString database; // empty: the session's own
    QString table;
    std::vector<ColumnChange> columns;       // columns replaced (ALTER COLUMN: one), in the same remaking
    QList<QPair<QString, QString>> defaults; // DEFAULT x FOR column: column, "[CONSTRAINT n] DEFAULT x"
    QStringList constraints;                 // table constraints added
    QStringList dropped;                     // constraints dropped, by name
    QList<QPair<QString, QString>> checks;   // column, check added to its definition
    QList<QPair<QString, QString>> reformed; // a check of a column's definition, the form that replaces it
    QList<QPair<QString, QString>> renamed;  // named constraints given a new name: old name, new name
    bool primaryKey = false;                 // one of them is the table's primary key
    bool reshaped = false;                   // the table's shaping triggers are not made again
};

// A parameter (or lifted literal) ?index that the binder gives its DECIMAL(precision, scale) column's shape,
// what qvn_decimal(?index, precision, scale) would give it: the statement then takes it as bound.
struct ShapedParameter
{
    int index = 0;
    int precision = 0;
    int scale = 0;
};

struct Step
{
    enum Kind
    {
        Sql,
        Noop,
        CreateDatabase,
        Use,
        Begin,
        Commit,
        Rollback,
        If,
        Procedure,
        SelectInto,
        Backup,  // BACKUP DATABASE name TO DISK = file: a copy of the database's file
        Restore, // RESTORE DATABASE name FROM DISK = file: the file's contents replace the database's
        // Batches (Batch.h): variables live while the text runs.
        SetVariables, // DECLARE @v = x, SET @v = x, SELECT @a = x, @b = y FROM ...: sql's row (the last one)
        While,        // WHILE condition (sql) body (thenSteps)
        Break,
        Continue,
        Return,
        Try,           // BEGIN TRY thenSteps END TRY BEGIN CATCH elseSteps END CATCH
        Raise,         // RAISERROR (msg, severity, state, args...) / THROW n, msg, state / THROW: sql gives the values
        Dynamic,       // EXEC (text) / sp_executesql text, definitions, values: sql gives text, definitions, values
        DateFormat,    // SET DATEFORMAT: name the connection's new date format ("dd/mm/yyyy")
        Rebuild,       // change: the table made again; sql runs after it is made, before its rows come back
        IdentityInsert // SET IDENTITY_INSERT identityTable sql ("ON" or "OFF")
    };
    Kind kind = Sql;
    int from = 0, to = 0;      // tokens of the T-SQL statement it comes from, for messages
    QString sql;               // SQLite text (Sql), condition query (If)
    QString name;              // database (CreateDatabase, Use), procedure, or the new table of SELECT ... INTO
    QStringList attach;        // databases the text names, attached before it runs
    bool schemaChange = false; // DDL: drops cached translations of the session
    bool multiPart = false;    // several SQLite statements separated by ';' (run under a savepoint)
    std::vector<Step> thenSteps, elseSteps;
    std::vector<QString> procedureArgs;        // SQLite expressions of EXEC's arguments
    std::shared_ptr<const TableChange> change; // Rebuild
    std::vector<int> variables;                // SetVariables: the variable each column of sql's row goes to
    // INSERT: the table ("database.name", database empty for the session's own) whose IDENTITY column it gives
    // a value, which only SET IDENTITY_INSERT allows; IdentityInsert: the table it names.
    QString identityTable;
    std::vector<TypeInfo> resultTypes;         // types of computed result columns, by position (may be shorter)
    QHash<QString, TypeInfo> namedResultTypes; // the same by lower-case alias, for lists with '*'
    // Sql steps: the parameters bound in their column's shape.
    std::vector<ShapedParameter> shapedParameters;
    // Sql steps: the parameters (or lifted literals) the statement only compares with stored DECIMAL columns,
    // bound as the exact text SQLite would otherwise make of a number at every comparison.
    std::vector<int> comparedDecimals;
    // UPDATE: the same change with its keys checked once every row is changed, as the server checks them
    // (lines renumbered by Linea * 100 pass through each other's numbers); run when SQLite's row by row
    // check refuses the UPDATE itself. Its statements run in order under a savepoint; the rows of the
    // last but one are the rows affected.
    QStringList deferredKeys;
};

struct Translation
{
    std::vector<Step> steps;
    QStringList parameterNames;          // parameters in order; bound to ?1..?n
    std::vector<LiteralUse> literalUses; // lifted literal k is bound to ?(n + 1 + k)
    std::vector<int> liftedLiterals;     // index among the text's literals of each lifted one
    // Lifted literals whose values the translation relies on all the same (a word index's query made
    // from a LIKE pattern): another text of the shape shares it only with the same values there.
    std::vector<int> pinnedLiterals;
    std::vector<LiteralUse> parameterUses; // what a text bound to each parameter becomes (dates, numbers)
    bool readsProcesses = false;           // names master.dbo.sysprocesses, filled before the text runs
    std::vector<TypeInfo> variables;       // declared variables by slot; read in SQL as :qvnv<slot>
    int statements = 0;                    // statements of the text (a block or an IF counts as one)
    int secondStatement = 0;               // the token where the second one starts, for messages
};

// Columns of a table as declared: types by lower-case name, names in order.
struct TableColumns
{
    QHash<QString, TypeInfo> types;
    QStringList names;
    QSet<QString> computed; // a view's columns (lower-case) that a computed decimal fills: no affinity, no collation
    QSet<QString> words;    // the columns (lower-case) of the table's word index (WordIndex.h)
    QStringList key;        // the columns (lower-case) of the table's primary key, in its order
};
// nullptr when the table is unknown.
// Shared, so a translation keeps what it looked up even when the session's cache is emptied meanwhile.
using SchemaLookup = std::function<std::shared_ptr<const TableColumns>(const QString &database, const QString &table)>;
// Registered table-valued functions and views: parameter names and the T-SQL SELECT they stand
// for, read in place as a derived table wherever the name is used.
struct TableFunctionText
{
    QStringList parameters;
    QString select;
    bool view = false; // named without arguments
};
using TableFunctionLookup = std::function<std::optional<TableFunctionText>(const QString &name)>;
// A parameter of a registered function or procedure as declared ("@Programa = NULL"): its name and
// the T-SQL text of its default, null when it has none. An argument written `default` takes it.
struct ParameterDecl
{
    QString name;
    QString defaultValue;
};
ParameterDecl ReadParameterDecl(const QString &declaration);
using ParameterLookup = std::function<std::vector<ParameterDecl>(const QString &routine)>;

// How many rows of a table's word index hold every term of a query (WordIndex.h), counted up to
// limit: what a word search expects to find, which decides how it meets its candidates.
using WordCount = std::function<int(const QString &database, const QString &table, const QString &query, int limit)>;

struct TranslatorContext
{
    SchemaLookup schema;
    WordCount wordCount;
    TableFunctionLookup tableFunction;
    ParameterLookup parameters;
    QString database;   // the session's own database
    QString dateFormat; // for literals inlined into DDL
};

// A text read for the translation cache in one pass, without making its tokens: the key, and its
// literals (strings and numbers) in order. Texts of one key have the same tokens but for the values
// of their literals. The key keeps each literal's kind (2 is an int, 1.5 a decimal of its precision
// and scale, N'x' national) and which literals repeat an earlier one: a translation may rely on two
// occurrences being the same value (key conditions).
struct TextShape
{
    QString key;
    std::vector<Lexeme> literals;
    std::vector<qsizetype> repeats; // for each literal, the earlier one of the same value it repeats, or -1

    // Literal k's text as its token holds it.
    QString LiteralText(QStringView text, size_t k) const { return LexemeText(text, literals[k]); }
};
// Throws SqlError(Syntax) where Tokenize would.
void ReadShape(QStringView text, TextShape &shape);
// Reads a text as one of a shape read before (`known`, of `knownText`) without reading its other
// tokens: true, with the key and literals in `shape` as ReadShape would give them (its repeats are
// `known`'s), when the text is `knownText` but for the values of its literals; false (`shape` to be
// read anew) when that cannot be told so. Throws where ReadShape would.
bool ReadShapeLike(QStringView text, QStringView knownText, const TextShape &known, TextShape &shape);

// The text of a few tokens from..to, as written, for messages.
QString TokenExcerpt(const std::vector<Token> &tokens, size_t from, size_t to = SIZE_MAX);

// The refusal (SqlError::Kind::Syntax) of a statement nested deeper than the engine takes, near `where`
// (empty: unknown).
SqlError NestedTooDeeply(const QString &where = QString());

// Throws SqlError(Syntax) on what it cannot read, quoting where it stopped.
Translation Translate(const std::vector<Token> &tokens, const TranslatorContext &context);

// The check that refuses a value of a DECIMAL or CHAR(n) column out of its column's shape (its exact text
// at the column's scale, padded to n), the column's definition's constraint; empty for other columns.
QString ShapeCheck(const QString &column, const TypeInfo &type);
// The check that refuses a text longer than its column's n characters; empty for other columns.
QString LengthCheck(const QString &column, const TypeInfo &type);
// Every check a created table's column of this type carries (ShapeCheck, LengthCheck, an integer's range);
// empty for a column without one.
QString ValueCheck(const QString &column, const TypeInfo &type);
// A default's SQL text given the shape of its DECIMAL or CHAR(n) column's values; other texts as they are.
QString ShapedDefault(const QString &sql, const TypeInfo &type);
// The statements that drop the triggers earlier versions shaped a table's DECIMAL and CHAR(n) values
// with (database empty: the session's own).
QString DropShapingTriggers(const QString &database, const QString &table);

// A view's computed decimal columns, which SQLite types by their values alone: kept as a note in the
// view's stored text (so they reach every session and survive DROP and re-creation with the view),
// written by CREATE VIEW and read back by the schema lookup and the catalogue.
// Empty when none of the columns is computed.
QString ViewDecimalsNote(const TableColumns &decimals);
// The declared types ("decimal(38,8)") noted in a view's stored text, by lower-case column name; empty for a table
// or a view without them.
QHash<QString, QString> ViewDecimals(const QString &definition);

// Quotes a value as an SQL text literal, inner quotes doubled.
QString QuoteLiteral(const QString &value);
// Quotes a name for SQLite.
QString QuoteName(const QString &name);

} // namespace qvn::sql
