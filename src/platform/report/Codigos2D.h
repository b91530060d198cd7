// Two-dimensional codes as pictures of one pixel per module, black on white,
// without a quiet zone, for a caller to stretch into its place: QR codes
// (libqrencode, error correction level M, byte mode) and DataMatrix symbols
// (libdmtx, automatic size). A text that cannot be encoded gives a null image.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qvn {

// The text is encoded as UTF-8.
QImage CodigoQR(const QString &Texto);
QImage CodigoDataMatrix(const QByteArray &Datos);

} // namespace qvn
