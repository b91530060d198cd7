#include "CopiaArchivos.h"

#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace qvn {

namespace {

// Pieces small enough for the disk to start on the first while the next is
// copied, large enough to keep the calls few.
constexpr qint64 Pieza = qint64(8) << 20;

// The errors after which reading and writing may still copy: the kernel
// cannot copy between these files (or was interrupted), as opposed to a
// failed write.
bool CopiaNoDisponible(int Error)
{
    return Error == EXDEV || Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP || Error == EBADF ||
           Error == EPERM || Error == EINTR;
}

} // namespace

qint64 CopiarEnNucleo(int Origen, int Destino, qint64 Desde, qint64 Bytes, QString &Error)
{
    qint64 copiados = 0;
    while (copiados < Bytes) {
        loff_t entrada = Desde + copiados, salida = entrada;
        const ssize_t n =
            ::copy_file_range(Origen, &entrada, Destino, &salida, size_t(std::min(Pieza, Bytes - copiados)), 0);
        if (n < 0 && CopiaNoDisponible(errno))
            break;
        if (n < 0) {
            Error = qt_error_string(errno);
            break;
        }
        if (n == 0)
            break;
        AdelantarEscritura(Destino, Desde + copiados, n);
        copiados += n;
    }
    return copiados;
}

void AdelantarEscritura(int Archivo, qint64 Desde, qint64 Bytes)
{
    // Only a hint: where the system lacks it, the sync does all the writing.
    ::sync_file_range(Archivo, Desde, Bytes, SYNC_FILE_RANGE_WRITE);
}

TArchivoReemplazado::TArchivoReemplazado(const QString &Ruta)
    // A path descriptor keeps the file without the right to read it.
    : descriptor_(::open(QFile::encodeName(Ruta).constData(), O_PATH | O_CLOEXEC))
{}

TArchivoReemplazado::~TArchivoReemplazado()
{
    if (descriptor_ >= 0)
        QThreadPool::globalInstance()->start([descriptor = descriptor_] { ::close(descriptor); });
}

} // namespace qvn
