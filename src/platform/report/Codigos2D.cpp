/*
 * Has libqrencode or libdmtx build the symbol and copies its modules one by one into a one-bit
 * image, where index 0 is white and 1 is black. The library objects sit in unique_ptr with their
 * own release functions, so early returns free them too.
 */
#include <platform/report/Codigos2D.h>

#include <dmtx.h>
#include <qrencode.h>

#include <memory>

namespace qvn {

QImage CodigoQR(const QString &Texto)
{
    const QByteArray Datos = Texto.toUtf8();
    if (Datos.isEmpty())
        return {};
    // The length is passed explicitly, so zero bytes are encoded like others; version 0 lets the
    // library choose the symbol size.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> Codigo(
        QRcode_encodeData(int(Datos.size()), reinterpret_cast<const unsigned char *>(Datos.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!Codigo)
        return {};
    const int Lado = Codigo->width;
    QImage Imagen(Lado, Lado, QImage::Format_Mono);
    Imagen.setColor(0, qRgb(255, 255, 255));
    Imagen.setColor(1, qRgb(0, 0, 0));
    // Modules are stored row by row, one byte each, and only the lowest bit tells black from
    // white. In a symbol 21 wide, X = 2, Y = 1 is byte 23.
    for (int Y = 0; Y < Lado; ++Y)
        for (int X = 0; X < Lado; ++X)
            Imagen.setPixel(X, Y, Codigo->data[Y * Lado + X] & 1);
    return Imagen;
}

QImage CodigoDataMatrix(const QByteArray &Datos)
{
    if (Datos.isEmpty())
        return {};
    // dmtxEncodeDestroy wants the address of the pointer, hence the lambda around it.
    std::unique_ptr<DmtxEncode, void (*)(DmtxEncode *)> Codificador(dmtxEncodeCreate(),
                                                                    [](DmtxEncode *E) { dmtxEncodeDestroy(&E); });
    if (!Codificador)
        return {};
    // Both properties must be set before encoding, as they decide the size of the picture the
    // encoder draws.
    dmtxEncodeSetProp(Codificador.get(), DmtxPropModuleSize, 1);
    dmtxEncodeSetProp(Codificador.get(), DmtxPropMarginSize, 0);
    QByteArray Copia = Datos; // the encoder takes a non-const buffer
    if (dmtxEncodeDataMatrix(Codificador.get(), int(Copia.size()), reinterpret_cast<unsigned char *>(Copia.data())) ==
        DmtxFail)
        return {};
    // The picture belongs to the encoder, so its pixels are copied out while Codificador is alive.
    DmtxImage *Origen = Codificador->image;
    const int Ancho = dmtxImageGetProp(Origen, DmtxPropWidth);
    const int Alto = dmtxImageGetProp(Origen, DmtxPropHeight);
    const int BytesPorPixel = dmtxImageGetProp(Origen, DmtxPropBytesPerPixel);
    QImage Imagen(Ancho, Alto, QImage::Format_Mono);
    Imagen.setColor(0, qRgb(255, 255, 255));
    Imagen.setColor(1, qRgb(0, 0, 0));
    for (int Y = 0; Y < Alto; ++Y)
        for (int X = 0; X < Ancho; ++X) {
            // The encoder's rows run from the bottom.
            const int Offset = dmtxImageGetByteOffset(Origen, X, Alto - 1 - Y);
            Imagen.setPixel(X, Y, Origen->pxl[Offset] < 128 && BytesPorPixel > 0 ? 1 : 0);
        }
    return Imagen;
}

} // namespace qvn
