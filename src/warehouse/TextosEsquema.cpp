/*
 * Keeps statement texts per database under a mutex and gives them back only while the schema
 * version matches.
 */
#include "TextosEsquema.h"

namespace qvn {

std::optional<QString> TTextosEsquema::Texto(const sql::SchemaVersion &Esquema, const QString &Clave)
{
    QMutexLocker bloqueo(&mutex_);
    // The key is a bare address that a later database could reuse; the weak pointer proves it is
    // still the same one.
    const auto base = bases_.constFind(Esquema.database.get());
    if (Esquema.version < 0 || base == bases_.cend() || base->Version != Esquema.version ||
        base->BaseDatos.lock() != Esquema.database)
        return std::nullopt;
    const auto texto = base->Textos.constFind(Clave);
    if (texto == base->Textos.cend())
        return std::nullopt;
    return *texto;
}

void TTextosEsquema::Guardar(const sql::SchemaVersion &Esquema, const QString &Clave, const QString &Texto)
{
    if (Esquema.version < 0)
        return;
    QMutexLocker bloqueo(&mutex_);
    TBase &base = bases_[Esquema.database.get()];
    // Replaces the whole entry, dropping all texts of the older version.
    if (base.Version != Esquema.version || base.BaseDatos.lock() != Esquema.database)
        base = {Esquema.database, Esquema.version, {}};
    base.Textos.insert(Clave, Texto);
}

} // namespace qvn
