// A statement run on a database's file itself, past the T-SQL dialect: what
// the dialect does not have (a trigger that refuses a write), for a test to
// make a database call fail where it wants.
#pragma once

#include <platform/sql/SqlEngine.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qvn::test {

inline void SentenciaArchivo(const char *Sentencia, const QString &Base = QStringLiteral("QVNMODELO1"))
{
    sqlite3 *archivo = nullptr;
    ASSERT_EQ(sqlite3_open(sql::Engine::Instance().PathOf(Base).toUtf8().constData(), &archivo), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(archivo, Sentencia, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(archivo);
}

} // namespace qvn::test
