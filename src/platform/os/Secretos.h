// Secrets kept in settings and memos (mail passwords, certificate
// passphrases, service keys): AES-256-GCM under a random installation key.
// The key lives in its own owner-only file (made on first use, never in a
// database); an encrypted value is plain text marked by its prefix, so a
// Name=Value memo stays a Name=Value memo. A value without the mark is a
// secret an older installation left in the clear: it reads as it is.
#pragma once

#include <QString>

namespace qvn {

inline constexpr char MarcaSecretoCifrado[] = "{AESGCM}";

bool EsSecretoCifrado(const QString &Valor);

// The value encrypted under the key of ArchivoClave (created, 0600, when
// missing); an empty value stays empty. Raises a std::runtime_error (with no
// trace of the value) when the key file cannot be read or made.
QString CifrarSecreto(const QString &Texto, const QString &ArchivoClave);

// The clear text of an encrypted value; a value without the mark comes back
// as it is. A value that does not decrypt (another installation's key, a
// damaged text) gives the empty text and Ok false.
QString DescifrarSecreto(const QString &Valor, const QString &ArchivoClave, bool *Ok = nullptr);

} // namespace qvn
