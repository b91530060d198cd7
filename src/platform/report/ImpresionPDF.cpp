/*
 * Loads a PDF with QtPdf and turns its pages into separate A4 print jobs, rendering, drawing and
 * sending one page before the next begins. Any failure throws at once, so pages before it have
 * already gone to the printer.
 */
#include "ImpresionPDF.h"

#include "PrintSystem.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QTransform>

namespace qvn {

int ImprimirPaginasPDF(const QString &Archivo, const QString &Printer)
{
    QPdfDocument documento;
    if (documento.load(Archivo) != QPdfDocument::Error::None)
        throw EImpresionPDFError(QStringLiteral("No se puede cargar el archivo PDF ") + Archivo);
    const QString titulo = QFileInfo(Archivo).fileName();
    int enviadas = 0;
    for (int pagina = 0; pagina < documento.pageCount(); ++pagina) {
        TPrinterDocument trabajo(Printer, TPageSetup::A4(), titulo);
        if (!trabajo.BeginDoc())
            throw EImpresionPDFError(trabajo.ErrorText());
        try {
            const QSizeF puntos = documento.pagePointSize(pagina);
            const bool apaisada = puntos.width() > puntos.height();
            // Sheet size in device pixels: 4961 by 7016 for portrait A4 at 600 dpi. A wide page is
            // rendered with the two swapped.
            const int ancho = trabajo.PageWidth(), alto = trabajo.PageHeight();
            // Rendered as it lies on the page, then turned onto the portrait sheet.
            const QImage imagen = documento.render(pagina, apaisada ? QSize(alto, ancho) : QSize(ancho, alto));
            QPainter &lienzo = trabajo.Canvas();
            if (apaisada) {
                lienzo.save();
                // An image point (x, y) lands at (ancho - y, x). Without the shift, the quarter
                // turn would put the image left of the sheet.
                lienzo.translate(ancho, 0);
                lienzo.rotate(90);
                lienzo.drawImage(QRect(0, 0, alto, ancho), imagen);
                lienzo.restore();
            } else {
                lienzo.drawImage(QRect(0, 0, ancho, alto), imagen);
            }
        } catch (...) {
            trabajo.EndDoc();
            throw;
        }
        const TPrintResult resultado = trabajo.EndDoc();
        if (!resultado)
            throw EImpresionPDFError(resultado.Error);
        ++enviadas;
    }
    return enviadas;
}

} // namespace qvn
