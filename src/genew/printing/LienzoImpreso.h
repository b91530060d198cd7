// The surfaces a print format is composed on. The composer works in page
// millimetres; each surface turns them into its own device: the preview's
// page bitmaps, a printer page job, the PDF writer, or a recording that lists
// every draw call as a line of text (what tests compare instead of pixels).
// Device positions are rounded to the nearest pixel, halves to even, as the
// composer's conversions require; the PDF writer takes the millimetres as
// they are. Text is measured on the surface's font at the surface's
// resolution, so alignment by leading blanks and memo wrapping agree with
// what is drawn. A PDF or printer run keeps no page raster.
#pragma once

#include <genew/printing/PdfVectorialWriter.h>
#include <platform/report/FuentesImpresion.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qvn {

class TPrinterDocument;

// A font of a print format: family as the format names it, size in points.
struct TFuenteImpreso
{
    QString Nombre = QStringLiteral("Arial");
    double Tamano = 10;
    QColor Color = Qt::black;
    TFontStyles Estilo = 0;
    bool operator==(const TFuenteImpreso &) const = default;
};

struct TLapizImpreso
{
    int Ancho = 1; // device pixels
    QColor Color = Qt::black;
    Qt::PenStyle Estilo = Qt::SolidLine;
};

struct TBrochaImpreso
{
    QColor Color = Qt::white;
    Qt::BrushStyle Estilo = Qt::NoBrush;
};

// The Qt font of a format font (installed family, point size, styles).
QFont FuenteQt(const TFuenteImpreso &Fuente);
// Rounds to the nearest integer, halves to even. Values a format file can
// make absurd (or not a number) are held within ±1e9 (0), never overflowing.
int RedondeoBancario(double Valor);
// The whole part, held within ±1e9 likewise.
int ParteEntera(double Valor);

class TLienzoImpreso
{
public:
    // Resolution in dots per inch of the device (the PDF writer measures at its DPI).
    explicit TLienzoImpreso(int Resolucion);
    virtual ~TLienzoImpreso();

    int Resolucion() const { return FResolucion; }
    // Begins a page of that size in millimetres.
    virtual void NuevaPagina(const QSizeF &PaginaMM) = 0;
    int Paginas() const { return FPaginas; }
    QSizeF PaginaMM() const { return FPaginaMM; }
    // Millimetres to device pixels, as the composer's device conversions.
    int PixelesX(double MM) const;
    int PixelesY(double MM) const;
    // The page in device pixels.
    int AnchoPagina() const { return PixelesX(FPaginaMM.width()); }
    int AltoPagina() const { return PixelesY(FPaginaMM.height()); }

    const TFuenteImpreso &Fuente() const { return FFuente; }
    virtual void SetFuente(const TFuenteImpreso &Fuente);
    // Width and height of a text in device pixels on the current font.
    double AnchoTexto(const QString &Texto) const;
    double AltoTexto(const QString &Texto) const;

    // A text whose top-left corner is at (X, Y); AnchoMM not 0 clips it to
    // that width; Extra (device pixels) is spread over its blanks (justified).
    virtual void Texto(double XMM, double YMM, const QString &Texto, double AnchoMM = 0, double Extra = 0) = 0;
    // Esquinas: width and height in millimetres of the corner ellipse (0 = square).
    virtual void Rectangulo(const QRectF &MM, const TLapizImpreso &Lapiz, const TBrochaImpreso &Brocha,
                            const QSizeF &Esquinas = {}) = 0;
    virtual void Linea(const QPointF &DesdeMM, const QPointF &HastaMM, const TLapizImpreso &Lapiz) = 0;
    // An empty size draws the picture at its own size at the device's resolution.
    virtual void Imagen(const QRectF &MM, const QImage &Imagen) = 0;
    // Bytes for the printer as they stand (control codes, text-mode output).
    // Surfaces that are not a printer drop them.
    virtual void Crudo(const QByteArray &Bytes);

protected:
    // The PDF writer places each glyph by its advance, without kerning: its
    // surface measures texts the same way (and, cached per character, faster).
    bool AnchoPorCaracteres = false;

    void EmpezarPagina(const QSizeF &PaginaMM);
    // Device pixels of a rectangle in millimetres.
    QRect RectanguloPixeles(const QRectF &MM) const;
    void PintarTexto(QPainter &Pintor, double XMM, double YMM, const QString &Texto, double AnchoMM, double Extra);
    void PintarRectangulo(QPainter &Pintor, const QRectF &MM, const TLapizImpreso &Lapiz, const TBrochaImpreso &Brocha,
                          const QSizeF &Esquinas);
    void PintarLinea(QPainter &Pintor, const QPointF &DesdeMM, const QPointF &HastaMM, const TLapizImpreso &Lapiz);
    void PintarImagen(QPainter &Pintor, const QRectF &MM, const QImage &Imagen);

private:
    int FResolucion;
    int FPaginas = 0;
    QSizeF FPaginaMM;
    TFuenteImpreso FFuente;
    QImage FMedidor; // a 1×1 device at the resolution, for font metrics only
    struct TMedidas
    {
        QFontMetricsF Metricas;
        QHash<char16_t, qreal> Avances;
    };
    // The metrics of the current font, kept per font for the whole run.
    const TMedidas &Medidas() const;
    mutable std::map<QString, TMedidas> FMedidas;
    mutable TMedidas *FMedidasActuales = nullptr;
};

