#include "Canvas.h"
#include "LineaTexto.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

namespace qvn {

namespace {

// Measuring shapes the text each time, and a grid measures the same few texts in every paint. The widths are kept
// for one font object: a font changed in any way (style, size, its screen's resolution) is another object.
int AnchoTexto(const QFont &Fuente, const QString &Texto)
{
    struct TAnchos
    {
        QFont fuente;
        QHash<QString, int> anchos;
    };
    // Painting happens on the thread that owns the widgets; a printing thread keeps its own.
    thread_local TAnchos medidos;
    if (!Fuente.isCopyOf(medidos.fuente) || medidos.anchos.size() >= 4096) {
        medidos.fuente = Fuente;
        medidos.anchos.clear();
    }
    const auto hallado = medidos.anchos.constFind(Texto);
    if (hallado != medidos.anchos.cend())
        return *hallado;
    const int ancho = QFontMetrics(Fuente).horizontalAdvance(Texto);
    medidos.anchos.insert(Texto, ancho);
    return ancho;
}

} // namespace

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
    const QRect caja(X, Y, AnchoTexto(font_.Font(), Text), QFontMetrics(font_.Font()).height());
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
    return AnchoTexto(font_.Font(), Text);
}

int TCanvas::TextHeight(const QString &Text) const
{
    return QFontMetrics(font_.Font()).boundingRect(Text).height();
}

} // namespace qvn
