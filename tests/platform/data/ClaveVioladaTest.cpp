/*
 * Checks the key that ClaveViolada reports for the shared error cases, and that a null exception
 * pointer or a thrown int gives Ninguna.
 */
#include <support/datos/CasosClaveViolada.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(ClaveViolada, KindSaysWhichKeyAndTextOnlyWhenThereIsNoKind)
{
    for (const auto &caso : test::CasosClaveViolada())
        EXPECT_EQ(ClaveViolada(caso.Error), caso.Clave) << caso.Caso;
    EXPECT_EQ(ClaveViolada(std::exception_ptr()), TClaveViolada::Ninguna);
    EXPECT_EQ(ClaveViolada(std::make_exception_ptr(42)), TClaveViolada::Ninguna);
}
