/*
 * Draws texts, rectangles, lines and images, placed in millimetres, on page bitmaps, a printer
 * document, a PDF writer or a list of text lines. The base class keeps the current font and page,
 * measures text and converts millimetres to pixels. The bitmap and printer canvases share its
 * QPainter routines, the PDF canvas hands the millimetres to its writer, and the recorder
 * describes each call with the same pixel rounding. A caller starts a page with NuevaPagina and
 * sets a font, which then applies to the texts that follow.
 */
#include <genew/printing/LienzoImpreso.h>

#include <platform/report/PrintSystem.h>

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qvn {

QFont FuenteQt(const TFuenteImpreso &Fuente)
{
    QFont F(FamiliaInstalada(Fuente.Nombre));
    // Qt needs a positive point size, so zero or less becomes 10, and huge sizes are capped at
    // 1000.
    F.setPointSizeF(Fuente.Tamano > 0 ? std::min(Fuente.Tamano, 1000.0) : 10);
    F.setBold(Fuente.Estilo & fsBold);
    F.setItalic(Fuente.Estilo & fsItalic);
    F.setUnderline(Fuente.Estilo & fsUnderline);
    F.setStrikeOut(Fuente.Estilo & fsStrikeOut);
    // Widths must not depend on the screen's hinting.
    F.setHintingPreference(QFont::PreferNoHinting);
    return F;
}

namespace {
// Converting a double outside the range of int is undefined in C++. NaN becomes 0 and the rest is
// held within ±1e9, which fits in 32 bits.
double Acotado(double Valor)
{
    return std::isnan(Valor) ? 0 : std::clamp(Valor, -1e9, 1e9);
}
} // namespace

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RedondeoBancario(double Valor)
{
    // The default rounding mode is to nearest, halves to even.
    return int(std::nearbyint(Acotado(Valor)));
}
// Cuts towards zero, so -2.7 gives -2.
int ParteEntera(double Valor)
{
    return int(std::trunc(Acotado(Valor)));
}

namespace {

// Qt derives the pixel size of a point-sized font from the image's dots per metre, so these must
// match the canvas resolution: 150 dpi gives 5906. The pixels are left unset for the caller to
// fill.
QImage Dispositivo(int Ancho, int Alto, int Resolucion, QImage::Format Formato)
{
    QImage Imagen(Ancho, Alto, Formato);
    const int PuntosPorMetro = qRound(Resolucion / 0.0254);
    Imagen.setDotsPerMeterX(PuntosPorMetro);
    Imagen.setDotsPerMeterY(PuntosPorMetro);
    return Imagen;
}

} // namespace

// FMedidor is a single-pixel image that only lends its resolution to the font metrics. It is built
// from FResolucion, which therefore has to be declared before it in the class.
TLienzoImpreso::TLienzoImpreso(int Resolucion)
    : FResolucion(Resolucion > 0 ? Resolucion : 150), FMedidor(Dispositivo(1, 1, FResolucion, QImage::Format_Mono))
{}

TLienzoImpreso::~TLienzoImpreso() = default;

int TLienzoImpreso::PixelesX(double MM) const
{
    // At 150 dpi, 10 mm is 59.06 and gives 59 pixels.
    return RedondeoBancario(MM * FResolucion / 25.4);
}

int TLienzoImpreso::PixelesY(double MM) const
{
    return RedondeoBancario(MM * FResolucion / 25.4);
}

// Only the pointer to the current measurements is dropped, and only on a real change; the next
// measurement looks the font up again. The comparison has to come before the assignment.
void TLienzoImpreso::SetFuente(const TFuenteImpreso &Fuente)
{
    // The colour does not change what a text measures.
    if (Fuente.Nombre != FFuente.Nombre || Fuente.Tamano != FFuente.Tamano || Fuente.Estilo != FFuente.Estilo)
        FMedidasActuales = nullptr;
    FFuente = Fuente;
}

// Finds the measurements of the current font on first use and keeps them until SetFuente changes
// the font.
const TLienzoImpreso::TMedidas &TLienzoImpreso::Medidas() const
{
    if (!FMedidasActuales) {
        const QFont Fuente = FuenteQt(FFuente);
        // Clearing here leaves no dangling pointer, since FMedidasActuales is null inside this
        // block.
        if (FMedidas.size() > 64) // a format names a few fonts; a mistyped one may name many
            FMedidas.clear();
        // A font used before gets its old entry back, with the character widths already collected.
        // The pointer refers to the entry inside the map.
        FMedidasActuales =
            &FMedidas.try_emplace(Fuente.key(), TMedidas{QFontMetricsF(Fuente, &FMedidor), {}}).first->second;
    }
    return *FMedidasActuales;
}

// Returns pixels at the canvas resolution. By default the string is measured as a whole, kerning
// included; with AnchoPorCaracteres the widths of its single characters are added up.
double TLienzoImpreso::AnchoTexto(const QString &Texto) const
{
    const TMedidas &M = Medidas();
    if (!AnchoPorCaracteres)
        return M.Metricas.horizontalAdvance(Texto);
    double Ancho = 0;
    for (const QChar C : Texto) {
        // Medidas() has already set FMedidasActuales, and the width cache is filled through that
        // pointer because M is const. Each character is measured once per font.
        auto Avance = FMedidasActuales->Avances.constFind(C.unicode());
        if (Avance == FMedidasActuales->Avances.constEnd())
            Avance = FMedidasActuales->Avances.insert(C.unicode(), M.Metricas.horizontalAdvance(C));
        Ancho += *Avance;
    }
    return Ancho;
}

// The height is that of a line in the current font, whatever the text, even an empty one.
double TLienzoImpreso::AltoTexto(const QString &) const
{
    return Medidas().Metricas.height();
}

// Raw bytes mean nothing to a canvas in general, so the base ignores them; the printer and the
// recorder override this.
void TLienzoImpreso::Crudo(const QByteArray &)
{}

// Each canvas calls this from its NuevaPagina, which keeps the page size and the page count right
// for all of them.
void TLienzoImpreso::EmpezarPagina(const QSizeF &PaginaMM)
{
    FPaginaMM = PaginaMM;
    ++FPaginas;
}

QRect TLienzoImpreso::RectanguloPixeles(const QRectF &MM) const
{
    // Each edge is rounded by itself, so rectangles that share an edge in millimetres share it in
    // pixels too. QRect includes its last point: edges at 0 and 59 make a width of 60.
    return QRect(QPoint(PixelesX(MM.left()), PixelesY(MM.top())), QPoint(PixelesX(MM.right()), PixelesY(MM.bottom())));
}

// YMM is the top of the line, while QPainter draws from the baseline, hence the added ascent.
// Extra is in pixels and is spread over the blanks: 12 pixels over 4 blanks widen each by 3.
void TLienzoImpreso::PintarTexto(QPainter &Pintor, double XMM, double YMM, const QString &Texto, double AnchoMM,
                                 double Extra)
{
    QFont F = FuenteQt(FFuente);
    const int Blancos = Texto.count(QLatin1Char(' '));
    // A text without blanks has nowhere to put the extra width, and the test also avoids dividing
    // by zero.
    if (Extra != 0 && Blancos > 0)
        F.setWordSpacing(Extra / Blancos);
    Pintor.setFont(F);
    Pintor.setPen(FFuente.Color);
    const QPointF Origen(PixelesX(XMM), PixelesY(YMM));
    // The metrics come from the painter's own device, so the ascent fits its resolution.
    const QFontMetricsF Metricas(F, Pintor.device());
    if (AnchoMM != 0) {
        // A non-zero width clips the text to that width and one line height. Save and restore keep
        // the clip from cutting what is drawn next.
        Pintor.save();
        Pintor.setClipRect(QRectF(Origen, QPointF(PixelesX(XMM + AnchoMM), Origen.y() + Metricas.height())));
        Pintor.drawText(Origen + QPointF(0, Metricas.ascent()), Texto);
        Pintor.restore();
    } else {
        Pintor.drawText(Origen + QPointF(0, Metricas.ascent()), Texto);
    }
}

void TLienzoImpreso::PintarRectangulo(QPainter &Pintor, const QRectF &MM, const TLapizImpreso &Lapiz,
                                      const TBrochaImpreso &Brocha, const QSizeF &Esquinas)
{
    // The pen width is passed on unconverted, unlike the millimetre coordinates.
    Pintor.setPen(Lapiz.Estilo == Qt::NoPen ? QPen(Qt::NoPen) : QPen(Lapiz.Color, Lapiz.Ancho, Lapiz.Estilo));
    Pintor.setBrush(QBrush(Brocha.Color, Brocha.Estilo));
    const QRect R = RectanguloPixeles(MM);
    // Corners are rounded only when both sizes are positive. They are full diameters and Qt wants
    // radii, so 4 mm at 150 dpi is 24 pixels and a radius of 12.
    if (Esquinas.isEmpty())
        Pintor.drawRect(R);
    else
        Pintor.drawRoundedRect(R, PixelesX(Esquinas.width()) / 2.0, PixelesY(Esquinas.height()) / 2.0);
}

void TLienzoImpreso::PintarLinea(QPainter &Pintor, const QPointF &DesdeMM, const QPointF &HastaMM,
                                 const TLapizImpreso &Lapiz)
{
    if (Lapiz.Estilo == Qt::NoPen)
        return;
    Pintor.setPen(QPen(Lapiz.Color, Lapiz.Ancho, Lapiz.Estilo));
    Pintor.drawLine(QPoint(PixelesX(DesdeMM.x()), PixelesY(DesdeMM.y())),
                    QPoint(PixelesX(HastaMM.x()), PixelesY(HastaMM.y())));
}

void TLienzoImpreso::PintarImagen(QPainter &Pintor, const QRectF &MM, const QImage &Imagen)
{
    if (Imagen.isNull())
        return;
    // An empty rectangle gives just the position and the image keeps its own size; otherwise it is
    // stretched to fill the rectangle.
    if (MM.size().isEmpty())
        Pintor.drawImage(QPoint(PixelesX(MM.left()), PixelesY(MM.top())), Imagen);
    else
        Pintor.drawImage(RectanguloPixeles(MM), Imagen);
}

// Page bitmaps ---------------------------------------------------------------

TLienzoBitmap::TLienzoBitmap(int Resolucion) : TLienzoImpreso(Resolucion)
{}

// The painter has to end before the image it draws on is destroyed.
TLienzoBitmap::~TLienzoBitmap()
{
    Terminar();
}

void TLienzoBitmap::NuevaPagina(const QSizeF &PaginaMM)
{
    // The open painter works on the last image in FBitmaps, and adding a page may move the images,
    // so it must end first.
    Terminar();
    EmpezarPagina(PaginaMM);
    // EmpezarPagina comes before this because the bitmap is sized from the page it stores.
    QImage Pagina = Dispositivo(AnchoPagina(), AltoPagina(), Resolucion(), QImage::Format_RGB32);
    Pagina.fill(Qt::white);
    FBitmaps.push_back(std::move(Pagina));
    // The painter is opened on the stored image, not on the local one, which has been moved from.
    FPintor = std::make_unique<QPainter>(&FBitmaps.back());
}

QPainter &TLienzoBitmap::Pintor()
{
    // Drawing before the first NuevaPagina opens an upright A4 page.
    if (!FPintor)
        NuevaPagina(QSizeF(210, 297));
    return *FPintor;
}

// May be called repeatedly; without a painter it does nothing.
void TLienzoBitmap::Terminar()
{
    if (FPintor)
        FPintor->end();
    FPintor.reset();
}

// Hands the finished pages to the caller and leaves the list empty. Drawing again after this opens
// a new page.
std::vector<QImage> TLienzoBitmap::TomarBitmaps()
{
    Terminar();
    return std::exchange(FBitmaps, {});
}

void TLienzoBitmap::Texto(double XMM, double YMM, const QString &Texto, double AnchoMM, double Extra)
{
    PintarTexto(Pintor(), XMM, YMM, Texto, AnchoMM, Extra);
}

void TLienzoBitmap::Rectangulo(const QRectF &MM, const TLapizImpreso &Lapiz, const TBrochaImpreso &Brocha,
                               const QSizeF &Esquinas)
{
    PintarRectangulo(Pintor(), MM, Lapiz, Brocha, Esquinas);
}

void TLienzoBitmap::Linea(const QPointF &DesdeMM, const QPointF &HastaMM, const TLapizImpreso &Lapiz)
{
    PintarLinea(Pintor(), DesdeMM, HastaMM, Lapiz);
}

void TLienzoBitmap::Imagen(const QRectF &MM, const QImage &Imagen)
{
    PintarImagen(Pintor(), MM, Imagen);
}

// Printer --------------------------------------------------------------------

TLienzoImpresora::TLienzoImpresora(TFabrica Fabrica)
    : TLienzoImpreso(TPrinterDocument::Resolution), FFabrica(std::move(Fabrica))
{}

TLienzoImpresora::~TLienzoImpresora() = default;

// The document is created with the first page, which BeginDoc already provides, so NewPage is
// called only from the second page on.
void TLienzoImpresora::NuevaPagina(const QSizeF &PaginaMM)
{
    EmpezarPagina(PaginaMM);
    if (FDocumento) {
        FDocumento->NewPage();
        return;
    }
    // After a start that left an error message, later pages do not try again.
    if (!FError.isEmpty())
        return;
    FDocumento = FFabrica();
    if (!FDocumento->BeginDoc()) {
        // The message is copied before the document that holds it is released.
        FError = FDocumento->ErrorText();
        FDocumento.reset();
    }
}

// Null while no document is printing. The drawing methods then do nothing, so the caller can go on
// composing after a failed start.
QPainter *TLienzoImpresora::Pintor()
{
    return FDocumento && FDocumento->Printing() ? &FDocumento->Canvas() : nullptr;
}

void TLienzoImpresora::Texto(double XMM, double YMM, const QString &Texto, double AnchoMM, double Extra)
{
    if (QPainter *P = Pintor())
        PintarTexto(*P, XMM, YMM, Texto, AnchoMM, Extra);
}

void TLienzoImpresora::Rectangulo(const QRectF &MM, const TLapizImpreso &Lapiz, const TBrochaImpreso &Brocha,
                                  const QSizeF &Esquinas)
{
    if (QPainter *P = Pintor())
        PintarRectangulo(*P, MM, Lapiz, Brocha, Esquinas);
}

void TLienzoImpresora::Linea(const QPointF &DesdeMM, const QPointF &HastaMM, const TLapizImpreso &Lapiz)
{
    if (QPainter *P = Pintor())
        PintarLinea(*P, DesdeMM, HastaMM, Lapiz);
}

void TLienzoImpresora::Imagen(const QRectF &MM, const QImage &Imagen)
{
    if (QPainter *P = Pintor())
        PintarImagen(*P, MM, Imagen);
}

void TLienzoImpresora::Crudo(const QByteArray &Bytes)
{
    // The bytes are collected in call order and not drawn on the page.
    FCrudo += Bytes;
}

// PDF writer -------------------------------------------------------------------

TLienzoPdf::TLienzoPdf(TPdfVectorialWriter &Escritor, int DPI) : TLienzoImpreso(DPI), FEscritor(Escritor)
{
    // Makes AnchoTexto add up single character widths. The writer is held by reference and must
    // outlive this canvas.
    AnchoPorCaracteres = true;
}

void TLienzoPdf::NuevaPagina(const QSizeF &PaginaMM)
{
    EmpezarPagina(PaginaMM);
    FEscritor.BeginPage(PaginaMM.width(), PaginaMM.height());
    // The font is sent again after BeginPage, so it also applies on the new page without a call
    // from the caller.
    SetFuente(Fuente());
}

void TLienzoPdf::SetFuente(const TFuenteImpreso &Fuente)
{
    // The base copy is used for measuring and the writer's for drawing, so both are set together.
    TLienzoImpreso::SetFuente(Fuente);
    // The writer picks its standard font by the format's own name ("Courier New" → Courier).
    FEscritor.SetFont(Fuente.Nombre, int(Fuente.Tamano), Fuente.Color, Fuente.Estilo);
}

// The width and the extra spacing are ignored: text in the PDF is neither clipped nor stretched
// here.
void TLienzoPdf::Texto(double XMM, double YMM, const QString &Texto, double, double)
{
    FEscritor.DrawText(XMM, YMM, Texto);
}

void TLienzoPdf::Rectangulo(const QRectF &MM, const TLapizImpreso &Lapiz, const TBrochaImpreso &Brocha,
                            const QSizeF &Esquinas)
{
    // Coordinates stay in millimetres, while the pen width goes with the canvas resolution.
    FEscritor.DrawRect(MM.left(), MM.top(), MM.right(), MM.bottom(), Esquinas.width(), Esquinas.height(), Lapiz.Ancho,
                       Resolucion(), Lapiz.Color, Lapiz.Estilo, Brocha.Color, Brocha.Estilo);
}

void TLienzoPdf::Linea(const QPointF &DesdeMM, const QPointF &HastaMM, const TLapizImpreso &Lapiz)
{
    FEscritor.DrawLine(DesdeMM.x(), DesdeMM.y(), HastaMM.x(), HastaMM.y(), Lapiz.Ancho, Resolucion(), Lapiz.Color,
                       Lapiz.Estilo);
}

void TLienzoPdf::Imagen(const QRectF &MM, const QImage &Imagen)
{
    if (Imagen.isNull())
        return;
    QRectF Destino = MM;
    // An image 300 pixels wide at 150 dpi becomes 50.8 mm wide; the top left corner stays in
    // place.
    if (Destino.size().isEmpty()) // its own size at the writer's resolution
        Destino.setSize(QSizeF(Imagen.width() * 25.4 / Resolucion(), Imagen.height() * 25.4 / Resolucion()));
    FEscritor.DrawGraphic(Destino.left(), Destino.top(), Destino.right(), Destino.bottom(), Imagen);
}

// Recording ----------------------------------------------------------------------

TLienzoGrabacion::TLienzoGrabacion(int Resolucion, bool EsImpresora)
    : TLienzoImpreso(Resolucion), FEsImpresora(EsImpresora)
{}

namespace {

// The letters come in a fixed order, so equal styles give equal text: bold and underline give
// "NS", a plain font gives nothing.
QString Estilos(TFontStyles Estilo)
{
    QString Texto;
    if (Estilo & fsBold)
        Texto += QLatin1Char('N');
    if (Estilo & fsItalic)
        Texto += QLatin1Char('C');
    if (Estilo & fsUnderline)
        Texto += QLatin1Char('S');
    if (Estilo & fsStrikeOut)
        Texto += QLatin1Char('T');
    return Texto;
}

QString Punto(int X, int Y)
{
    return QStringLiteral("%1,%2").arg(X).arg(Y);
}

// Only dotted and absent pens are marked; other styles read like a solid one, as in "lapiz 1
// #000000".
QString Lapiz(const TLapizImpreso &L)
{
    QString Texto = QStringLiteral("lapiz %1 %2").arg(L.Ancho).arg(L.Color.name());
    if (L.Estilo == Qt::DotLine)
        Texto += QStringLiteral(" puntos");
    else if (L.Estilo == Qt::NoPen)
        Texto += QStringLiteral(" ninguno");
    return Texto;
}

} // namespace

// Gives, for example, "[Arial 10 #000000 N]" for bold black Arial.
QString TLienzoGrabacion::DescribirFuente() const
{
    QString Texto = QStringLiteral("[%1 %2 %3").arg(Fuente().Nombre).arg(Fuente().Tamano).arg(Fuente().Color.name());
    const QString E = Estilos(Fuente().Estilo);
    if (!E.isEmpty())
        Texto += QLatin1Char(' ') + E;
    return Texto + QLatin1Char(']');
}

void TLienzoGrabacion::NuevaPagina(const QSizeF &PaginaMM)
{
    EmpezarPagina(PaginaMM);
    Llamadas << QStringLiteral("Pagina %1x%2").arg(PaginaMM.width()).arg(PaginaMM.height());
}

// At 150 dpi a text at 10 and 20 mm starts "Texto 59,118". The text itself comes last, between «
// and », and Textos relies on that layout.
void TLienzoGrabacion::Texto(double XMM, double YMM, const QString &Texto, double AnchoMM, double Extra)
{
    QString Linea = QStringLiteral("Texto %1 %2").arg(Punto(PixelesX(XMM), PixelesY(YMM)), DescribirFuente());
    // The width is the difference of two rounded edges, the same one PintarTexto clips to.
    if (AnchoMM != 0)
        Linea += QStringLiteral(" ancho %1").arg(PixelesX(XMM + AnchoMM) - PixelesX(XMM));
    if (Extra != 0)
        Linea += QStringLiteral(" justificado");
    Llamadas << Linea + QStringLiteral(" «%1»").arg(Texto);
}

void TLienzoGrabacion::Rectangulo(const QRectF &MM, const TLapizImpreso &L, const TBrochaImpreso &Brocha,
                                  const QSizeF &Esquinas)
{
    QString Linea = QStringLiteral("Rect %1-%2 %3")
                        .arg(Punto(PixelesX(MM.left()), PixelesY(MM.top())),
                             Punto(PixelesX(MM.right()), PixelesY(MM.bottom())), Lapiz(L));
    // The fill is noted only when the brush paints, and the corners only when both sizes are
    // positive, as in PintarRectangulo.
    if (Brocha.Estilo != Qt::NoBrush)
        Linea += QStringLiteral(" relleno %1").arg(Brocha.Color.name());
    if (!Esquinas.isEmpty())
        Linea += QStringLiteral(" esquinas %1x%2").arg(PixelesX(Esquinas.width())).arg(PixelesY(Esquinas.height()));
    Llamadas << Linea;
}

void TLienzoGrabacion::Linea(const QPointF &DesdeMM, const QPointF &HastaMM, const TLapizImpreso &L)
{
    Llamadas << QStringLiteral("Linea %1-%2 %3")
                    .arg(Punto(PixelesX(DesdeMM.x()), PixelesY(DesdeMM.y())),
                         Punto(PixelesX(HastaMM.x()), PixelesY(HastaMM.y())), Lapiz(L));
}

void TLienzoGrabacion::Imagen(const QRectF &MM, const QImage &Imagen)
{
    const QPoint Origen(PixelesX(MM.left()), PixelesY(MM.top()));
    // Follows PintarImagen: with an empty rectangle the image ends at its own size in pixels from
    // the origin.
    const QPoint Fin = MM.size().isEmpty() ? Origen + QPoint(Imagen.width(), Imagen.height())
                                           : QPoint(PixelesX(MM.right()), PixelesY(MM.bottom()));
    Llamadas << QStringLiteral("Imagen %1-%2 %3x%4")
                    .arg(Punto(Origen.x(), Origen.y()), Punto(Fin.x(), Fin.y()))
                    .arg(Imagen.width())
                    .arg(Imagen.height());
}

void TLienzoGrabacion::Crudo(const QByteArray &Bytes)
{
    // A recorder that does not stand for a printer drops raw bytes, like the base class.
    if (!FEsImpresora)
        return;
    BytesCrudos += Bytes;
    QStringList Codigos;
    // Through uchar, byte 0xE9 is written as 233 and not as a negative number.
    for (const char C : Bytes)
        Codigos << QString::number(uchar(C));
    Llamadas << QStringLiteral("Crudo ") + Codigos.join(QLatin1Char(','));
}

// The space after the type makes the whole first word match. The lines keep the order of the
// calls.
QStringList TLienzoGrabacion::Filtrar(const QString &Tipo) const
{
    QStringList Lista;
    for (const QString &L : Llamadas)
        if (L.startsWith(Tipo + QLatin1Char(' ')))
            Lista << L;
    return Lista;
}

QStringList TLienzoGrabacion::Textos() const
{
    QStringList Lista;
    for (const QString &L : Filtrar(QStringLiteral("Texto"))) {
        const qsizetype Inicio = L.indexOf(QStringLiteral(" «"));
        // Skips the blank and the opening « and leaves out the closing »: for " «Total»" the
        // length works out as 8 - 3 = 5.
        Lista << L.mid(Inicio + 2, L.size() - Inicio - 3);
    }
    return Lista;
}

} // namespace qvn
