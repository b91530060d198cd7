/*
 * Turns display lists into pictures: items held in report pixels are scaled by DPI over 96 and
 * replayed in order on a painter, so later items cover earlier ones. DrawQRPage works on a painter
 * it is given and restores its state; RenderQRPage makes a white sheet of the page's size and runs
 * the same drawing on it.
 */
#include <platform/report/FuentesImpresion.h>
#include <platform/report/QRPages.h>

#include <QFont>
#include <QPainter>

#include <cmath>

namespace qvn {

double MMToQRPixels(double MM)
{
    return MM * QRPixelesPorPulgada / 25.4;
}

QFont TQRFont::ToQFont() const
{
    QFont F(FamiliaInstalada(Name));
    // Qt accepts only point sizes above 0, so anything else becomes 10.
    F.setPointSizeF(Size > 0 ? std::min(Size, 1000.0) : 10);
    F.setBold(Bold);
    F.setItalic(Italic);
    F.setUnderline(Underline);
    F.setHintingPreference(QFont::PreferNoHinting);
    return F;
}

void DrawQRPage(QPainter &Painter, const TQRPage &Page, double DPI, QPointF Offset)
{
    const double K = DPI / QRPixelesPorPulgada;
    auto Device = [&](const QRectF &R) {
        return QRectF(Offset.x() + R.x() * K, Offset.y() + R.y() * K, R.width() * K, R.height() * K);
    };
    auto SetPen = [&](const TQRPen &Pen) {
        // A visible pen is at least one device pixel wide: at 48 dots per inch K is 0.5, and a
        // width of 1 is raised from 0.5 to 1.
        if (Pen.Style == Qt::NoPen || Pen.Width <= 0)
            Painter.setPen(Qt::NoPen);
        else
            Painter.setPen(QPen(Pen.Color, std::max(1.0, Pen.Width * K), Pen.Style));
    };
    Painter.save();
    for (const TQRItem &Item : Page.Items) {
        const QRectF R = Device(Item.Rect);
        switch (Item.Kind) {
        case TQRItem::TKind::Text:
            if (Item.Background.isValid())
                Painter.fillRect(R, Item.Background);
            Painter.setFont(Item.Font.ToQFont());
            Painter.setPen(Item.Font.Color);
            // Each item is one line already broken by the layout, so wrapping here could only make
            // devices differ.
            Painter.drawText(R, int(Item.Alignment | Qt::AlignTop) | Qt::TextSingleLine, Item.Text);
            break;
        case TQRItem::TKind::Rectangle:
        case TQRItem::TKind::Ellipse:
            SetPen(Item.Pen);
            Painter.setBrush(QBrush(Item.Brush.Color, Item.Brush.Style));
            if (Item.Kind == TQRItem::TKind::Rectangle)
                Painter.drawRect(R);
            else
                Painter.drawEllipse(R);
            break;
        case TQRItem::TKind::Line:
            SetPen(Item.Pen);
            Painter.drawLine(R.topLeft(), R.bottomRight());
            break;
        case TQRItem::TKind::Image:
            if (Item.Picture && !Item.Picture->isNull())
                Painter.drawImage(R, *Item.Picture);
            break;
        }
    }
    Painter.restore();
}

QImage RenderQRPage(const TQRPage &Page, double Zoom)
{
    // The limits keep the bitmap at a workable size. An A4 width at zoom 1 gives 210 / 25.4 * 96 =
    // 793.7, so 794 pixels.
    const double DPI = QRPixelesPorPulgada * std::clamp(Zoom, 0.05, 10.0);
    const QSize Size(std::max(1, int(std::lround(Page.SizeMM.width() / 25.4 * DPI))),
                     std::max(1, int(std::lround(Page.SizeMM.height() / 25.4 * DPI))));
    QImage Image(Size, QImage::Format_RGB32);
    const int DotsPerMeter = int(std::lround(DPI / 0.0254));
    Image.setDotsPerMeterX(DotsPerMeter);
    Image.setDotsPerMeterY(DotsPerMeter);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    DrawQRPage(Painter, Page, DPI);
    return Image;
}

} // namespace qvn
