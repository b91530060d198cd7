// Statement texts built from what a database's tables are, kept per database
// and purpose while its schema version stays: building them reads the
// catalogue, which a run asking row after row cannot afford each time.
#pragma once

#include <platform/sql/SchemaVersion.h>

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

namespace qvn {

class TTextosEsquema
{
public:
    // The text kept for Clave on Esquema's database at its version; none when
    // another version's or when the version cannot be read.
    std::optional<QString> Texto(const sql::SchemaVersion &Esquema, const QString &Clave);
    void Guardar(const sql::SchemaVersion &Esquema, const QString &Clave, const QString &Texto);

private:
    struct TBase
    {
        std::weak_ptr<const void> BaseDatos;
        qint64 Version = -1;
        QHash<QString, QString> Textos;
    };
    QMutex mutex_;
    QHash<const void *, TBase> bases_;
};

} // namespace qvn
