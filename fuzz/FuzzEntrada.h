// What every fuzz target shares: the input bytes as text, and a scratch
// folder of the run for the targets that need files.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace qvn::fuzz {

inline QString Texto(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Removed when the run ends.
inline const QTemporaryDir &CarpetaTemporal()
{
    static const QTemporaryDir carpeta;
    return carpeta;
}

} // namespace qvn::fuzz
