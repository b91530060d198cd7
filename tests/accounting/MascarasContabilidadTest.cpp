// Posting masks, account kinds, entry types and the date and number checks.
#include "ContabilidadFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Exercises the checks the accounting module makes before and around posting. The fixture stores a
// few concepts and accounts, Linea builds a mask out of them, and the mask tests read the result
// from the two output lists, the return value and the messages shown. The other tests change
// PARACONT, CUENTA, ASIENTO or APUNTE and ask again, or call static checks that work on their
// arguments. Messages accumulate in mensajes, so a test clears them before it checks a later step.
class MascarasContabilidad : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("MASCARA"), QStringLiteral("LMASCARA")}));
        // 'ventas' is in lower case on purpose: the mask tests expect it to be recognised as the
        // sales function. 'Otra' is a function the masks do not know.
        Empresa(QStringLiteral("INSERT INTO CONCEPTO (Codigo, Funcion) VALUES (1, 'ventas'), (2, 'Clientes Varios'), "
                               "(3, 'IVA Ventas 2'), (4, 'Diferencias Cambio'), (5, 'Otra')"));
        Cuentas({QStringLiteral("70000000"), QStringLiteral("43000000"), QStringLiteral("47700000"),
                 QStringLiteral("66800000")});
    }
    void Linea(int Mascara, int Linea, int Concepto, const char *Cuenta)
    {
        Empresa(QStringLiteral("INSERT INTO LMASCARA (NumeroMascara, Linea, CodigoConcepto, CodigoCuenta) VALUES (?, "
                               "?, ?, ?)"),
                {Mascara, Linea, Concepto, QString::fromLatin1(Cuenta)});
    }
    // Output arguments of the mask checks. They are members so that a test can call twice with the
    // same lists and see the earlier content replaced.
    QStringList cuentas;
    QList<int> conceptos;
};

TEST_F(MascarasContabilidad, UnaMascaraDeVentasSinDiferenciasDeCambioPasaConUnAviso)
{
    Linea(1, 1, 2, "43000000");
    Linea(1, 2, 1, "70000000");
    Linea(1, 3, 3, "47700000");
    // The account exists, but its concept is 'Otra', so it does not count as the exchange
    // difference account. The concept decides the role, not the account number.
    Linea(1, 4, 5, "66800000");
    // A missing exchange difference account gives a warning and still passes, unlike a missing
    // sales or VAT account.
    EXPECT_TRUE(contabilidad->TestMascaraVentasOK(1, cuentas, conceptos));
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡La máscara no tiene definida una cuenta de Diferencias de Cambio!")});
    // The lists have fixed positions by function, not by line: customers in 0, sales in 1. 'IVA
    // Ventas 2' comes third in the mask but lands in 13, and position 12 stays empty. One VAT
    // account is enough to avoid the VAT warning.
    ASSERT_EQ(cuentas.size(), 21);
    EXPECT_EQ(cuentas[0], u"43000000");
    EXPECT_EQ(cuentas[1], u"70000000");
    EXPECT_EQ(conceptos[13], 3);
    EXPECT_EQ(cuentas[12], QString());
}

TEST_F(MascarasContabilidad, UnaCuentaQueFaltaDetieneLaLecturaYSeAvisanLasQueQuedan)
{
    Linea(2, 1, 2, "43000000");
    Linea(2, 2, 1, "79999999");
    Linea(2, 3, 3, "47700000");
    EXPECT_FALSE(contabilidad->TestMascaraVentasOK(2, cuentas, conceptos));
    EXPECT_EQ(mensajes.Textos(), (QStringList{QStringLiteral("¡ No existe la Cuenta 79999999 definida en la máscara !"),
                                              QStringLiteral("¡La máscara no tiene definida una cuenta de ventas!"),
                                              QStringLiteral("¡La máscara no tiene definida una cuenta de IVA!"),
                                              QStringLiteral("¡La máscara no tiene definida una cuenta de Diferencias "
                                                             "de Cambio!")}));
    mensajes.Mostrados.clear();
    EXPECT_FALSE(contabilidad->TestMascaraInventarioOK(2, cuentas, conceptos));
    // The inventory check uses 3 positions, so the 21 left in the list by the sales check must not
    // survive.
    EXPECT_EQ(cuentas.size(), 3);
}

