/*
 * Turns drawing calls into PDF page content and assembles the finished document in one pass.
 * BeginPage opens a page, the Draw methods append PDF operators to it as text lines, and
 * SaveToFile numbers the objects, writes them and closes with the table of their offsets. When the
 * next page begins, the text of the previous one moves to a temporary file, while its images stay
 * in memory. Font, size, colour and style are shared state that lasts from one page to the next.
 * Nothing is drawn until BeginPage has been called.
 */
#include "PdfVectorialWriter.h"

#include <platform/os/TempFolders.h>
#include <platform/os/TextEncoding.h>

#include <QPainter>
#include <QSaveFile>

#include <charconv>
#include <cmath>

namespace qvn {

namespace {

// The order is a code shared with FontResourceName: Courier adds 4, italic 2 and bold 1.
// Reordering the names would silently swap fonts.
const char *const kBaseFonts[8] = {
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",   "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
};

constexpr int kPrimerObjetoPagina = 11; // 1 catalogue, 2 page tree, 3 to 10 fonts

// Writes the file in large pieces and keeps the offset of every byte written.
class Salida
{
public:
    // The file must already be open and must outlive this object. Nothing is flushed on
    // destruction, so the owner calls Vaciar at the end.
    explicit Salida(QSaveFile &fichero) : fichero_(fichero) {}
    qint64 Posicion() const { return posicion_; }
    Salida &operator<<(const QByteArray &bytes)
    {
        // Counts bytes when they are accepted, not when they reach the disk, so Posicion is a true
        // file offset even while text is still pending.
        posicion_ += bytes.size();
        if (bytes.size() >= kTrozo) {
            // Pending bytes go first, otherwise a large image would land ahead of its own object
            // header.
            Vaciar();
            Escribir(bytes);
        } else {
            pendiente_ += bytes;
            if (pendiente_.size() >= kTrozo)
                Vaciar();
        }
        return *this;
    }
    // Stops at the first zero byte, so binary data has to go through the QByteArray overload.
    Salida &operator<<(const char *texto) { return *this << QByteArray(texto); }
    Salida &operator<<(char c) { return *this << QByteArray(1, c); }
    // A plain int would be ambiguous between this overload and the char one, hence the qint64
    // casts at the calls.
    Salida &operator<<(qint64 numero) { return *this << QByteArray::number(numero); }
    void Vaciar()
    {
        Escribir(pendiente_);
        pendiente_.resize(0); // keeps the buffer's capacity for the next piece
    }

private:
    static constexpr qsizetype kTrozo = 1 << 20;
    void Escribir(const QByteArray &bytes)
    {
        if (!bytes.isEmpty() && fichero_.write(bytes) != bytes.size())
            throw EPdfFileError(fichero_.errorString().toStdString());
    }
    QSaveFile &fichero_;
    QByteArray pendiente_;
    qint64 posicion_ = 0;
};

void AgregarNum(QByteArray &destino, double valor)
{
    // No "-0.000" for tiny negatives: they round to zero like any other.
    if (std::fabs(valor) < 0.0005)
        valor = 0;
    // Exact decimal rounding of the binary value, never the machine's locale.
    char texto[64];
    // Three decimals, so 28.34646 becomes "28.346". A number too long for the buffer reports an
    // error and takes the slower Qt conversion below.
    const auto [fin, error] = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::fixed, 3);
    if (error == std::errc())
        destino.append(texto, fin - texto);
    else
        destino.append(QByteArray::number(valor, 'f', 3));
}

// One content line, numbers written straight into it (one allocation a line).
class Linea
{
public:
    Linea() { bytes_.reserve(192); }
    Linea &operator<<(const char *texto)
    {
        bytes_.append(texto);
        return *this;
    }
    Linea &operator<<(const QByteArray &texto)
    {
        bytes_.append(texto);
        return *this;
    }
    Linea &operator<<(double numero)
    {
        AgregarNum(bytes_, numero);
        return *this;
    }
    // A colour as red, green and blue from 0 to 1.
    Linea &operator<<(const QColor &color)
    {
        const QColor rgb = color.toRgb();
        return *this << rgb.red() / 255.0 << " " << rgb.green() / 255.0 << " " << rgb.blue() / 255.0;
    }
    const QByteArray &Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

} // namespace

TPdfVectorialWriter::TPdfVectorialWriter() : FCurrentFontName(QStringLiteral("Helvetica")), FCurrentFontColor(Qt::black)
{}

// Forgets the pages and the spill file but keeps the current font. With no current page, the Draw
// methods do nothing until the next BeginPage.
void TPdfVectorialWriter::Clear()
{
    FPages.clear();
    FCurrentPage = nullptr;
    FSpill.reset();
}

// Moves the text of the current page to the temporary file to keep long documents out of memory.
// Any failure just leaves Content as it was, and SaveToFile then writes that page from memory.
void TPdfVectorialWriter::SpillCurrentPage()
{
    if (!FSpill) {
        const QString Folder = RunTempFolder();
        FSpill = Folder.isEmpty() ? std::make_unique<QTemporaryFile>()
                                  : std::make_unique<QTemporaryFile>(Folder + QStringLiteral("/paginas-XXXXXX"));
        if (!FSpill->open()) {
            FSpill.reset();
            return;
        }
    }
    QByteArray bytes;
    // Joined with the same line ending SaveToFile uses for pages in memory, so the stream is
    // identical whichever way a page was kept.
    for (const QByteArray &linea : FCurrentPage->Content)
        bytes += linea + "\r\n";
    // Always appends at the end, so the offsets noted for earlier pages stay valid.
    const qint64 offset = FSpill->size();
    if (!FSpill->seek(offset) || FSpill->write(bytes) != bytes.size())
        return;
    // Recorded only after the whole write succeeded, because an offset of zero or more is what
    // tells SaveToFile to read the page back from the spill file.
    FCurrentPage->SpillOffset = offset;
    FCurrentPage->SpillLength = bytes.size();
    FCurrentPage->Content = {};
}

void TPdfVectorialWriter::BeginPage(double PageWidthMM, double PageHeightMM)
{
    if (FCurrentPage)
        SpillCurrentPage();
    auto page = std::make_unique<TPdfVectorialPage>();
    page->WidthPt = MMToPt(PageWidthMM);
    page->HeightPt = MMToPt(PageHeightMM);
    // Taken before the move. The page lives on the heap, so the pointer stays good when FPages
    // grows.
    FCurrentPage = page.get();
    FPages.push_back(std::move(page));
}

// An empty name or a size below 1 keeps the previous value, while colour and style are replaced on
// each call.
void TPdfVectorialWriter::SetFont(const QString &Name, int Size, const QColor &Color, TFontStyles Style)
{
    if (!Name.isEmpty())
        FCurrentFontName = Name;
    if (Size > 0)
        FCurrentFontSize = Size;
    FCurrentFontColor = Color;
    FCurrentFontStyle = Style;
}

void TPdfVectorialWriter::DrawText(double XMM, double YMM, const QString &Text)
{
    if (!FCurrentPage || Text.isEmpty())
        return;
    // The caller gives the top of the text; the baseline sits 0.82 em below.
    const double y = FCurrentPage->HeightPt - MMToPt(YMM) - 0.82 * FCurrentFontSize;
    Linea linea;
    linea << "BT /" << FontResourceName() << " " << double(FCurrentFontSize) << " Tf " << FCurrentFontColor << " rg "
          << MMToPt(XMM) << " " << y << " Td " << PdfString(Text) << " Tj ET";
    AddContent(linea.Bytes());
}

void TPdfVectorialWriter::DrawLine(double X1MM, double Y1MM, double X2MM, double Y2MM, int WidthPx, int DPI,
                                   const QColor &Color, Qt::PenStyle Style)
{
    if (!FCurrentPage || Style == Qt::NoPen)
        return;
    // The dash is set outside the q/Q pair and therefore stays in force for what follows. Each
    // stroke has to set its own first, even a solid one.
    AddDash(Style);
    const double alto = FCurrentPage->HeightPt;
    Linea linea;
    linea << "q " << Color << " RG " << LineWidth(WidthPx, DPI) << " w " << MMToPt(X1MM) << " " << alto - MMToPt(Y1MM)
          << " m " << MMToPt(X2MM) << " " << alto - MMToPt(Y2MM) << " l S Q";
    AddContent(linea.Bytes());
}

void TPdfVectorialWriter::DrawRect(double X1MM, double Y1MM, double X2MM, double Y2MM, double RXMM, double RYMM,
                                   int WidthPx, int DPI, const QColor &PenColor, Qt::PenStyle PenStyle,
                                   const QColor &BrushColor, Qt::BrushStyle BrushStyle)
{
    Q_UNUSED(RXMM);
    Q_UNUSED(RYMM);
    // Only a solid brush fills; any other pattern counts as no fill, and without a pen either
    // there is nothing to draw.
    const bool relleno = BrushStyle == Qt::SolidPattern;
    if (!FCurrentPage || (PenStyle == Qt::NoPen && !relleno))
        return;
    // The PDF operators are f to fill, S to stroke and B to do both.
    const char *operador = PenStyle == Qt::NoPen ? "f" : (!relleno ? "S" : "B");
    AddDash(PenStyle);
    // The re operator wants the lower-left corner, so the height is subtracted as well. From 10 to
    // 30 mm on a 297 mm page, h is 56.693 and the corner sits at 756.850.
    const double h = MMToPt(Y2MM - Y1MM);
    Linea linea;
    linea << "q " << PenColor << " RG " << BrushColor << " rg " << LineWidth(WidthPx, DPI) << " w " << MMToPt(X1MM)
          << " " << FCurrentPage->HeightPt - MMToPt(Y1MM) - h << " " << MMToPt(X2MM - X1MM) << " " << h << " re "
          << operador << " Q";
    AddContent(linea.Bytes());
}

void TPdfVectorialWriter::DrawGraphic(double X1MM, double Y1MM, double X2MM, double Y2MM, const QImage &Graphic)
{
    if (!FCurrentPage)
        return;
    auto imagen = std::make_unique<TPdfVectorialImage>();
    // Names restart at Im1 on each page, which is enough because they are looked up in that page's
    // own resources. The image is stored only once converted, so a rejected one leaves no gap in
    // the numbering.
    imagen->Name = QStringLiteral("Im%1").arg(FCurrentPage->Images.size() + 1);
    if (!GraphicToRGB(Graphic, *imagen))
        return;
    const double h = MMToPt(Y2MM - Y1MM);
    Linea linea;
    // An image fills a square of side 1 in PDF; this matrix scales it to the rectangle and moves
    // it to the lower-left corner.
    linea << "q " << MMToPt(X2MM - X1MM) << " 0 0 " << h << " " << MMToPt(X1MM) << " "
          << FCurrentPage->HeightPt - MMToPt(Y1MM) - h << " cm /" << imagen->Name.toLatin1() << " Do Q";
    AddContent(linea.Bytes());
    FCurrentPage->Images.push_back(std::move(imagen));
}

void TPdfVectorialWriter::SaveToFile(const QString &FileName)
{
    // Numbers are handed out before writing because the page tree, object 2, names pages that come
    // later in the file. A first page with two images gets 11 and 12 for them, 13 for its content
    // and 14 for itself; the next page starts at 15.
    qint32 siguiente = kPrimerObjetoPagina;
    for (const auto &page : FPages) {
        for (const auto &imagen : page->Images)
            imagen->ObjectID = siguiente++;
        page->ContentObjectID = siguiente++;
        page->PageObjectID = siguiente++;
    }
    const qint32 N = siguiente;

    // The target file is replaced only by commit, so an exception before that leaves an existing
    // file untouched.
    QSaveFile fichero(FileName);
    if (!fichero.open(QIODevice::WriteOnly))
        throw EPdfFileError(QStringLiteral("%1: %2").arg(FileName, fichero.errorString()).toStdString());
    Salida salida(fichero);
    std::vector<qint64> posiciones(N, 0);
    // Must run right before each object is written, exactly once for every number from 1 to N - 1,
    // since the offset table is built from these positions.
    auto abrir = [&](qint32 numero) {
        posiciones[numero] = salida.Posicion();
        salida << qint64(numero) << " 0 obj\n";
    };
    const char *cerrar = "\nendobj\n";

    salida << "%PDF-1.4\n%GENELIMP vector PDF\n";
    abrir(1);
    salida << "<< /Type /Catalog /Pages 2 0 R >>" << cerrar;
    abrir(2);
    salida << "<< /Type /Pages /Kids [";
    for (const auto &page : FPages)
        salida << qint64(page->PageObjectID) << " 0 R ";
    salida << "] /Count " << qint64(FPages.size()) << " >>" << cerrar;
    for (int i = 0; i < 8; ++i) {
        abrir(3 + i);
        salida << "<< /Type /Font /Subtype /Type1 /BaseFont /" << BaseFontName(i) << " /Encoding /WinAnsiEncoding >>"
               << cerrar;
    }

    for (const auto &page : FPages) {
        for (const auto &imagen : page->Images) {
            abrir(imagen->ObjectID);
            salida << "<< /Type /XObject /Subtype /Image /Width " << qint64(imagen->Width) << " /Height "
                   << qint64(imagen->Height) << " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length "
                   << qint64(imagen->Data.size()) << " >>\nstream\n"
                   << imagen->Data << "\nendstream" << cerrar;
        }
        QByteArray guardado;
        if (page->SpillOffset >= 0) {
            FSpill->flush();
            if (!FSpill->seek(page->SpillOffset) ||
                (guardado = FSpill->read(page->SpillLength)).size() != page->SpillLength)
                throw EPdfFileError(QStringLiteral("%1: %2").arg(FileName, FSpill->errorString()).toStdString());
        }
        // Must equal the bytes written below: spilled text already includes its line endings, and
        // each line in memory adds 2 for them.
        qint64 longitud = guardado.size();
        for (const QByteArray &linea : page->Content)
            longitud += linea.size() + 2;
        abrir(page->ContentObjectID);
        salida << "<< /Length " << longitud << " >>\nstream\n" << guardado;
        for (const QByteArray &linea : page->Content)
            salida << linea << "\r\n";
        salida << "endstream" << cerrar;

        abrir(page->PageObjectID);
        // F1 to F8 map to font objects 3 to 10 in the order of kBaseFonts, and each page lists all
        // eight, used or not.
        salida << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << FormatNum(page->WidthPt) << ' '
               << FormatNum(page->HeightPt) << "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R "
               << "/F5 7 0 R /F6 8 0 R /F7 9 0 R /F8 10 0 R >>";
        if (!page->Images.empty()) {
            salida << " /XObject << ";
            for (const auto &imagen : page->Images)
                salida << '/' + imagen->Name.toLatin1() + ' ' << qint64(imagen->ObjectID) << " 0 R ";
            salida << " >>";
        }
        salida << " >> /Contents " << qint64(page->ContentObjectID) << " 0 R >>" << cerrar;
    }

    // Read before the table is written, because startxref must point at its first byte.
    const qint64 xref = salida.Posicion();
    QByteArray tabla = "xref\n0 " + QByteArray::number(N) + "\n0000000000 65535 f \n";
    // Entries must be exactly 20 bytes, as readers seek into the table by number. Offset 1234 is
    // written as 0000001234.
    for (qint32 numero = 1; numero < N; ++numero)
        tabla += QByteArray::number(posiciones[numero]).rightJustified(10, '0') + " 00000 n \n";
    salida << tabla << "trailer << /Size " << qint64(N) << " /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF";
    // The tail of the document may still be in the buffer, and commit would not include it.
    salida.Vaciar();
    if (!fichero.commit())
        throw EPdfFileError(QStringLiteral("%1: %2").arg(FileName, fichero.errorString()).toStdString());
}

QByteArray TPdfVectorialWriter::FormatNum(double Value)
{
    QByteArray texto;
    AgregarNum(texto, Value);
    return texto;
}

QByteArray TPdfVectorialWriter::PdfString(const QString &Text)
{
    QByteArray resultado = "(";
    resultado.reserve(Text.size() + 8);
    // A surrogate pair is joined into one code point so that it yields one byte, not two.
    for (qsizetype i = 0; i < Text.size(); ++i) {
        char32_t codigo = Text[i].unicode();
        if (Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
            codigo = QChar::surrogateToUcs4(Text[i], Text[i + 1]);
            ++i;
        }
        // Single bytes in this code page match the WinAnsiEncoding declared for the fonts.
        const uchar b = uchar(EncodeWindows1252(codigo));
        if (b == '(' || b == ')' || b == '\\') {
            resultado += '\\';
            resultado += char(b);
        } else if (b < 32 || b > 126) {
            // Other bytes go as three octal digits, which keeps the content plain ASCII: 233
            // becomes \351.
            resultado += '\\';
            resultado += char('0' + (b >> 6));
            resultado += char('0' + ((b >> 3) & 7));
            resultado += char('0' + (b & 7));
        } else {
            resultado += char(b);
        }
    }
    return resultado + ')';
}

double TPdfVectorialWriter::MMToPt(double MM)
{
    return MM * 72 / 25.4;
}

// Any family whose name contains Courier, in any case, uses the Courier set, and all others use
// Helvetica. Courier in bold italic gives 4 + 1 + 2 = 7, that is F8.
const char *TPdfVectorialWriter::FontResourceName() const
{
    static const char *const kRecursos[8] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"};
    int indice = FCurrentFontName.contains(QLatin1String("COURIER"), Qt::CaseInsensitive) ? 4 : 0;
    if (FCurrentFontStyle & fsBold)
        indice += 1;
    if (FCurrentFontStyle & fsItalic)
        indice += 2;
    return kRecursos[indice];
}

QByteArray TPdfVectorialWriter::BaseFontName(int Index)
{
    return kBaseFonts[Index];
}

// Callers check that there is a current page before coming here.
void TPdfVectorialWriter::AddContent(const QByteArray &Line)
{
    FCurrentPage->Content.append(Line);
}

// Converts pen pixels to points, so 2 pixels at 150 DPI give 0.96. A width below 1 counts as one
// pixel, and a DPI below 1 as 150, which also avoids dividing by zero.
double TPdfVectorialWriter::LineWidth(int WidthPx, int DPI)
{
    if (DPI < 1)
        DPI = 150;
    if (WidthPx < 1)
        WidthPx = 1;
    return WidthPx * 72.0 / DPI;
}

void TPdfVectorialWriter::AddDash(Qt::PenStyle Style)
{
    // Dashed and dash-dot pens are drawn solid.
    AddContent(Style == Qt::DotLine ? "[1 2] 0 d" : "[] 0 d");
}

// Returns false for an empty picture and leaves Image unchanged.
bool TPdfVectorialWriter::GraphicToRGB(const QImage &Graphic, TPdfVectorialImage &Image)
{
    if (Graphic.isNull() || Graphic.width() <= 0 || Graphic.height() < 1)
        return false;
    // Transparent parts stay white, as on a bitmap filled white before drawing.
    QImage lienzo(Graphic.width(), Graphic.height(), QImage::Format_RGB888);
    lienzo.fill(Qt::white);
    {
        QPainter pintor(&lienzo);
        pintor.drawImage(0, 0, Graphic);
    }
    Image.Width = lienzo.width();
    Image.Height = lienzo.height();
    // QImage pads its rows to 4 bytes but PDF expects them packed, so rows are copied one by one.
    // At 33 pixels wide, 99 bytes are taken from each row of 100.
    const qsizetype fila = qsizetype(lienzo.width()) * 3;
    Image.Data.resize(fila * lienzo.height());
    for (int y = 0; y < lienzo.height(); ++y)
        memcpy(Image.Data.data() + y * fila, lienzo.constScanLine(y), fila);
    return true;
}

} // namespace qvn
