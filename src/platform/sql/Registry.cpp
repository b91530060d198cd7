#include "RegistryStore.h"

#include <QMutexLocker>

namespace qvn::sql {

RegistryStore &RegistryStore::Instance()
{
    static RegistryStore store;
    return store;
}

void Registry::RegisterScalarFunction(const QString &name, int argCount, Scalar function)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.scalars.insert(name.toLower(), {name, argCount, std::move(function)});
    ++store.generation;
}

void Registry::RegisterTableFunction(const QString &name, const QStringList &parameters, const QString &select)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    QStringList names;
    for (const QString &p : parameters)
        names << (p.startsWith(QLatin1Char('@')) ? p.mid(1) : p);
    store.tables.insert(name.toLower(), {names, select});
    ++store.generation;
}

void Registry::RegisterView(const QString &name, const QString &select)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.views.insert(name.toLower(), {name, select});
    ++store.generation;
}

void Registry::RegisterProcedure(const QString &name, Procedure procedure)
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    store.procedures.insert(name.toLower(), std::move(procedure));
    ++store.generation;
}

} // namespace qvn::sql
