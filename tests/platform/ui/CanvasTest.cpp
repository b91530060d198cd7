#include <platform/ui/Canvas.h>

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// A text's width is the one of the canvas's font as it stands, however often the text was measured before in
// another font: another style, size, or the same font at another screen resolution.
TEST(Canvas, TextWidthFollowsTheFontAsItStands)
{
    QImage doble(10, 10, QImage::Format_ARGB32_Premultiplied);
    doble.setDotsPerMeterX(7559); // 192 dpi
    doble.setDotsPerMeterY(7559);
    const QFont normal(QStringLiteral("DejaVu Sans"), 9);
    QFont grande = normal;
    grande.setPointSize(14);
    const struct
    {
        const char *caso;
        QFont fuente;
        TFontStyles estilo;
    } pasos[] = {{"normal", normal, 0},       {"bold", normal, fsBold},
                 {"normal again", normal, 0}, {"192 dpi", QFont(normal, &doble), 0},
                 {"larger", grande, 0},       {"italic at 192 dpi", QFont(normal, &doble), fsItalic}};
    const QStringList textos{QStringLiteral("Serie 17"), QStringLiteral(" ->"), QStringLiteral("12,50 Ud")};
    TCanvas lienzo;
    for (const auto &paso : pasos) {
        lienzo.Font().SetFont(paso.fuente);
        if (paso.estilo)
            lienzo.Font().SetStyle(paso.estilo);
        for (const QString &texto : textos)
            for (int vez = 0; vez < 2; ++vez)
                EXPECT_EQ(lienzo.TextWidth(texto), QFontMetrics(lienzo.Font().Font()).horizontalAdvance(texto))
                    << paso.caso << " \"" << texto.toStdString() << "\" #" << vez;
    }
}

} // namespace
