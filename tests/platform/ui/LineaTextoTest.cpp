/*
 * Paints the same line of text once with QPainter::drawText and once with DibujarLineaTexto, and
 * requires the two images to be equal. One helper prepares the image for both, so that only the
 * text call differs. The test runs it over every combination of scale, font, text, alignment and
 * box.
 */
#include <platform/ui/LineaTexto.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// The scale is set before the painter opens on the image, so the painter works in logical units.
// At 2.0 the 220x40 pixels hold 110x20 units, and the wider boxes are cut at the image's edge
// alike in both pictures.
QImage Dibujo(const QFont &Fuente, qreal Escala, const QRect &Caja, int Alineacion, const QString &Texto,
              bool ConDrawText)
{
    QImage imagen(220, 40, QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(Escala);
    imagen.fill(Qt::white);
    QPainter pintor(&imagen);
    pintor.setFont(Fuente);
    if (ConDrawText)
        pintor.drawText(Caja, Alineacion | Qt::TextSingleLine, Texto);
    else
        DibujarLineaTexto(pintor, Caja, Alineacion, Texto);
    return imagen;
}

// The kept line lands on the very pixels drawText paints, the first time and when it comes from the store,
// whatever the font, scale, alignment and box (text cut by a box too small, blanks, accents, breaks).
TEST(LineaTexto, DrawsWhatDrawTextDrawsPixelForPixel)
{
    QFont subrayada;
    subrayada.setUnderline(true);
    // A family that is not installed is replaced by Qt, equally for both pictures, so the
    // comparison still holds.
    const QList<QFont> fuentes{QFont(), QFont(QStringLiteral("Liberation Sans"), 8),
                               QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Bold), subrayada};
    // Without a mnemonic flag drawText shows "&" as it is, and TextSingleLine turns the tab and
    // the line break into spaces.
    const QStringList textos{QStringLiteral("Serie 17"),
                             QStringLiteral("  ABC   "),
                             QStringLiteral("Año ÁÉÍ ñ"),
                             QStringLiteral("x&y"),
                             QStringLiteral("tab\there"),
                             QStringLiteral("dos\nlíneas"),
                             QStringLiteral("Forma de pago 17 con una cola que no cabe"),
                             QString()};
    const int alineaciones[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignTop,
                                Qt::AlignRight | Qt::AlignBottom};
    const QRect cajas[] = {QRect(3, 2, 60, 19), QRect(1, 1, 200, 30), QRect(0, 0, 20, 8)};
    int casos = 0;
    for (const qreal escala : {1.0, 1.25, 2.0})
        for (const QFont &fuente : fuentes)
            for (const QString &texto : textos)
                for (const int alineacion : alineaciones)
                    for (const QRect &caja : cajas) {
                        const QImage esperada = Dibujo(fuente, escala, caja, alineacion, texto, true);
                        // The same call is made twice against one expected image; the "#0" or "#1"
                        // in the failure message tells which pass differed.
                        for (int vez = 0; vez < 2; ++vez)
                            ASSERT_EQ(Dibujo(fuente, escala, caja, alineacion, texto, false), esperada)
                                << fuente.family().toStdString() << " x" << escala << " \"" << texto.toStdString()
                                << "\" " << alineacion << " " << caja.width() << "x" << caja.height() << " #" << vez;
                        ++casos;
                    }
    // 1440 combinations: scales, fonts, texts, alignments and boxes. A change to any table's
    // length must be made here too.
    EXPECT_EQ(casos, 3 * 4 * 8 * 5 * 3);
}

} // namespace
