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
    const QString separator = args[2].toString();
    const QStringList items =
        separator.isEmpty() ? QStringList{args[1].toString()} : args[1].toString().split(separator);
    const qlonglong index = args[0].toLongLong();
    return index >= 0 && index < items.size() ? items[index] : QString();
}

} // namespace

RegistryStore &RegistryStore::Instance()
{
    static RegistryStore store;
    static const bool builtIns = [] {
        store.scalars.insert(QStringLiteral("fnzembro_gettoken"),
                             {QStringLiteral("fnZembro_GetToken"), 3, GetToken, {}, nullptr});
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
    store.scalars.insert(name.toLower(), {name, argCount, std::move(function), {}, nullptr});
    ++store.generation;
}

void Registry::RegisterReadingScalarFunction(const QString &name, int argCount, ReadingScalar function)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.scalars.insert(name.toLower(), {name, argCount, {}, std::move(function), nullptr});
    ++store.generation;
}

void Registry::RegisterTableFunction(const QString &name, const QStringList &parameters, const QString &select)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    QStringList names;
    for (const QString &p : parameters)
        names << (p.startsWith(QLatin1Char('@')) ? p.mid(1) : p);
    store.tables.insert(name.toLower(), {names, select, false});
    ++store.generation;
}

void Registry::RegisterView(const QString &name, const QString &select)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.tables.insert(name.toLower(), {{}, select, true});
    ++store.generation;
}

void Registry::RegisterProcedure(const QString &name, Procedure procedure)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.rowProcedures.remove(name.toLower());
    store.procedures.insert(name.toLower(), std::move(procedure));
    ++store.generation;
}

void Registry::RegisterRowProcedure(const QString &name, RowProcedure procedure)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.procedures.remove(name.toLower());
    store.rowProcedures.insert(name.toLower(), std::move(procedure));
    ++store.generation;
}

void Registry::RegisterProcedure(const QString &name, const QStringList &parameters, const QString &tsql)
{
    RegisterRowProcedure(name, [parameters, tsql](Connection &connection, const QVariantList &args) {
        auto statement = connection.Prepare(tsql);
        const QStringList names = statement->ParameterNames();
        for (int i = 0; i < parameters.size() && i < args.size(); ++i) {
            const QString parameter = parameters[i].startsWith(QLatin1Char('@')) ? parameters[i].mid(1) : parameters[i];
            if (names.contains(parameter, Qt::CaseInsensitive))
                statement->Bind(parameter, args[i]);
        }
        statement->Execute();
        return statement;
    });
}

} // namespace qvn::sql