// The preview's pages: one bitmap per page at the resolution.
class TLienzoBitmap : public TLienzoImpreso
{
public:
    explicit TLienzoBitmap(int Resolucion);
    ~TLienzoBitmap() override;
    void NuevaPagina(const QSizeF &PaginaMM) override;
    void Texto(double XMM, double YMM, const QString &Texto, double AnchoMM, double Extra) override;
    void Rectangulo(const QRectF &MM, const TLapizImpreso &Lapiz, const TBrochaImpreso &Brocha,
                    const QSizeF &Esquinas) override;
    void Linea(const QPointF &DesdeMM, const QPointF &HastaMM, const TLapizImpreso &Lapiz) override;
    void Imagen(const QRectF &MM, const QImage &Imagen) override;
    // Ends drawing on the last page; the pages stay.
    void Terminar();
    const std::vector<QImage> &Bitmaps() const { return FBitmaps; }
    std::vector<QImage> TomarBitmaps();

private:
    QPainter &Pintor();
    std::vector<QImage> FBitmaps;
    std::unique_ptr<QPainter> FPintor;
};

// A printer page job, begun at the first page (when the paper is known) by
// the factory; raw bytes gather for one raw job at the end.
class TLienzoImpresora : public TLienzoImpreso
{
public:
    using TFabrica = std::function<std::unique_ptr<TPrinterDocument>()>;
    explicit TLienzoImpresora(TFabrica Fabrica);
    ~TLienzoImpresora() override;
    void NuevaPagina(const QSizeF &PaginaMM) override;
    void Texto(double XMM, double YMM, const QString &Texto, double AnchoMM, double Extra) override;
    void Rectangulo(const QRectF &MM, const TLapizImpreso &Lapiz, const TBrochaImpreso &Brocha,
                    const QSizeF &Esquinas) override;
    void Linea(const QPointF &DesdeMM, const QPointF &HastaMM, const TLapizImpreso &Lapiz) override;
    void Imagen(const QRectF &MM, const QImage &Imagen) override;
    void Crudo(const QByteArray &Bytes) override;
    const QByteArray &BytesCrudos() const { return FCrudo; }
    // The job once begun; null before the first page or when it could not begin.
    TPrinterDocument *Documento() const { return FDocumento.get(); }
    QString Error() const { return FError; }

private:
    QPainter *Pintor();
    TFabrica FFabrica;
    std::unique_ptr<TPrinterDocument> FDocumento;
    QString FError;
    QByteArray FCrudo;
};

// The PDF writer, in millimetres; text measured at the writer's DPI.
class TLienzoPdf : public TLienzoImpreso
{
public:
    TLienzoPdf(TPdfVectorialWriter &Escritor, int DPI);
    void NuevaPagina(const QSizeF &PaginaMM) override;
    void SetFuente(const TFuenteImpreso &Fuente) override;
    void Texto(double XMM, double YMM, const QString &Texto, double AnchoMM, double Extra) override;
    void Rectangulo(const QRectF &MM, const TLapizImpreso &Lapiz, const TBrochaImpreso &Brocha,
                    const QSizeF &Esquinas) override;
    void Linea(const QPointF &DesdeMM, const QPointF &HastaMM, const TLapizImpreso &Lapiz) override;
    void Imagen(const QRectF &MM, const QImage &Imagen) override;

private:
    TPdfVectorialWriter &FEscritor;
};

// Lists every call, one line each, with positions in device pixels of its
// resolution (as a page bitmap would get them) and the font in force:
//   "Pagina 210x297", "Texto 10,20 [Arial 10 #000000 N] «Total»",
//   "Rect 10,10-200,50 lapiz 2 #ff0000 puntos relleno #ffff00",
//   "Linea 10,60-200,60 lapiz 1 #000000", "Imagen 10,10-40,40 33x33",
//   "Crudo 27,64".
class TLienzoGrabacion : public TLienzoImpreso
{
public:
    // A printer records raw bytes; any other surface drops them.
    explicit TLienzoGrabacion(int Resolucion = 150, bool EsImpresora = false);
    void NuevaPagina(const QSizeF &PaginaMM) override;
    void Texto(double XMM, double YMM, const QString &Texto, double AnchoMM, double Extra) override;
    void Rectangulo(const QRectF &MM, const TLapizImpreso &Lapiz, const TBrochaImpreso &Brocha,
                    const QSizeF &Esquinas) override;
    void Linea(const QPointF &DesdeMM, const QPointF &HastaMM, const TLapizImpreso &Lapiz) override;
    void Imagen(const QRectF &MM, const QImage &Imagen) override;
    void Crudo(const QByteArray &Bytes) override;

    QStringList Llamadas;
    // Every raw byte recorded, in order.
    QByteArray BytesCrudos;
    // The calls of one kind ("Texto", "Rect" ...), in order.
    QStringList Filtrar(const QString &Tipo) const;
    // The texts drawn, in order, without position or font.
    QStringList Textos() const;

private:
    QString DescribirFuente() const;
    bool FEsImpresora;
};

} // namespace qvn