TEST_F(MascarasContabilidad, GruposDeCuentasYCuentasDeBalance)
{
    struct Caso
    {
        const char *Cuenta, *Grupos;
        bool Dentro;
    };
    // Groups are prefixes or ranges, compared as text: 430 starts with 43, and 571 lies between 57
    // and 572. 5720 sorts after 572 and falls outside, which is why an upper end such as
    // "5zzzzzzzzz" is needed to take in 5999. An empty element ends the list, so the 57 after the
    // double comma is not reached.
    for (const Caso &c : {Caso{"430", "43,57-572", true}, Caso{"571", "43,57-572", true},
                          Caso{"5720", "43,57-572", false}, Caso{"6", "43,57-572", false}, Caso{"57", "43,,57", false},
                          Caso{"57", "", false}, Caso{"5999", "1-5zzzzzzzzz", true}})
        EXPECT_EQ(TMDContabilidad::EsCuentaTipo(QString::fromLatin1(c.Cuenta), QString::fromLatin1(c.Grupos)), c.Dentro)
            << c.Cuenta << " " << c.Grupos;
    EXPECT_TRUE(contabilidad->EsCuentaDeBalance(QStringLiteral("572")));
    EXPECT_FALSE(contabilidad->EsCuentaDeBalance(QStringLiteral("600")));
    // The parameter is read at the next call: 600 was no balance account a line earlier and now is
    // one.
    Empresa(QStringLiteral("UPDATE PARACONT SET CuentasBalance = '6'"));
    EXPECT_TRUE(contabilidad->EsCuentaDeBalance(QStringLiteral("600")));
}

TEST_F(MascarasContabilidad, NumerosDUA)
{
    // The accepted form has 18 characters: two digits, two letters and 14 letters or digits in
    // either case. The refused ones break one rule apiece: 17 characters, 19 characters, a letter
    // in the year, a digit among the two letters, and a hyphen.
    EXPECT_TRUE(TMDContabilidad::ValidarNumeroDUA(QStringLiteral("25ESabc123DEF45678")));
    EXPECT_FALSE(TMDContabilidad::ValidarNumeroDUA(QStringLiteral("25ESabc123DEF4567")));
    EXPECT_FALSE(TMDContabilidad::ValidarNumeroDUA(QStringLiteral("25ESabc123DEF456789")));
    EXPECT_FALSE(TMDContabilidad::ValidarNumeroDUA(QStringLiteral("2AESabc123DEF45678")));
    EXPECT_FALSE(TMDContabilidad::ValidarNumeroDUA(QStringLiteral("25E1abc123DEF45678")));
    EXPECT_FALSE(TMDContabilidad::ValidarNumeroDUA(QStringLiteral("25ESabc-23DEF45678")));
}

TEST_F(MascarasContabilidad, FechasContablesYCierres)
{
    // The two closing dates differ so that the tests can fall between them: 1 May is after the
    // general one but before the one for invoices.
    Empresa(QStringLiteral("UPDATE PARACONT SET FechaUltimoCierre = ?, FechaUltimoCierreFacturas = ?"),
            {QDate(2025, 3, 31), QDate(2025, 6, 30)});
    EXPECT_TRUE(contabilidad->TestFechaContableOk(2025, QDate(2025, 7, 1), QStringLiteral("EsFactura")));
    // The options are a comma-separated list. EsFactura applies the invoice closing date, and the
    // text after Texto: is added to the message in brackets.
    EXPECT_FALSE(contabilidad->TestFechaContableOk(2025, QDate(2025, 5, 1), QStringLiteral("EsFactura,Texto:F-7,")));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡No puede agregar, modificar o eliminar asientos en una "
                                                            "fecha anterior a la Fecha de Cierre de Facturas! (F-7)")});
    mensajes.Mostrados.clear();
    EXPECT_TRUE(
        contabilidad->TestFechaContableOk(2025, QDate(2025, 2, 1), QStringLiteral("NoCheckFechaCierre,EsFactura")));
    // Skipping the closing date does not skip the year check: a date of 2024 is refused for 2025.
    // Silenciosa keeps the refusal from being shown.
    EXPECT_FALSE(
        contabilidad->TestFechaContableOk(2025, QDate(2024, 2, 1), QStringLiteral("NoCheckFechaCierre,Silenciosa")));
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    EXPECT_TRUE(contabilidad->TestDesdeHastaMesOk(1, 12));
    EXPECT_FALSE(contabilidad->TestDesdeHastaMesOk(4, 3));
    // When the year starts in July it ends in June, so 7 to 6 is a full year in order, although
    // the first number is the larger.
    EXPECT_TRUE(ConParametro(QStringLiteral("MesInicioEjercicio"), 7).TestDesdeHastaMesOk(7, 6));
}

