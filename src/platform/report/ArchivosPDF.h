// PDF files as wholes: several files joined page after page into one. The
// target is written beside itself and renamed into place, so it is either the
// complete result or left as it was; the pieces are never changed.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// False with the reason in Error when a piece cannot be read or the target
// cannot be written. One piece is copied as it is.
bool UnirPDF(const QStringList &Piezas, const QString &Destino, QString &Error);
// The number of pages of a PDF file; -1 when it cannot be read.
int PaginasPDF(const QString &Archivo);

} // namespace qvn
