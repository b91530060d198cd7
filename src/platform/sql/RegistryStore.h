// The registry's contents as the sessions read them: every registration bumps
// the generation, so a session installs what it has not seen before its next
// statement.
#pragma once

#include "SqlEngine.h"
#include "Translator.h"

#include <QHash>
#include <QMutex>

namespace qvn::sql {

class Session;

struct RegistryStore
{
    struct ScalarEntry
    {
        QString name;
        int argCount = -1;
        Registry::Scalar function;
        Registry::ReadingScalar reading; // instead of function
        Session *session = nullptr;      // the session a reading function was installed on
    };

    mutable QMutex mutex;
    quint64 generation = 0;
    QHash<QString, ScalarEntry> scalars;            // by lower-case name
    QHash<QString, TableFunctionText> tables;       // by lower-case name
    QHash<QString, Registry::Procedure> procedures; // by lower-case name
    QHash<QString, Registry::RowProcedure> rowProcedures;
    QHash<QString, std::vector<ParameterDecl>> parameters; // as declared, by lower-case routine name
    QHash<QString, QString> spelled;                       // each registered name as written, by lower-case name

    static RegistryStore &Instance();
};

} // namespace qvn::sql
