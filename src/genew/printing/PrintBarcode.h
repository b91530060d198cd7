// The barcode component of the printing engine: draws a one-dimensional
// barcode (Code 39, Interleaved 2 of 5, ITF-14, Code 128, GS1-128, EAN-8/13),
// a POSTNET code or a facing identification mark on a QPainter, either as the
// control itself (its own canvas) or onto a page at that page's resolution,
// with the sizing, module and quiet-zone rules of the print formats.
// The dataset link and mouse sizing belong to the control's widget, which
// calls DataChange and Paint.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QPainter;

namespace qvn {

enum class TBarCodeType
{
    Code39,
    Interleaved2Of5,
    Code128,
    PostNet,
    PostnetZip,
    PostNetZipPlus4,
    Postnet11,
    EAN,
    EAN8,
    EAN13,
    ITF14,
    FIMA,
    FIMB,
    FIMC,
    EAN128,
};

class TPrintBarcode
{
public:
    TPrintBarcode();

    // The screen's pixels per inch: the resolution of the control's own canvas.
    inline static int PixelsPerInchPantalla = 96;
    // At most this many code values (start, data, switches, shifts, check) in Code 128.
    static constexpr int MaxValoresCode128 = 401;

    QString Text() const { return FText; }
    void SetText(const QString &Value);
    TBarCodeType BarCodeType() const { return FBarCodeType; }
    void SetBarCodeType(TBarCodeType Value);
    bool ClearZone() const { return FClearZone; }
    void SetClearZone(bool Value) { FClearZone = Value; }
    bool AutoPosition() const { return FAutoPosition; }
    void SetAutoPosition(bool Value) { FAutoPosition = Value; }
    bool AutoSizing() const { return FAutoSizing; }
    void SetAutoSizing(bool Value) { FAutoSizing = Value; }
    double Magnification() const { return FMagnification; }
    void SetMagnification(double Value);
    QColor BarColor() const { return FBarColor; }
    void SetBarColor(const QColor &Value);
    // The control's own colour: the background of every symbol.
    QColor Color() const { return FColor; }
    void SetColor(const QColor &Value) { FColor = Value; }

    int Left() const { return FLeft; }
    void SetLeft(int Value) { FLeft = Value; }
    int Top() const { return FTop; }
    void SetTop(int Value) { FTop = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }

    double HeightInInches() const;
    void SetHeightInInches(double Value);
    double WidthInInches() const;
    void SetWidthInInches(double Value);
    double TopInInches() const;
    void SetTopInInches(double Value);
    double LeftInInches() const;
    void SetLeftInInches(double Value);

    // Offsets of the human-readable digits of EAN-13, set by the printing engine.
    double DensidadX = 0;
    double DensidadY = 0;

    // Draws the symbol onto another canvas (a page) at the control's position.
    // The horizontal resolution is UsePixelsPerInchX when 5 or more, else the
    // screen's, or the printer's on a printer; the vertical one equals it
    // except on a printer.
    void DrawBarCode(QPainter &Canvas, int UsePixelsPerInchX);
    // The control's paint: the symbol on its own canvas, from (0, 0), at the
    // screen's resolution; types that size themselves resize the control.
    void Paint(QPainter &Canvas);
    // A new value of the linked field.
    void DataChange(const QString &FieldText);

    // Asked to redraw the visible control after Text, BarCodeType or BarColor change.
    std::function<void()> OnRepintar;

    // The Code 128 code values of a text: start, FNC1 for GS1-128, data with
    // switches and shifts, and the check value. Empty when the text holds a
    // character beyond ASCII or needs more than MaxValoresCode128 values.
    static QList<int> ValoresCode128(const QString &Text, bool EAN128);

private:
    struct Lienzo;
    void Dibujar(QPainter &Canvas, bool Propio, int ResolucionX, int ResolucionY);
    bool DibujarCode39(Lienzo &L, int W, int H);
    bool DibujarInterleaved(Lienzo &L, QString Texto, int W, int H);
    bool DibujarPostNet(Lienzo &L, int ResolucionX, int ResolucionY);
    void DibujarFIM(Lienzo &L, int ResolucionX, int ResolucionY);
    bool DibujarEAN(Lienzo &L, int ResolucionX, int W, int H);
    bool DibujarCode128(Lienzo &L, int ResolucionX);
    void Repintar();

    QString FText;
    TBarCodeType FBarCodeType = TBarCodeType::Interleaved2Of5;
    bool FClearZone = true;
    bool FAutoPosition = false;
    bool FAutoSizing = true;
    double FMagnification = 1.0;
    QColor FBarColor = Qt::black;
    QColor FColor = Qt::white;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 105; // a paint box's size, above the 100-pixel minimum width
    int FHeight = 105;
};

} // namespace qvn
