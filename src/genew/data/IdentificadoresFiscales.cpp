/*
 * Works out and checks Spanish DNI, CIF and NIE letters and digits, European VAT number forms,
 * IBANs and SEPA identifiers. The checks first make sure of plain ASCII digits, then compute the
 * expected control character and compare it with the one given. The modulo 97 remainder feeds the
 * SEPA digits, which both the IBAN and the creditor identifier are built on. Bad input mostly
 * comes back as false or an empty text, though CalcularNIF throws on a number too large. Only the
 * BIC lookup touches the disk and the message service.
 */
#include "IdentificadoresFiscales.h"

#include "Mensajes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <climits>
#include <stdexcept>

namespace qvn {

namespace {

// The published DNI letter table (the data module's copy carries a 24th
// letter that the modulo never reaches).
constexpr char kLetrasDNI[] = "TRWAGMYFPDXBNJZSQVHLCKE";

// Compares with the ASCII range because QChar::isDigit would also accept the digits of other
// scripts. An empty text is refused, so callers need no test of their own.
bool SoloDigitos(QStringView texto)
{
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A non-negative whole number of plain digits that fits a 32-bit integer.
// Signs, blanks and hexadecimal forms are not numbers of an identifier.
std::optional<int> NumeroEntero(QStringView texto)
{
    if (!SoloDigitos(texto))
        return std::nullopt;
    // The limit is tested after each digit, so the 64-bit value stays close to INT_MAX and cannot
    // overflow however long the text is.
    qint64 valor = 0;
    for (QChar c : texto) {
        valor = valor * 10 + (c.unicode() - u'0');
        if (valor > INT_MAX)
            return std::nullopt;
    }
    return int(valor);
}

// The number must not be negative: the remainder would be negative too and index before the table.
// 12345678 % 23 is 14, which gives Z.
QChar LetraDNI(int numero)
{
    return QLatin1Char(kLetrasDNI[numero % 23]);
}

// Remainder modulo 97 of the decimal number the text stands for once every
// capital letter is replaced by its two-digit value; none for other characters.
std::optional<int> RestoMod97(const QString &texto)
{
    // Only the remainder is carried, so the length of the text does not matter. A digit shifts it
    // by 10 and a letter by 100, as a letter stands for two digits: "ES" gives 14, then (1400 +
    // 28) % 97 = 70.
    int resto = 0;
    for (QChar c : texto) {
        if (c >= u'0' && c <= u'9')
            resto = (resto * 10 + (c.unicode() - u'0')) % 97;
        else if (c >= u'A' && c <= u'Z')
            resto = (resto * 100 + (c.unicode() - u'A' + 10)) % 97;
        else
            return std::nullopt;
    }
    return resto;
}

// Allowed lengths of the number part as a bit set (bit n: length n).
constexpr quint32 Longitudes(std::initializer_list<int> longitudes)
{
    // Lengths must stay between 0 and 31 to fit the mask; {8, 9} gives 256 + 512 = 768.
    quint32 mascara = 0;
    for (int longitud : longitudes)
        mascara |= 1u << longitud;
    return mascara;
}

struct FormatoIVA
{
    const char *prefijo;
    // Counts the characters after the two-letter prefix, so "ATU12345678" has length 9.
    quint32 longitudes;
    // When true, capital letters are accepted at any position after the prefix, not just where a
    // country places them.
    bool admiteLetras;
};

// A prefix without a row is refused, which includes ES. Greece goes by EL, the VAT prefix, not by
// its ISO code GR.
constexpr FormatoIVA kFormatosIVA[] = {
    {"AT", Longitudes({9}), true},
    {"BE", Longitudes({9, 10}), false},
    {"BG", Longitudes({9, 10}), false},
    {"CY", Longitudes({9}), true},
    {"CZ", Longitudes({8, 9, 10}), false},
    {"DE", Longitudes({9}), false},
    {"DK", Longitudes({8}), false},
    {"EE", Longitudes({9}), false},
    {"EL", Longitudes({9}), false},
    {"FI", Longitudes({8}), false},
    {"FR", Longitudes({11}), true},
    {"GB", Longitudes({5, 9, 12}), true},
    {"XI", Longitudes({5, 9, 12}), true},
    {"HR", Longitudes({11}), false},
    {"HU", Longitudes({8}), false},
    {"IE", Longitudes({8, 9}), true},
    {"IT", Longitudes({11}), false},
    {"LT", Longitudes({9, 12}), false},
    {"LU", Longitudes({8}), false},
    {"LV", Longitudes({11}), false},
    {"MT", Longitudes({8}), false},
    {"NL", Longitudes({12}), true},
    {"PL", Longitudes({10}), false},
    {"PT", Longitudes({9}), false},
    {"RO", Longitudes({2, 3, 4, 5, 6, 7, 8, 9, 10}), false},
    {"SE", Longitudes({12}), false},
    {"SI", Longitudes({8}), false},
    {"SK", Longitudes({10}), false},
};

bool LongitudAdmitida(const FormatoIVA &formato, qsizetype longitud)
{
    // The test against 32 must come first, since shifting a 32-bit value by 32 or more is
    // undefined.
    return longitud < 32 && (formato.longitudes & (1u << longitud)) != 0;
}

// The BIC file: in the program folder, else in the installation data beside
// it (share/qvnpedidos of an installed or a build tree); in each folder the
// exact name first, then any case variant.
QString RutaFicheroBIC(const QString &directorio)
{
    const QString nombre = QString::fromLatin1(NombreFicheroCodigosBIC);
    for (const QString &relativa :
         {QStringLiteral("."), QStringLiteral("../share/qvnpedidos"), QStringLiteral("../../share/qvnpedidos")}) {
        const QDir dir(QDir(directorio).filePath(relativa));
        if (dir.exists(nombre))
            return dir.filePath(nombre);
        for (const QString &entrada : dir.entryList(QDir::Files))
            if (entrada.compare(nombre, Qt::CaseInsensitive) == 0)
                return dir.filePath(entrada);
    }
    // With no file found, the plain path is still returned, so that the caller's open fails and
    // raises its warning.
    return QDir(directorio).filePath(nombre);
}

} // namespace

bool EsCIFCorrecto(const QString &CIF)
{
    return !CIF.isEmpty() && !CIF.contains(u'-');
}

QString NormalizarDNI(const QString &DNI)
{
    QString resultado = DNI;
    resultado.remove(u'.');
    resultado.remove(u' ');
    return resultado;
}

bool EsDocumentoNacionalValido(const QString &Id)
{
    // Written out in both cases and with ASCII digits so that no Unicode case
    // folding or digit class widens what a Spanish document number is.
    static const QRegularExpression patron(
        QStringLiteral("^(([a-zA-Z][0-9]{7}[a-zA-Z])|([0-9]{8}[a-zA-Z])|([a-zA-Z][0-9]{8}))$"));
    return patron.match(Id).hasMatch();
}

QString CalcularLetraNIF(int NumeroDNI)
{
    if (NumeroDNI < 0)
        return QString();
    return QString(LetraDNI(NumeroDNI));
}

QString DigitosControlSEPA(const QString &Dato, const QString &Pais)
{
    // The remainder runs from 0 to 96, so the result runs from 98 down to 02 and is padded to two
    // digits. For "1" and "ES" the text "1ES00" leaves 43, and the digits are 55.
    const std::optional<int> resto = RestoMod97(Dato + Pais + QStringLiteral("00"));
    if (!resto)
        return QString();
    return QStringLiteral("%1").arg(98 - *resto, 2, 10, QLatin1Char('0'));
}

bool DigitosControlCCC(const QString &CCC)
{
    if (CCC.isEmpty())
        return true;
    // Reads past the end and non-digits give 0, so control can walk fixed positions over a text of
    // any length.
    const auto digito = [&CCC](int Posicion) {
        const QChar c = Posicion < CCC.size() ? CCC.at(Posicion) : QChar();
        return c >= u'0' && c <= u'9' ? c.digitValue() : 0;
    };
    // Each control digit is 11 less the weighted sum mod 11, 10 written as 1 and 11 as 0.
    const auto control = [&digito](int Desde, std::initializer_list<int> Pesos) {
        // For bank and branch 12345678 the weighted sum is 231, a multiple of 11, so d is 11 and
        // the digit is 0.
        int suma = 0, i = Desde;
        for (int peso : Pesos)
            suma += digito(i++) * peso;
        const int d = 11 - suma % 11;
        return d == 10 ? 1 : d == 11 ? 0 : d;
    };
    // The first digit covers bank and branch (positions 0 to 7); the second covers the account (10
    // to 19), skipping the control digits themselves.
    return control(0, {4, 8, 5, 10, 9, 7, 3, 6}) == digito(8) &&
           control(10, {1, 2, 4, 8, 5, 10, 9, 7, 3, 6}) == digito(9);
}

QString CalculaIBAN(const QString &CCC, const QString &Pais)
{
    // Digits are tested here because DigitosControlSEPA would also take capital letters. After
    // this, only a Pais with other characters, such as "es", can leave the result empty.
    if (CCC.size() != 20 || !SoloDigitos(CCC))
        return QString();
    const QString digitos = DigitosControlSEPA(CCC, Pais);
    if (digitos.isEmpty())
        return QString();
    return Pais + digitos + CCC;
}

QString CalculaIdentificadorAcreedorSEPA(const QString &PaisISO, const QString &Sufijo, const QString &CIF)
{
    const QString digitos = DigitosControlSEPA(CIF, PaisISO);
    if (digitos.isEmpty())
        return QString();
    return PaisISO + digitos + Sufijo + CIF;
}

bool ValidaNIFComunitarioPorLongitud(const QString &AVat)
{
    // Separators go before anything is measured, as the table's lengths count only significant
    // characters. The view taken below points into this string, which must not change afterwards.
    QString numero = AVat.trimmed().toUpper();
    numero.remove(QRegularExpression(QStringLiteral("[\\s.-]")));
    if (numero.size() < 3)
        return false;
    const QString prefijo = numero.left(2);
    const QStringView parte = QStringView(numero).mid(2);
    for (const FormatoIVA &formato : kFormatosIVA) {
        if (prefijo != QLatin1String(formato.prefijo))
            continue;
        // The matching prefix decides the outcome: a wrong length or character ends the search.
        if (!LongitudAdmitida(formato, parte.size()))
            return false;
        for (QChar c : parte) {
            const bool digito = c >= u'0' && c <= u'9';
            const bool letra = c >= u'A' && c <= u'Z';
            if (!digito && !(formato.admiteLetras && letra))
                return false;
        }
        return true;
    }
    return false;
}

QString GetInternationalBankId(const QString &CodigoEntidad, const QString &CodigoSucursal,
                               const QString &DigitosControl, const QString &NumeroCuenta, QString *Aviso,
                               const QString &DirectorioAplicacion)
{
    const QString iban =
        CalculaIBAN(CodigoEntidad + CodigoSucursal + DigitosControl + NumeroCuenta, QStringLiteral("ES"));
    const QString directorio =
        DirectorioAplicacion.isEmpty() ? QCoreApplication::applicationDirPath() : DirectorioAplicacion;
    QFile fichero(RutaFicheroBIC(directorio));
    if (!fichero.open(QIODevice::ReadOnly)) {
        const QString aviso = QStringLiteral("¡No se puede abrir el fichero de Códigos BIC!");
        MensajeAviso(aviso);
        if (Aviso)
            *Aviso = aviso;
        return iban;
    }
    // Only the entity code and the BIC are read, both ASCII; bank names in
    // whatever code page the file was saved are never decoded.
    while (!fichero.atEnd()) {
        // Fields are separated by ";": the first is the entity code, the third the BIC. Shorter
        // lines are skipped and the first match wins. Codes are compared as text, so leading zeros
        // count.
        const QList<QByteArray> campos = fichero.readLine().trimmed().split(';');
        if (campos.size() >= 3 && QString::fromLatin1(campos[0]) == CodigoEntidad)
            return iban + u'|' + QString::fromLatin1(campos[2].trimmed());
    }
    return iban;
}

bool EsDNIValido(const QString &DNI)
{
    if (DNI.size() != 9)
        return false;
    const std::optional<int> numero = NumeroEntero(QStringView(DNI).left(8));
    if (!numero)
        return false;
    // Only a to z are raised to capitals; toUpper would also turn characters such as "ſ" into a
    // plain S.
    QChar letra = DNI[8];
    if (letra >= u'a' && letra <= u'z')
        letra = QChar(letra.unicode() - u'a' + u'A');
    return letra == LetraDNI(*numero);
}

bool EsCIFValido(const QString &CIF)
{
    const QString cif = CIF.toUpper();
    if (cif.size() < 9)
        return false;
    const QStringView digitos = QStringView(cif).mid(1, 7);
    if (!SoloDigitos(digitos))
        return false;
    const QChar primera = cif[0];
    if (!QStringLiteral("ABCDEFGHJKLMNPQRSUVWXYZ").contains(primera))
        return false;

    // Odd positions are doubled and the digits of the product added; even ones are added as they
    // are. 1234567 gives 2+2+6+4+1+6+5 = 26, so control is 4.
    int suma = 0;
    for (int posicion = 1; posicion <= 7; ++posicion) {
        const int digito = digitos[posicion - 1].unicode() - u'0';
        if (posicion % 2 == 1)
            suma += (2 * digito) / 10 + (2 * digito) % 10;
        else
            suma += digito;
    }
    const int control = (10 - suma % 10) % 10;

    // The first letter decides the form of the control character: a letter for KNPQRSW (1 is A, 4
    // is D, 0 is J), the DNI letter for XYZ, a digit for the others.
    QChar esperado;
    if (QStringLiteral("KNPQRSW").contains(primera)) {
        esperado = control == 0 ? QChar(u'J') : QChar(u'A' + control - 1);
    } else if (QStringLiteral("XYZ").contains(primera)) {
        // X adds nothing, Y puts 1 and Z puts 2 before the seven digits. At most eight digits
        // result, so CalcularNIF neither throws nor returns an empty text here. X1234567 leaves
        // 19, letter L.
        const QString prefijo = primera == u'X' ? QString() : QString(QChar(u'1' + (primera.unicode() - u'Y')));
        esperado = CalcularNIF(prefijo + digitos.toString()).back();
    } else {
        esperado = QChar(u'0' + control);
    }
    return cif[8] == esperado;
}

bool EsNIFValido(const QString &NIF)
{
    const QString nif = NIF.toUpper();
    const QString numero = nif.left(nif.size() - 1);
    // NumeroEntero also guards the call below, which would throw on a number beyond 32 bits.
    if (numero.size() <= 6 || !NumeroEntero(numero))
        return false;
    return CalcularNIF(numero) == nif;
}

QString CalcularNIF(const QString &NIF)
{
    QString digitos;
    for (QChar c : NIF)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    if (digitos.isEmpty())
        return QString();
    const std::optional<int> numero = NumeroEntero(digitos);
    if (!numero)
        throw std::out_of_range("'" + digitos.toStdString() + "' is not a valid integer value");
    // Joins the digits as typed, not the parsed number, so leading zeros survive and EsNIFValido
    // can compare the whole text.
    return digitos + LetraDNI(*numero);
}

} // namespace qvn
