/*
 * Checks the arithmetic and the forms of bank and tax identifiers: IBAN, SEPA creditor, Spanish
 * account, DNI, NIE, CIF and European VAT numbers. Most tests walk a table of inputs with the
 * verdict expected for each. GetInternationalBankId joins two parts, the IBAN and the BIC read
 * from a file, so its tests prepare folders with and without that file. The last test generates
 * numbers and compares the answers with python-stdnum, for which python3 and that package must be
 * installed.
 */
#include <genew/data/IdentificadoresFiscales.h>
#include <support/Programas.h>
#include <support/TempFolder.h>
#include <support/datos/ConServicioMensajes.h>
#include <support/ImprimirQString.h>

#include <QProcess>

#include <gtest/gtest.h>
#include <random>

using namespace qvn;

namespace {

// One row of a table: the text to check and the verdict expected for it. The loops print entrada
// when a row fails.
struct Caso
{
    const char *entrada;
    bool esperado;
};

} // namespace

TEST(IdentificadoresFiscales, IBANAndSEPACheckDigits)
{
    // The check digits are 98 minus the remainder by 97 of the account followed by the country as
    // numbers (E is 14, S is 28) and 00. For the account ending in 10 below, 10142800 leaves 92,
    // and 98 - 92 = 6 is written "06".
    EXPECT_EQ(CalculaIBAN("21000418450200051332", "ES"), "ES9121000418450200051332");
    EXPECT_EQ(CalculaIBAN("00491500051234567892", "ES"), "ES6000491500051234567892");
    // Check digits below 10 keep their leading zero.
    EXPECT_EQ(CalculaIBAN("00000000000000000010", "ES"), "ES0600000000000000000010");
    // Nineteen digits, a letter or a space give an empty text, never an IBAN for a repaired
    // account.
    EXPECT_EQ(CalculaIBAN("2100041845020005133", "ES"), "");
    EXPECT_EQ(CalculaIBAN("21000418450200051A32", "ES"), "");
    EXPECT_EQ(CalculaIBAN("2100 418450200051332", "ES"), "");
    EXPECT_EQ(DigitosControlSEPA("21000418450200051332", "ES"), "91");
    // The three characters after the check digits take no part in the sum, so "000" and "ABC" both
    // give 97.
    EXPECT_EQ(CalculaIdentificadorAcreedorSEPA("ES", "000", "B12345678"), "ES97000B12345678");
    EXPECT_EQ(CalculaIdentificadorAcreedorSEPA("ES", "ABC", "B12345678"), "ES97ABCB12345678");
    // Characters without a value have no check digits: no identifier rather than a wrong one.
    EXPECT_EQ(DigitosControlSEPA("b12345678", "ES"), "");
    EXPECT_EQ(CalculaIdentificadorAcreedorSEPA("ES", "000", "B-12345678"), "");
}

