// The account hierarchy and the unit's small routines: groups by length,
// the default groups asked for an account, period texts and ranges.
#include "ContabilidadFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks how the chart of accounts is read and completed, which settings are worked out when the
// accounting object is created, and a set of free text, number and date routines. The fixture's
// mensajes object plays the user: a test queues answers in it and then inspects what was asked.
// Settings such as the first month are read after ConParametro or Crear, because a change in
// PARACONT is checked on a newly prepared object.
class PlanCuentas : public ContabilidadFixture
{
};

TEST_F(PlanCuentas, UnGrupoEsMasCortoQueLasCuentas)
{
    EXPECT_TRUE(contabilidad->EsGrupo(QStringLiteral("4300")));
    EXPECT_FALSE(contabilidad->EsGrupo(QStringLiteral("43000001")));
    // With 0 digits no code is shorter than an account, so nothing counts as a group.
    ConParametro(QStringLiteral("DigitosCuentas"), 0);
    EXPECT_FALSE(contabilidad->EsGrupo(QStringLiteral("4300")));
}

TEST_F(PlanCuentas, SoloSePreguntanLosGruposQueFaltan)
{
    // Groups 4 and 43 are there and 430 is not, so one question is expected; no longer prefix,
    // such as 4300, is asked for. The queued answer becomes the title of 430, which makes four
    // accounts in all.
    Cuentas({QStringLiteral("4"), QStringLiteral("43"), QStringLiteral("43000001")});
    mensajes.Respuestas = {QStringLiteral("Clientes")};
    contabilidad->AltaGruposPorDefecto(QStringLiteral("43000001"));
    ASSERT_EQ(mensajes.Textos(QStringLiteral("P")), QStringList{QStringLiteral("Introduzca el Título del Grupo 430")});
    EXPECT_EQ(mensajes.Mostrados.first().Entrada, u"Cuenta 43000001"); // the account's title is proposed
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Titulo FROM CUENTA WHERE Codigo = '430'")).toString(), u"Clientes");

    mensajes.Mostrados.clear();
    contabilidad->AltaGruposPorDefecto(QStringLiteral("57000001")); // not an account: nothing asked
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM CUENTA")).toInt(), 4);
}

TEST_F(PlanCuentas, ElMesDeInicioIlegibleEsEnero)
{
    EXPECT_EQ(ConParametro(QStringLiteral("MesInicioEjercicio"), 0).MesInicioEjercicio, 1);
    EXPECT_EQ(ConParametro(QStringLiteral("MesInicioEjercicio"), 13).MesInicioEjercicio, 1);
    EXPECT_EQ(ConParametro(QStringLiteral("MesInicioEjercicio"), 7).MesInicioEjercicio, 7);
    // Without a parameter row the month falls back to January as well.
    Empresa(QStringLiteral("DELETE FROM PARACONT"));
    EXPECT_EQ(Crear().MesInicioEjercicio, 1);
}

TEST_F(PlanCuentas, ElTipoDelDestinoEsElDeSuCodigo)
{
    EXPECT_EQ(contabilidad->TipoCampoDestino, u"ftString");
    Empresa(QStringLiteral("UPDATE PARACONT SET NombreTablaDestino = 'CONCEPTO', NombreTablaDestino2 = 'CUENTA'"));
    // The destination types are looked at again after creating the object anew, one for each table
    // named in PARACONT.
    Crear();
    EXPECT_EQ(contabilidad->TipoCampoDestino, u"ftSmallint");
    EXPECT_EQ(contabilidad->TipoCampoDestino2, u"ftString");
}

TEST(RutinasContabilidad, TextosYNumeros)
{
    // Four digits, a slash and a two-digit month from 00 to 12 are required; text after the month
    // is tolerated.
    for (const char *valido : {"2024/05", "2024/00", "2024/12/x"})
        EXPECT_TRUE(EsTextoPeriodoValido(QString::fromLatin1(valido))) << valido;
    for (const char *invalido : {"2024/13", "2024/5", "24/05", "202405", "", "abcd/05", "2024/-1"})
        EXPECT_FALSE(EsTextoPeriodoValido(QString::fromLatin1(invalido))) << invalido;
    // Only the zeros at the end turn into nines, so 500000 gives the top of its range, 599999, and
    // the inner zero of 105 stays. A plain 0 counts as one trailing zero and gives 9.
    EXPECT_EQ(CerosFinalesANueves(500000), 599999);
    EXPECT_EQ(CerosFinalesANueves(0), 9);
    EXPECT_EQ(CerosFinalesANueves(105), 105);
    EXPECT_EQ(TrimestreDeFecha(QDate(2025, 3, 31)), 1);
    EXPECT_EQ(TrimestreDeFecha(QDate(2025, 10, 1)), 4);
    EXPECT_TRUE(EsTextoSoloLetras(QStringLiteral("abcXYZ")));
    EXPECT_FALSE(EsTextoSoloLetras(QStringLiteral("ABC1")));
    // Letters mean A to Z without accents or Ñ.
    EXPECT_FALSE(EsTextoSoloLetras(QStringLiteral("AÑO")));
    EXPECT_TRUE(EsTextoAlfanumerico(QStringLiteral("ABC1")));
    EXPECT_FALSE(EsTextoAlfanumerico(QStringLiteral("AB-1")));
    // A number followed by other text gives 0, not its leading 12; blanks around it are ignored.
    EXPECT_EQ(TextoAEntero(QStringLiteral("12a")), 0);
    EXPECT_EQ(TextoAEntero(QStringLiteral(" 42 ")), 42);
}

} // namespace
