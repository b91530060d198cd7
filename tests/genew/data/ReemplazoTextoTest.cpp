#include <genew/data/ReemplazoTexto.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

struct CasoReemplazo
{
    const char *fuente, *patron, *reemplazo;
    TReplaceFlags opciones;
    const char *resultado;
};

constexpr TReplaceFlags Todo = TReplaceFlag::rfReplaceAll;
constexpr TReplaceFlags Primero = {};
const TReplaceFlags TodoSinMayusculas = TReplaceFlag::rfReplaceAll | TReplaceFlag::rfIgnoreCase;

TEST(StringReplaceBoyerMoore, ReplacesAsTheSqlLayerNeeds)
{
    const CasoReemplazo casos[] = {
        {"SELECT * FROM dbo.A, dbo.B", "dbo.", "", Todo, "SELECT * FROM A, B"},
        {"SELECT * FROM dbo.A, dbo.B", "dbo.", "", Primero, "SELECT * FROM A, dbo.B"},
        // A match that leaves one character at the end keeps it.
        {"abcX", "abc", "z", Todo, "zX"},
        {"xxabc", "abc", "z", Todo, "xxz"},
        {"aaaa", "aa", "b", Todo, "bb"},
        {"sin nada", "dbo.", "", Todo, "sin nada"},
        {"corto", "muy largo", "", Todo, "corto"},
        // An empty pattern gives the source.
        {"texto", "", "x", Todo, "texto"},
        // Ignoring case finds matches in any case, also where the skip table
        // would jump over them with exact characters.
        {"FROM Dbo.A JOIN DBO.B ON dbo.c", "dbo.", "", TodoSinMayusculas, "FROM A JOIN B ON c"},
        {"xDBOdbo", "dbo", "-", TodoSinMayusculas, "x--"},
        {"ÁRBOL árbol", "árbol", "x", TodoSinMayusculas, "x x"},
        {"FROM Dbo.A", "dbo.", "", Todo, "FROM Dbo.A"},
    };
    for (const CasoReemplazo &c : casos)
        EXPECT_EQ(StringReplaceBoyerMoore(QString::fromUtf8(c.fuente), QString::fromUtf8(c.patron),
                                          QString::fromUtf8(c.reemplazo), c.opciones),
                  QString::fromUtf8(c.resultado))
            << c.fuente << " / " << c.patron;
}

} // namespace
