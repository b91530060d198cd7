// A drawing surface as owner-drawn controls hand it to their draw handlers:
// the font (with its colour) and the brush the handler sets, then fills and
// writes with. It paints through the QPainter of the paint in progress; the
// control that owns it sets it up before each call (Begin) and lets it go after.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <platform/rtl/Graphics.h>

class QPainter;

namespace qvn {

// A colour as the system's texts store it (red in the low byte) and back.
QColor QColorDeTColor(TColor Color);
TColor TColorDeQColor(const QColor &Color);

class TCanvasFont
{
public:
    const QColor &Color() const { return color_; }
    void SetColor(const QColor &Value) { color_ = Value; }
    TFontStyles Style() const;
    void SetStyle(TFontStyles Value);
    const QFont &Font() const { return font_; }
    void SetFont(const QFont &Value) { font_ = Value; }

private:
    QFont font_;
    QColor color_;
};

class TBrush
{
public:
    const QColor &Color() const { return color_; }
    void SetColor(const QColor &Value) { color_ = Value; }

private:
    QColor color_;
};

class TCanvas
{
public:
    TCanvasFont &Font() { return font_; }
    const TCanvasFont &Font() const { return font_; }
    TBrush &Brush() { return brush_; }
    const TBrush &Brush() const { return brush_; }

    // The rectangle filled with the brush.
    void FillRect(const QRect &Rect);
    // The text in the font, its top-left corner at (X, Y), over the brush.
    void TextOut(int X, int Y, const QString &Text);
    // As TextOut, cut to the rectangle (which is filled with the brush first).
    void TextRect(const QRect &Rect, int X, int Y, const QString &Text);
    int TextWidth(const QString &Text) const;
    int TextHeight(const QString &Text) const;
    // The painter of the paint in progress; nullptr outside one.
    QPainter *Painter() const { return painter_; }

    // Used by the control that paints: the painter, font and brush of the next handler call.
    void Begin(QPainter *Painter, const QFont &Font, const QColor &FontColor, const QColor &BrushColor);
    void End() { painter_ = nullptr; }

private:
    void Preparar();

    QPainter *painter_ = nullptr;
    TCanvasFont font_;
    TBrush brush_;
};

} // namespace qvn
