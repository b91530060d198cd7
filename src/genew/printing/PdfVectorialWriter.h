// The PDF writer of the printing engine: records pages as vector drawing
// operations (text in the eight standard fonts, lines, rectangles, pictures as
// raw RGB) and writes them as one uncompressed PDF 1.4 file with a classic
// cross-reference table. Positions are millimetres from the page's top-left.
#pragma once

#include <platform/rtl/Graphics.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <stdexcept>
#include <vector>

namespace qvn {

// The file could not be created or written.
class EPdfFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One picture placed on a page, rasterised to 8-bit RGB rows from the top.
struct TPdfVectorialImage
{
    QString Name;
    qint32 Width = 0;
    qint32 Height = 0;
    QByteArray Data;
    qint32 ObjectID = 0;
};

// One page: its size in points, its content-stream lines and its pictures.
struct TPdfVectorialPage
{
    double WidthPt = 0;
    double HeightPt = 0;
    QList<QByteArray> Content;
    std::vector<std::unique_ptr<TPdfVectorialImage>> Images;
    qint32 ContentObjectID = 0;
    qint32 PageObjectID = 0;
    // Once the next page begins, the content lies in the writer's spill file
    // (Content is then empty): a long document's memory stays flat.
    qint64 SpillOffset = -1;
    qint64 SpillLength = 0;
};

class TPdfVectorialWriter
{
public:
    TPdfVectorialWriter();

    void Clear();
    // Starts a page of that size; the previous page is closed implicitly.
    void BeginPage(double PageWidthMM, double PageHeightMM);
    // An empty name or a size below 1 keeps the current one; colour and style always change.
    void SetFont(const QString &Name, int Size, const QColor &Color, TFontStyles Style);
    void DrawText(double XMM, double YMM, const QString &Text);
    void DrawLine(double X1MM, double Y1MM, double X2MM, double Y2MM, int WidthPx, int DPI, const QColor &Color,
                  Qt::PenStyle Style);
    // The corner radii are accepted and not used: corners are always square.
    void DrawRect(double X1MM, double Y1MM, double X2MM, double Y2MM, double RXMM, double RYMM, int WidthPx, int DPI,
                  const QColor &PenColor, Qt::PenStyle PenStyle, const QColor &BrushColor, Qt::BrushStyle BrushStyle);
    // A null or empty picture draws nothing.
    void DrawGraphic(double X1MM, double Y1MM, double X2MM, double Y2MM, const QImage &Graphic);
    // Writes every page; they stay recorded. Throws EPdfFileError.
    void SaveToFile(const QString &FileName);

    const std::vector<std::unique_ptr<TPdfVectorialPage>> &Pages() const { return FPages; }

    // Number to text as every PDF number is written: fixed, three decimals, ".".
    static QByteArray FormatNum(double Value);
    // Text to a PDF literal string in WinAnsi (Windows-1252) encoding.
    static QByteArray PdfString(const QString &Text);

private:
    static double MMToPt(double MM);
    const char *FontResourceName() const;
    static QByteArray BaseFontName(int Index);
    void AddContent(const QByteArray &Line);
    static bool GraphicToRGB(const QImage &Graphic, TPdfVectorialImage &Image);
    // Line width in points of a width in pixels at a resolution.
    static double LineWidth(int WidthPx, int DPI);
    void AddDash(Qt::PenStyle Style);

    // Moves the current page's content to the spill file (kept in memory when it cannot be written).
    void SpillCurrentPage();

    std::vector<std::unique_ptr<TPdfVectorialPage>> FPages;
    TPdfVectorialPage *FCurrentPage = nullptr;
    std::unique_ptr<QTemporaryFile> FSpill;
    QString FCurrentFontName;
    int FCurrentFontSize = 10;
    TFontStyles FCurrentFontStyle = 0;
    QColor FCurrentFontColor;
};

} // namespace qvn
