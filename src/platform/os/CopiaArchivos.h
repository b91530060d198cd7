// Copies between open files made by the kernel: the bytes never pass through
// the process, and on file systems that share blocks (btrfs, xfs) the copy is
// a reflink that writes nothing. The write-back of each piece is started as
// soon as it is copied, so the sync that makes the copy durable waits less.
#pragma once

#include <QString>

namespace qvn {

// Copies Bytes bytes from offset Desde of the file open as Origen to the same
// offset of the file open as Destino; the descriptors' positions are neither
// used nor moved. Returns how many bytes were copied: fewer (none at first)
// when the system cannot copy between these two files in the kernel (an old
// kernel, two kinds of file system, a special file) or the source ends
// early; the caller copies the rest by reading. When the copy fails (a full
// disk, an I/O error) Error says why.
qint64 CopiarEnNucleo(int Origen, int Destino, qint64 Desde, qint64 Bytes, QString &Error);

// Starts writing Bytes bytes of the open file from Desde to the disk, without
// waiting for them; a later sync of the file finds less left to write.
void AdelantarEscritura(int Archivo, qint64 Desde, qint64 Bytes);

// Holds on to the file at Ruta, if there is one, while it is replaced, and
// lets go of it on a pool thread when destroyed: freeing a large replaced
// file (its cached pages and its blocks) takes the kernel tens of
// milliseconds that the caller need not wait for.
class TArchivoReemplazado
{
public:
    explicit TArchivoReemplazado(const QString &Ruta);
    ~TArchivoReemplazado();
    TArchivoReemplazado(const TArchivoReemplazado &) = delete;
    TArchivoReemplazado &operator=(const TArchivoReemplazado &) = delete;

private:
    int descriptor_ = -1;
};

} // namespace qvn
