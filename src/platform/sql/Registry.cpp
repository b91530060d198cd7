/*
 * Keeps the process-wide table of routines that SQL text can call: scalar functions, table
 * functions, views and procedures, filed under their lower-case names. Each registration takes the
 * store's mutex, writes its entries and raises the generation. A session compares that number when
 * it prepares a text, and on a difference installs the scalars again and drops its cached
 * translations. Procedures written in T-SQL are wrapped as row procedures that prepare, bind and
 * execute their text on the caller's connection.
 */
#include "RegistryStore.h"

#include <QMutexLocker>

namespace qvn::sql {

namespace {

// fnZembro_GetToken(index, text, separator): the item of the text at the
// 0-based index when split at the separator; empty when there is no such item.
QVariant GetToken(const QVariantList &args)
{
    if (args.size() != 3 || args[1].isNull())
        return QVariant();
    // An empty separator leaves the text whole as item 0, because QString::split would otherwise
    // cut between the characters.
    const QString separator = args[2].toString();
    const QStringList items =
        separator.isEmpty() ? QStringList{args[1].toString()} : args[1].toString().split(separator);
    const qlonglong index = args[0].toLongLong();
    // With 'a;b;c' and ';', index 1 gives 'b', while 3 or -1 gives an empty string, not NULL.
    return index >= 0 && index < items.size() ? items[index] : QString();
}

QString WithoutAt(const QString &name)
{
    return name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
}

std::vector<ParameterDecl> ReadDecls(const QStringList &parameters)
{
    std::vector<ParameterDecl> decls;
    for (const QString &p : parameters)
        decls.push_back(ReadParameterDecl(p));
    return decls;
}

} // namespace

ParameterDecl ReadParameterDecl(const QString &declaration)
{
    // "@Name [type] [= default]"
    const int equals = declaration.indexOf(QLatin1Char('='));
    ParameterDecl decl;
    // Only the first word before the first equals sign is kept, so "@Top int = 5" gives the name
    // "@Top" and the default "5"; the type is dropped.
    decl.name = declaration.left(equals < 0 ? declaration.size() : equals).trimmed().section(QLatin1Char(' '), 0, 0);
    if (equals >= 0)
        decl.defaultValue = declaration.mid(equals + 1).trimmed();
    return decl;
}

RegistryStore &RegistryStore::Instance()
{
    static RegistryStore store;
    // Runs once, before a caller can receive the store, so it needs no lock. It fills the maps
    // directly because RegisterScalarFunction would call Instance again while this static is still
    // being initialised.
    static const bool builtIns = [] {
        store.scalars.insert(QStringLiteral("fnzembro_gettoken"),
                             {QStringLiteral("fnZembro_GetToken"), 3, GetToken, {}, nullptr});
        store.spelled.insert(QStringLiteral("fnzembro_gettoken"), QStringLiteral("fnZembro_GetToken"));
        store.generation = 1;
        return true;
    }();
    Q_UNUSED(builtIns);
    return store;
}

void Registry::RegisterScalarFunction(const QString &name, int argCount, Scalar function)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.spelled.insert(name.toLower(), name);
    store.scalars.insert(name.toLower(), {name, argCount, std::move(function), {}, nullptr});
    ++store.generation;
}

void Registry::RegisterReadingScalarFunction(const QString &name, int argCount, ReadingScalar function)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.spelled.insert(name.toLower(), name);
    // The plain function stays empty, and CallScalar picks the reading one when it is set, passing
    // it the connection of the session it was installed on.
    store.scalars.insert(name.toLower(), {name, argCount, {}, std::move(function), nullptr});
    ++store.generation;
}

void Registry::RegisterTableFunction(const QString &name, const QStringList &parameters, const QString &select)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.spelled.insert(name.toLower(), name);
    QStringList names;
    std::vector<ParameterDecl> decls = ReadDecls(parameters);
    for (const ParameterDecl &decl : decls)
        names << WithoutAt(decl.name);
    // The table entry holds names without their @, while the parameters map keeps the declarations
    // as read, with @ and defaults.
    store.tables.insert(name.toLower(), {names, select, false});
    store.parameters.insert(name.toLower(), std::move(decls));
    ++store.generation;
}

void Registry::RegisterView(const QString &name, const QString &select)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.spelled.insert(name.toLower(), name);
    store.tables.insert(name.toLower(), {{}, select, true});
    ++store.generation;
}

void Registry::RegisterProcedure(const QString &name, Procedure procedure)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.spelled.insert(name.toLower(), name);
    // A name is held in only one of the two procedure maps, so the latest registration decides
    // which kind runs.
    store.rowProcedures.remove(name.toLower());
    store.procedures.insert(name.toLower(), std::move(procedure));
    ++store.generation;
}

void Registry::RegisterRowProcedure(const QString &name, RowProcedure procedure)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.spelled.insert(name.toLower(), name);
    store.procedures.remove(name.toLower());
    store.rowProcedures.insert(name.toLower(), std::move(procedure));
    ++store.generation;
}

void Registry::DeclareParameters(const QString &name, const QStringList &parameters)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.parameters.insert(name.toLower(), ReadDecls(parameters));
    ++store.generation;
}

void Registry::RegisterProcedure(const QString &name, const QStringList &parameters, const QString &tsql)
{
    // No lock is held here, since both calls below take the mutex themselves and a QMutex is not
    // recursive.
    DeclareParameters(name, parameters);
    QStringList declared;
    for (const QString &p : parameters)
        declared << WithoutAt(ReadParameterDecl(p).name);
    RegisterRowProcedure(name, [declared, tsql](Connection &connection, const QVariantList &args) {
        auto statement = connection.Prepare(tsql);
        const QStringList names = statement->ParameterNames();
        // Arguments match declarations by position; surplus ones are ignored, and declared
        // parameters without an argument are not bound.
        for (int i = 0; i < declared.size() && i < args.size(); ++i) {
            const QString &parameter = declared[i];
            if (names.contains(parameter, Qt::CaseInsensitive))
                statement->Bind(parameter, args[i]);
        }
        statement->Execute();
        return statement;
    });
}

} // namespace qvn::sql
