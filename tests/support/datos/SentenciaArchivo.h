// A statement on company 1's file as SQLite itself runs it, past the T-SQL
// layer: the triggers a test makes to have one write fail.
#pragma once

#include <platform/sql/SqlEngine.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qvn::test {

inline void SentenciaEnArchivoEmpresa(const char *Sentencia)
{
    sqlite3 *archivo = nullptr;
    ASSERT_EQ(sqlite3_open(sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &archivo),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(archivo, Sentencia, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(archivo);
}

} // namespace qvn::test
