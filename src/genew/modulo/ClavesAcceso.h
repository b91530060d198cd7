// Access keys of the users: what USUARIO.ClaveAcceso stores is a salted
// PBKDF2-HMAC-SHA256 hash, never the key itself. CifrarClaveAcceso is the one
// routine that produces the stored text; VerificarClaveAcceso checks a typed
// key against it. A stored text that is not a hash is a key left in the clear
// by an older installation: it is compared as text, and the caller replaces
// it by its hash once it matched, as it replaces a hash made with fewer
// iterations than today's.
#pragma once

#include <QString>

namespace qvn {

// "$pbkdf2-sha256$" + iterations + "$" + salt (base 64) + "$" + hash (base 64).
QString CifrarClaveAcceso(const QString &Clave);
bool EsClaveCifrada(const QString &Almacenada);
// True for a stored text the next successful login should replace: a key in
// the clear, or a hash with fewer iterations than CifrarClaveAcceso uses now.
bool ClaveAccesoARecifrar(const QString &Almacenada);
// Exact comparison (letter case counts); a clear stored text is compared as text.
bool VerificarClaveAcceso(const QString &Clave, const QString &Almacenada);

// The iterations new hashes are made with. The program always uses today's
// guidance; the test programs lower it, since thousands of test logins at the
// full work factor cost minutes of every run, and restore it where the count
// itself is under test.
int IteracionesClaveAcceso();
void FijarIteracionesClaveAcceso(int Iteraciones);

} // namespace qvn