TEST(IdentificadoresFiscales, SpanishAccountControlDigits)
{
    // Digits 9 and 10 of the account are its controls, each 11 minus a weighted sum modulo 11. For
    // 0049 0001 the sum is 20 + 90 + 6 = 116, remainder 6, control 5. For 1234567890 it is 280,
    // remainder 5, control 6. So 56 is accepted and 50 is not. An empty account passes, as a field
    // left blank.
    const struct
    {
        const char *ccc;
        bool valida;
    } casos[] = {
        {"", true},
        {"00490001561234567890", true},
        {"00490001501234567890", false},
        {"21000418450200051332", true},
        {"00491500051234567892", true},
        // All zeros: both sums 0, each control 11, written 0.
        {"00000000000000000000", true},
        // A letter counts as 0 (here the 0 it replaces), as a missing position does.
        {"0049000156123456789A", true},
        {"004900015612345678", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DigitosControlCCC(QString::fromLatin1(c.ccc)), c.valida) << c.ccc;
}

TEST(IdentificadoresFiscales, DataModuleLetterAndForms)
{
    // The remainder by 23 picks the letter: 12345678 leaves 14, which is Z. 22 is the last one, E,
    // and 23 starts again at T. A negative number has no letter.
    EXPECT_EQ(CalcularLetraNIF(12345678), "Z");
    EXPECT_EQ(CalcularLetraNIF(0), "T");
    EXPECT_EQ(CalcularLetraNIF(22), "E");
    EXPECT_EQ(CalcularLetraNIF(23), "T");
    EXPECT_EQ(CalcularLetraNIF(-1), "");

    EXPECT_EQ(NormalizarDNI(" 12.345.678 Z"), "12345678Z");
    // Only the form is looked at: the control digit for B1234567 would be 4, yet the 8 passes.
    // EsCIFValido is the check that does the sum.
    EXPECT_TRUE(EsCIFCorrecto("B12345678"));
    EXPECT_FALSE(EsCIFCorrecto("B-12345678"));
    EXPECT_FALSE(EsCIFCorrecto(""));

    // Form only again: 12345678A passes although its letter should be Z. Letters may be small, but
    // "Ñ" and the full-width "１" are refused, so a test for any Unicode letter or digit would be
    // too wide.
    const Caso documentos[] = {
        {"12345678A", true}, {"12345678z", true},  {"X1234567L", true},  {"x1234567l", true},
        {"B12345678", true}, {"1234567Z", false},  {"123456789", false}, {"12345678ZZ", false},
        {"X123456L", false}, {"AB1234567", false}, {"12345678Ñ", false}, {"１2345678Z", false},
    };
    for (const Caso &c : documentos)
        EXPECT_EQ(EsDocumentoNacionalValido(QString::fromUtf8(c.entrada)), c.esperado) << c.entrada;
}

TEST(IdentificadoresFiscales, EuropeanVatNumberLengths)
{
    // Spaces, dots, hyphens and case are dropped before counting, so "NL 1234-5678.9B01" has the
    // same 12 characters after the country as NL123456789B01. A country may allow several lengths:
    // BE takes 9 or 10 digits but not 8. Spanish numbers and unknown countries are refused here,
    // and so is a country alone.
    const Caso numeros[] = {
        {"DE 123.456.789", true},
        {"de123456789", true},
        {"DE12345678", false},
        {"DE12345678A", false},
        {"NL123456789B01", true},
        {"NL 1234-5678.9B01", true},
        {"NL123456789B0", false},
        {"ESB12345678", false},
        {"ES12345678Z", false},
        {"AT U1234567", false},
        {"ATU12345678", true},
        {"BE0123456789", true},
        {"BE012345678", true},
        {"BE01234567", false},
        {"GB12345", true},
        {"GB123456", false},
        {"GB123456789012", true},
        {"XIGD123", true},
        {"LT123456789012", true},
        {"LT1234567890", false},
        {"RO12", true},
        {"RO1", false},
        {"RO12345678901", false},
        {"FR1A123456789", true},
        {"CZ12345678", true},
        {"CZ12345678901", false},
        {"IE1234567WA", true},
        {"IE1234567", false},
        {"SE123456789001", true},
        {"PL12345678A9", false},
        {"XX123456789", false},
        {"DE", false},
        {"", false},
    };
    for (const Caso &c : numeros)
        EXPECT_EQ(ValidaNIFComunitarioPorLongitud(c.entrada), c.esperado) << c.entrada;
}

TEST(IdentificadoresFiscales, ServiceFormChecks)
{
    EXPECT_EQ(CalcularNIF("12345678"), "12345678Z");
    // The digits are picked out of the text and not padded, so seven of them stay seven.
    EXPECT_EQ(CalcularNIF("1.234.567"), "1234567L");
    EXPECT_EQ(CalcularNIF("sin cifras"), "");
    // 12345678901 is larger than a 32-bit int, and the conversion throws instead of giving a
    // letter for a wrapped number.
    EXPECT_THROW(CalcularNIF("12345678901"), std::out_of_range);

    // Exactly eight digits and their letter. L is the right letter for 1234567, so the sign or the
    // space alone must make those rows fail, although many number conversions would accept them.
    const Caso dnis[] = {
        {"12345678Z", true},  {"12345678z", true},  {"1234567Z", false},  {"12345678A", false}, {"00000000T", true},
        {"-1234567L", false}, {"+1234567L", false}, {" 1234567L", false}, {"$00BC614Z", false}, {"12345678ZZ", false},
    };
    for (const Caso &c : dnis)
        EXPECT_EQ(EsDNIValido(c.entrada), c.esperado) << c.entrada;

    // Seven digits are enough here, unlike in EsDNIValido. A number that starts with X is left to
    // EsCIFValido.
    const Caso nifs[] = {
        {"12345678Z", true},  {"12345678z", true},  {"1234567L", true},       {"X1234567L", false}, {"123456Y", false},
        {"12345678A", false}, {"+1234567L", false}, {"123456789012Z", false}, {"", false},
    };
    for (const Caso &c : nifs)
        EXPECT_EQ(EsNIFValido(c.entrada), c.esperado) << c.entrada;

    // For A58004672 the even places add 8 + 0 + 6 = 14, and the odd ones, doubled and with their
    // digits added, 1 + 0 + 8 + 5 = 14. The total is 28, and 2 more reach the next ten, so the
    // control is 2. Q needs it as a letter, B for 2, and N0000000J shows J for 0. X, Y and Z count
    // as 0, 1 and 2 before the DNI rule: 11234567 leaves 10, which is X.
    const Caso cifs[] = {
        {"A58004672", true},  {"a58004672", true},   {"A58004673", false}, {"Q5800467B", true},
        {"Q58004672", false}, {"X1234567L", true},   {"Y1234567X", true},  {"Z1234567R", true},
        {"X1234567Z", false}, {"A5800467", false},   {"I58004672", false}, {"A+5800462", false},
        {"A$58004F2", false}, {"A58004672XX", true}, {"N0000000J", true},  {"K1234567A", false},
    };
    for (const Caso &c : cifs)
        EXPECT_EQ(EsCIFValido(c.entrada), c.esperado) << c.entrada;
}

TEST(IdentificadoresFiscales, BankIdentifierFromTheBICFile)
{
    test::TempFolder carpeta;
    // Each line holds bank code, name and BIC. 2100 appears twice to show that the first line
    // wins, and the file name is in small letters to show that case does not matter.
    carpeta.Write("codigosbic.txt", "0049;Banco Santander, S.A.;BSCHESMMXXX\r\n"
                                    "2100;Caixabank, S.A.;CAIXESBBXXX\r\n"
                                    "2100;Duplicado;OTROESMMXXX\r\n");
    QString aviso;
    // The four parts are joined in order into the 20 digits of the account, and the BIC follows
    // the IBAN after "|".
    EXPECT_EQ(GetInternationalBankId("2100", "0418", "45", "0200051332", &aviso, carpeta.Path()),
              "ES9121000418450200051332|CAIXESBBXXX");
    // A bank that is not in the file gets the IBAN alone, without "|", and this is no reason for a
    // warning.
    EXPECT_EQ(GetInternationalBankId("0182", "0418", "45", "0200051332", &aviso, carpeta.Path()),
              CalculaIBAN("01820418450200051332", "ES"));
    EXPECT_TRUE(aviso.isEmpty());

    // The exact name wins over a case variant.
    carpeta.Write("CodigosBIC.TXT", "2100;Caixabank;EXACTOXXXXX\n");
    EXPECT_EQ(GetInternationalBankId("2100", "0418", "45", "0200051332", &aviso, carpeta.Path()),
              "ES9121000418450200051332|EXACTOXXXXX");

    test::TempFolder vacia;
    // Without the file the IBAN is still returned; only the BIC is missing, and aviso says why.
    EXPECT_EQ(GetInternationalBankId("2100", "0418", "45", "0200051332", &aviso, vacia.Path()),
              "ES9121000418450200051332");
    EXPECT_EQ(aviso, QStringLiteral("¡No se puede abrir el fichero de Códigos BIC!"));
}

TEST(IdentificadoresFiscales, TheBICFileIsFoundInTheInstallationDataAndItsAbsenceIsShown)
{
    test::MensajesGuionados servicio;
    // With nullptr in place of aviso the warning goes to the registered service, so it can be read
    // from servicio.
    RegistrarServicioMensajes(&servicio);
    // Installed: bin/ and share/qvnpedidos; built: src/app/ and share/qvnpedidos.
    for (const char *programa : {"bin", "src/app"}) {
        test::TempFolder arbol;
        // The empty program file creates the folder from which the search starts. The data folder
        // is one level up from bin and two from src/app.
        arbol.Write(QString::fromUtf8(programa) + "/qvnpedidos", "");
        arbol.Write("share/qvnpedidos/CodigosBIC.TXT", "2100;Caixabank;CAIXESBBXXX\n");
        EXPECT_EQ(GetInternationalBankId("2100", "0418", "45", "0200051332", nullptr,
                                         arbol.File(QString::fromUtf8(programa))),
                  "ES9121000418450200051332|CAIXESBBXXX")
            << programa;
    }
    EXPECT_TRUE(servicio.Lineas().isEmpty());
    test::TempFolder vacia;
    EXPECT_EQ(GetInternationalBankId("2100", "0418", "45", "0200051332", nullptr, vacia.Path()),
              "ES9121000418450200051332");
    EXPECT_EQ(servicio.Lineas(), QStringList{"A:¡No se puede abrir el fichero de Códigos BIC!"});
    // servicio is a local object, so it must be unregistered before it is destroyed, or later
    // tests would reach a dead pointer.
    RegistrarServicioMensajes(nullptr);
}

TEST(IdentificadoresFiscales, ShippedBICFileNamesTheBigBanks)
{
    QString aviso;
    const QString dir = test::SourceDir() + "/data";
    EXPECT_EQ(GetInternationalBankId("0049", "1500", "05", "1234567892", &aviso, dir),
              "ES6000491500051234567892|BSCHESMMXXX");
    // Only the BIC matters for this made-up account, so just the end of the text is compared.
    EXPECT_TRUE(GetInternationalBankId("0182", "0000", "00", "0000000000", &aviso, dir).endsWith("|BBVAESMMXXX"));
    EXPECT_TRUE(aviso.isEmpty());
}

// Agreement with Debian's python-stdnum on generated identifiers where both
// implement the same rule. One interpreter runs over every case.
TEST(IdentificadoresFiscales, AgreesWithPythonStdnum)
{
    ASSERT_TRUE(test::ProgramaInstalado(QStringLiteral("/usr/bin/python3")));

    // The seed is fixed, so a failing case comes back on the next run.
    std::mt19937 azar(20260213);
    auto digitos = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + int(azar() % 10));
        return s;
    };
    auto letra = [&](const char *letras) { return QChar::fromLatin1(letras[azar() % qstrlen(letras)]); };

    // Both lists must grow together: the answer to line i is compared with esperados[i], and one
    // missing entry would shift all that follow.
    QStringList casos;     // "kind;value" lines for the python side
    QStringList esperados; // our answer for each case, in the same order
    for (int i = 0; i < 200; ++i) {
        const QString numero = digitos(8);
        casos << "dni_letra;" + numero;
        esperados << CalcularNIF(numero).right(1);
        // Half with the right letter, half with any letter.
        const QString dni = numero + (i % 2 ? CalcularNIF(numero).right(1) : QString(letra("TRWAGMYFPDXBNJZSQVHLCKE")));
        casos << "dni;" + dni;
        esperados << (EsDNIValido(dni) ? "1" : "0");

        // Half with the letter our check accepts, half with any letter.
        const QString cuerpo = letra("XYZ") + digitos(7);
        QString nie = cuerpo + letra("TRWAGMYFPDXBNJZSQVHLCKE");
        // Tries the 23 letters and keeps the one EsCIFValido accepts. On even rounds nothing is
        // replaced and the random letter stays, which is usually wrong.
        for (QChar l : QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE"))
            if (i % 2 && EsCIFValido(cuerpo + l))
                nie = cuerpo + l;
        casos << "nie;" + nie;
        esperados << (EsCIFValido(nie) ? "1" : "0");

        const QString ccc = digitos(20);
        // The account is sent with 00 in place of the check digits, which Python then works out;
        // ours are the two characters after "ES".
        casos << "iban;ES00" + ccc;
        esperados << CalculaIBAN(ccc, "ES").mid(2, 2);

        const QString nacional = letra("ABCDEFGHJNPQRSUVW") + digitos(8);
        const QString acreedor = CalculaIdentificadorAcreedorSEPA("ES", i % 2 ? "000" : "ZZZ", nacional);
        casos << "at02;" + acreedor;
        // An identifier we built ourselves must pass there, so the answer is known beforehand.
        esperados << "1";

        // Every CIF we accept must pass; generate both accepted and random controls.
        const QString base = letra("ABCDEFGHJNPQRSUVW") + digitos(7);
        for (QChar control : {letra("0123456789ABCDEFGHIJ"), letra("0123456789ABCDEFGHIJ")}) {
            const QString cif = base + control;
            // Only numbers we accept are sent, so the comparison goes one way: a CIF that we
            // refuse and Python accepts would not show up.
            if (EsCIFValido(cif)) {
                casos << "cif;" + cif;
                esperados << "1";
            }
        }
        // Random controls seldom fit, so this looks through all of them and sends the first
        // accepted one.
        for (QChar control : QStringLiteral("0123456789ABCDEFGHIJ")) {
            if (EsCIFValido(base + control)) {
                casos << "cif;" + base + control;
                esperados << "1";
                break;
            }
        }
    }

    // The script answers each input line with exactly one line. int() turns True and False into
    // the 1 and 0 used in esperados.
    const char *programa = R"(
import sys
from stdnum.es import dni, nie, cif
from stdnum import iban
from stdnum.eu import at_02
for linea in sys.stdin.read().splitlines():
    tipo, valor = linea.split(';')
    if tipo == 'dni_letra':
        print(dni.calc_check_digit(valor))
    elif tipo == 'dni':
        print(int(dni.is_valid(valor)))
    elif tipo == 'nie':
        print(int(nie.is_valid(valor)))
    elif tipo == 'iban':
        print(iban.calc_check_digits(valor))
    elif tipo == 'at02':
        print(int(at_02.is_valid(valor)))
    elif tipo == 'cif':
        print(int(cif.is_valid(valor)))
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", QString::fromUtf8(programa)});
    ASSERT_TRUE(python.waitForStarted());
    python.write((casos.join('\n') + '\n').toUtf8());
    // The script reads up to the end of its input, so without closing the channel it would wait
    // until the time limit below.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList respuestas = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(respuestas.size(), casos.size());
    // Each of the 200 rounds adds five cases that do not depend on a check, 1000 in all, so a
    // larger number proves that some CIF was accepted and sent.
    ASSERT_GT(casos.size(), 1000);
    for (qsizetype i = 0; i < casos.size(); ++i)
        EXPECT_EQ(esperados[i], respuestas[i]) << casos[i].toStdString();
}