TEST_F(MascarasContabilidad, TiposDeAsiento)
{
    Empresa(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero, Tipo) VALUES (2025, 1, 'Apertura'), (2025, 2, "
                           "'Normal'), (2025, 3, 'Normal'), (2025, 4, 'Normal')"));
    // Entry 2 has a customer line and a sales line. Entries 3 and 4 are stored as Normal too, and
    // just the description of their line marks them as reversals, once with a leading dollar sign.
    Empresa(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, CodigoConcepto, Descripcion) "
                           "VALUES (2025, 2, 1, 2, 'Factura 7'), (2025, 2, 2, 1, 'Factura 7'), (2025, 3, 1, 0, "
                           "'Contraasiento:2025/2'), (2025, 4, 1, 0, '$Contraasiento:2025/1')"));
    EXPECT_EQ(contabilidad->GetTipoAsiento(2025, 2), u"Normal,Ventas");
    // The reversal mark replaces the stored type, whereas the sales lines of entry 2 add to it.
    EXPECT_EQ(contabilidad->GetTipoAsiento(2025, 3), u"Contraasiento");
    EXPECT_EQ(contabilidad->GetTipoAsiento(2025, 4), u"Contraasiento");
    EXPECT_EQ(contabilidad->GetTipoAsiento(2025, 1), u"Apertura");
    // The types are separated by semicolons and one match is enough: there is no closing entry
    // here.
    EXPECT_TRUE(contabilidad->HayTipoAsiento(QStringLiteral("Cierre;Apertura"), 2025));
    EXPECT_FALSE(contabilidad->HayTipoAsiento(QStringLiteral("Apertura"), 2024));
    // The text is compared as one value. If it became part of the statement, the condition would
    // be true for the stored entries.
    EXPECT_FALSE(contabilidad->HayTipoAsiento(QStringLiteral("x') OR ('1'='1"), 2025));
    // A failure is no answer: neither an entry type nor a present one.
    Empresa(QStringLiteral("DROP TABLE ASIENTO"));
    // The new table lacks the columns the lookups read, so both queries fail and show one message
    // apiece.
    Empresa(QStringLiteral("CREATE TABLE ASIENTO (Otra INT)"));
    EXPECT_FALSE(contabilidad->HayTipoAsiento(QStringLiteral("Apertura"), 2025));
    EXPECT_EQ(contabilidad->GetTipoAsiento(2025, 1), QString());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 2);
}

TEST_F(MascarasContabilidad, RazonSocialDeLaCuenta)
{
    Empresa(QStringLiteral("UPDATE CUENTA SET RazonSocial = 'Clientes S.A.' WHERE Codigo = '43000000'"));
    EXPECT_EQ(TMDContabilidad::RazonSocialCuenta(QStringLiteral("43000000")), u"Clientes S.A.");
    // Without a RazonSocial the title of the account is used. A code must match in full: "7" finds
    // nothing, although 70000000 exists.
    EXPECT_EQ(TMDContabilidad::RazonSocialCuenta(QStringLiteral("70000000")), u"Cuenta 70000000");
    EXPECT_EQ(TMDContabilidad::RazonSocialCuenta(QStringLiteral("7")), QString());
}

} // namespace
