// The generated pages of a banded report: one display list per page, in
// report pixels (96 per inch, as the layouts give them) from the sheet's
// top-left corner. The preview, the printer and every export replay these
// lists; nothing is generated twice for them. Texts arrive already broken
// into lines, so every device shows the same line breaks.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include <memory>
#include <vector>

class QFont;
class QPainter;

namespace qvn {

// Report pixels per inch.
constexpr double QRPixelesPorPulgada = 96;
double MMToQRPixels(double MM);

// A font of a report control: family as the layout names it, size in points.
struct TQRFont
{
    QString Name = QStringLiteral("Arial");
    double Size = 10;
    QColor Color = Qt::black;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TQRFont &) const = default;
    // The installed family at the size in points, without hinting (widths
    // must not depend on the screen).
    QFont ToQFont() const;
};

struct TQRPen
{
    QColor Color = Qt::black;
    int Width = 1; // report pixels
    Qt::PenStyle Style = Qt::SolidLine;
};

struct TQRBrush
{
    QColor Color = Qt::white;
    Qt::BrushStyle Style = Qt::NoBrush;
};

struct TQRItem
{
    enum class TKind
    {
        Text,
        Rectangle,
        Ellipse,
        Line,
        Image
    };
    TKind Kind = TKind::Text;
    QRectF Rect; // a line goes from the top-left to the bottom-right corner
    // Text: one line, aligned in Rect; Value holds the number behind it (for
    // spreadsheet cells), else it is null.
    QString Text;
    QVariant Value;
    TQRFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QColor Background; // invalid: transparent
    TQRPen Pen;
    TQRBrush Brush;
    std::shared_ptr<const QImage> Picture;
    // Texts of one printed band share the serial (one line of a text export);
    // the lines of one control share the cell number within it.
    int Row = 0;
    int Cell = 0;
};

struct TQRPage
{
    QSizeF SizeMM;
    std::vector<TQRItem> Items;
};

using TQRPageList = std::vector<std::shared_ptr<const TQRPage>>;

// Draws a page on a painter whose device has DPI dots per inch, from the
// device's origin moved by Offset (device pixels).
void DrawQRPage(QPainter &Painter, const TQRPage &Page, double DPI, QPointF Offset = {});
// The page as a white bitmap at Zoom (1 = 96 dots per inch).
QImage RenderQRPage(const TQRPage &Page, double Zoom);

} // namespace qvn
