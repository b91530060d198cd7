// The text scrambler that keeps passwords and a few settings out of plain
// sight in INI files and command lines, its restoring half, and the machine
// identity used for per-machine names. The key word is the setting
// ParametrosAplicacion.ClaveEncriptacion.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// Three decimal digits per character ("HEX": at least two hexadecimal
// digits). A character whose scrambled code needs more than three decimal
// digits could not be restored, so the text is refused with a warning and ""
// comes back.
QString EncriptarTextoQVN(const QString &texto, const QString &opciones = QString());
QString DesencriptarTexto(const QString &texto);
// The first adapter address that is not all zeros, as "AA-BB-CC-DD-EE-FF";
// "SinSeparadores" gives the twelve digits ("000000000000" when none).
QString GetMACAddress(const QString &opciones = QString());
// The choice GetMACAddress makes among hardware addresses ("AA:BB:..." in the system's order).
QString ElegirDireccionMAC(const QStringList &direcciones, const QString &opciones);
// Mapped network drives do not exist here: the path comes back unchanged.
QString GetUNCName(const QString &localPath);

// Secrets of the program (mail passwords, certificate passphrases, service
// keys) under the installation's key (platform/os/Secretos.h): the file
// QVNWIN.KEY beside the INI file (the working folder before it is known).
QString ArchivoClaveSecretos();
QString CifrarSecretoInstalacion(const QString &Texto);
// The clear text; "" for a value this installation cannot decrypt.
QString DescifrarSecretoInstalacion(const QString &Valor);
// Every key of Claves of a Name=Value memo whose value is still in the clear
// is encrypted in place; true when the memo changed.
bool CifrarSecretosMemo(QString &Memo, const QStringList &Claves);
// The memo with every key of Claves in the clear, as its readers use it (a
// value an older installation left in the clear reads as it is).
QString DescifrarSecretosMemo(const QString &Memo, const QStringList &Claves);
// The keys of the assistant's record (PARAGENE.CfgIAG) that hold secrets.
const QStringList &ClavesSecretasIAG();
// The card-payment gateway's keys (PARAPEDI.CfgTPVVirtual).
const QStringList &ClavesSecretasTPV();
// The carriers' web-service keys (TRANSPRT.CfgServicioWeb).
const QStringList &ClavesSecretasTransportista();

} // namespace qvn
