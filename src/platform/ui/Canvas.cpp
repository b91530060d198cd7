#include "Canvas.h"
#include "LineaTexto.h"

#include <QFontMetrics>
#include <QPainter>

namespace qvn {

QColor QColorDeTColor(TColor Color)
{
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TColor TColorDeQColor(const QColor &Color)
{
    return RGBToColor(Color.red(), Color.green(), Color.blue());
}

TFontStyles TCanvasFont::Style() const
{
    return (font_.bold() ? fsBold : 0) | (font_.italic() ? fsItalic : 0) | (font_.underline() ? fsUnderline : 0) |
           (font_.strikeOut() ? fsStrikeOut : 0);
}

void TCanvasFont::SetStyle(TFontStyles Value)
{
    font_.setBold(Value & fsBold);
    font_.setItalic(Value & fsItalic);
    font_.setUnderline(Value & fsUnderline);
    font_.setStrikeOut(Value & fsStrikeOut);
}

void TCanvas::Begin(QPainter *Painter, const QFont &Font, const QColor &FontColor, const QColor &BrushColor)
{
    painter_ = Painter;
    font_.SetFont(Font);
    font_.SetColor(FontColor);
    brush_.SetColor(BrushColor);
}

void TCanvas::Preparar()
{
    painter_->setFont(font_.Font());
    painter_->setPen(font_.Color());
}

void TCanvas::FillRect(const QRect &Rect)
{
    if (painter_ && brush_.Color().isValid())
        painter_->fillRect(Rect, brush_.Color());
}

// The text stands on the brush, as wide as it is written.
void TCanvas::TextOut(int X, int Y, const QString &Text)
{
    if (!painter_ || Text.isEmpty())
        return;
    Preparar();
    const QFontMetrics medidas(font_.Font());
    const QRect caja(X, Y, medidas.horizontalAdvance(Text), medidas.height());
    FillRect(caja);
    DibujarLineaTexto(*painter_, caja, Qt::AlignLeft | Qt::AlignTop, Text);
}

void TCanvas::TextRect(const QRect &Rect, int X, int Y, const QString &Text)
{
    if (!painter_)
        return;
    FillRect(Rect);
    Preparar();
    if (Text.isEmpty())
        return;
    painter_->save();
    painter_->setClipRect(Rect, Qt::IntersectClip);
    DibujarLineaTexto(*painter_, QRect(X, Y, std::max(Rect.right() - X + 1, 0), std::max(Rect.bottom() - Y + 1, 0)),
                      Qt::AlignLeft | Qt::AlignTop, Text);
    painter_->restore();
}

int TCanvas::TextWidth(const QString &Text) const
{
    return QFontMetrics(font_.Font()).horizontalAdvance(Text);
}

int TCanvas::TextHeight(const QString &Text) const
{
    return QFontMetrics(font_.Font()).boundingRect(Text).height();
}

} // namespace qvn
