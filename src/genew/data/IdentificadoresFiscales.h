// Spanish identity and tax numbers, European VAT numbers, IBAN and SEPA
// identifiers: form checks, check letters and digits, and the BIC lookup.
// The main data module and the service form delegate their members to these.
#pragma once

#include <QString>

namespace qvn {

// --- Main data module's checks ---

// True when the text is not empty and holds no "-" (a form test only).
bool EsCIFCorrecto(const QString &CIF);
// The text without "." and blanks.
QString NormalizarDNI(const QString &DNI);
// A letter, seven digits and a letter; eight digits and a letter; or a letter
// and eight digits. No check letter is verified.
bool EsDocumentoNacionalValido(const QString &Id);
// The DNI check letter of the number; empty for a negative number.
QString CalcularLetraNIF(int NumeroDNI);
// The two ISO 7064 MOD 97-10 check digits of Dato + Pais + "00"; capital
// letters count as 10 to 35. Empty when the text holds any character other
// than digits and capital letters, since no check digits exist for it.
QString DigitosControlSEPA(const QString &Dato, const QString &Pais);
// Whether the two control digits (characters 9 and 10) of a Spanish account
// code (bank 4, branch 4, control 2, account 10) are right. An empty text is
// valid; a character that is no digit, or a missing one, counts as 0.
bool DigitosControlCCC(const QString &CCC);
// The IBAN of a 20-digit Spanish account code; empty for anything else.
QString CalculaIBAN(const QString &CCC, const QString &Pais);
// PaisISO + check digits + Sufijo + CIF; the business code takes no part in
// the check digits. Empty when the check digits cannot be computed.
QString CalculaIdentificadorAcreedorSEPA(const QString &PaisISO, const QString &Sufijo, const QString &CIF);
// Length and character-class test of a European VAT number by country prefix.
bool ValidaNIFComunitarioPorLongitud(const QString &AVat);

// The IBAN of the account and, when the BIC file names the bank, "|" and its
// BIC. When the file cannot be read the result is the IBAN alone and the
// warning is shown through the message service (and copied to *Aviso when
// given).
QString GetInternationalBankId(const QString &CodigoEntidad, const QString &CodigoSucursal,
                               const QString &DigitosControl, const QString &NumeroCuenta, QString *Aviso = nullptr,
                               const QString &DirectorioAplicacion = QString());

// The BIC file's name; looked up in the program folder, then in the
// installation data beside it (share/qvnpedidos), exactly, then without
// regard to case.
inline constexpr const char *NombreFicheroCodigosBIC = "CodigosBIC.TXT";

// --- Service form's checks ---

// Nine characters: eight digits and their check letter (either case).
bool EsDNIValido(const QString &DNI);
// CIF of an organisation or NIE written as a CIF; characters after the ninth
// are not looked at.
bool EsCIFValido(const QString &CIF);
// A DNI number of seven or eight digits followed by its letter.
bool EsNIFValido(const QString &NIF);
// The digits of the text followed by their check letter; empty without
// digits. Throws std::out_of_range when the digits exceed a 32-bit integer.
QString CalcularNIF(const QString &NIF);

} // namespace qvn
