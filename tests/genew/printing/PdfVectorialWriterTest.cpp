/*
 * Draws on the vector PDF writer and checks the result at three levels: the content lines held by
 * a page, the bytes of the saved file, and what qpdf and pdftotext make of it. Coordinates go in
 * as millimetres from the top left and come out as points from the bottom left. BeginPage must
 * come before any drawing, and a SetFont stays in force for the texts after it. SaveToFile writes
 * the pages gathered so far and leaves them in place, so it can be called again.
 */
#include <genew/printing/PdfVectorialWriter.h>
#include <support/TempFolder.h>

#include <QFile>
#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

QImage Cuadro()
{
    // Three by two, so that swapping width and height or rows and columns would change the bytes;
    // the pixel at (1, 1) is fully transparent.
    QImage imagen(3, 2, QImage::Format_ARGB32);
    imagen.setPixelColor(0, 0, QColor(255, 0, 0));
    imagen.setPixelColor(1, 0, QColor(0, 255, 0));
    imagen.setPixelColor(2, 0, QColor(0, 0, 255));
    imagen.setPixelColor(0, 1, QColor(255, 255, 255));
    imagen.setPixelColor(1, 1, QColor(0, 0, 0, 0));
    imagen.setPixelColor(2, 1, QColor(10, 20, 30));
    return imagen;
}

// The fixed pages that pdf_esperado.py describes, plus calls that must leave no trace.
void DibujarPaginasFijas(TPdfVectorialWriter &w)
{
    // These two calls come before the first BeginPage, so there is no page to receive them.
    w.DrawText(10, 10, "sin página");
    w.DrawLine(0, 0, 10, 10, 1, 150, Qt::black, Qt::SolidLine);

    w.BeginPage(210, 297);
    w.SetFont("Arial", 12, Qt::black, {});
    w.DrawText(20, 20, "Año (1) Helvética normal");
    w.SetFont("", 0, QColor(255, 0, 0), TFontStyle::fsBold);
    w.DrawText(20, 30, "Señal \\ barra");
    w.SetFont("Times New Roman", 9, QColor(0, 0, 255), TFontStyle::fsItalic);
    w.DrawText(20, 40, "Cigüeña itálica");
    w.SetFont("Arial", 14, QColor(0, 128, 0), TFontStyle::fsBold | TFontStyle::fsItalic | TFontStyle::fsUnderline);
    w.DrawText(20, 50, "Pingüino €5");
    w.DrawText(20, 55, "");
    w.SetFont("Courier New", 10, Qt::black, {});
    w.DrawText(20, 60, "Courier ÁÉÍÓÚ");
    w.SetFont("courier", 11, Qt::black, TFontStyle::fsBold);
    w.DrawText(20, 70, "Courier negrita ñÑ");
    w.SetFont("", -1, Qt::black, TFontStyle::fsItalic);
    w.DrawText(20, 80, "Courier cursiva");
    w.SetFont("", 0, Qt::black, TFontStyle::fsBold | TFontStyle::fsItalic | TFontStyle::fsStrikeOut);
    w.DrawText(20, 90, "Courier ambas");

    // The width is given in pixels of a resolution and becomes pixels * 72 / dpi points: 2 at 300
    // is 0.48, 1 at 72 is 1, and 3 at 150 is 1.44.
    w.DrawLine(20, 100, 190, 100, 2, 300, Qt::black, Qt::SolidLine);
    w.DrawLine(20, 105, 190, 105, 0, 0, QColor(255, 0, 0), Qt::DashLine);
    w.DrawLine(20, 110, 190, 110, 1, 72, Qt::black, Qt::DotLine);
    w.DrawLine(20, 115, 190, 115, 3, 150, Qt::black, Qt::DashDotLine);
    w.DrawLine(20, 120, 190.5, 125.25, 1, 96, Qt::black, Qt::DashDotDotLine);
    w.DrawLine(20, 130, 190, 130, 1, 96, Qt::black, Qt::NoPen);

    // The five rectangles combine pen and brush: both, fill alone, outline alone, then the
    // Dense4Pattern brush with a pen and without one.
    w.DrawRect(20, 150, 80, 180, 2, 2, 3, 150, Qt::black, Qt::SolidLine, QColor(255, 255, 0), Qt::SolidPattern);
    w.DrawRect(90, 150, 110, 160, 0, 0, 1, 150, Qt::black, Qt::NoPen, QColor(128, 128, 128), Qt::SolidPattern);
    w.DrawRect(20, 190, 80, 200, 0, 0, 1, 150, Qt::black, Qt::SolidLine, Qt::white, Qt::NoBrush);
    w.DrawRect(90, 190, 110, 200, 0, 0, 2, 150, QColor(0, 0, 255), Qt::DotLine, QColor(255, 0, 0), Qt::Dense4Pattern);
    w.DrawRect(120, 190, 130, 200, 0, 0, 1, 150, Qt::black, Qt::NoPen, Qt::white, Qt::Dense4Pattern);

    w.DrawGraphic(120, 150, 150, 170, QImage());
    w.DrawGraphic(120, 150, 150, 170, Cuadro());

    // 215.9 by 279.4 mm is 612 by 792 points, so the two pages differ in size and the height used
    // to turn the y axis has to be that of the current page.
    w.BeginPage(215.9, 279.4);
    w.SetFont("Helvetica", 10, Qt::black, {});
    w.DrawText(10, 10, "Segunda página");
    w.DrawGraphic(10, 20, 40, 40, Cuadro());
    QImage punto(1, 1, QImage::Format_RGB32);
    punto.fill(Qt::black);
    w.DrawGraphic(50, 20, 51, 21, punto);
}

// Waits up to 60 seconds for the program and returns its standard output; the exit code is handed
// back when the caller passes a pointer.
QByteArray Ejecutar(const QString &programa, const QStringList &argumentos, int *codigo = nullptr)
{
    QProcess proceso;
    proceso.start(programa, argumentos);
    proceso.waitForFinished(60000);
    if (codigo)
        *codigo = proceso.exitCode();
    return proceso.readAllStandardOutput();
}

} // namespace

TEST(PdfVectorialWriter, FixedPagesMatchTheHandWrittenFile)
{
    test::TempFolder carpeta;
    TPdfVectorialWriter writer;
    DibujarPaginasFijas(writer);
    const QString ruta = carpeta.File("fijo.pdf");
    writer.SaveToFile(ruta);

    QFile esperado(test::SourceDir() + "/tests/genew/printing/pagina_fija.pdf");
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    const QByteArray escrito = carpeta.Read("fijo.pdf");
    // The comparison is byte for byte, so a change in number format, object order or image
    // encoding needs a new pagina_fija.pdf, even when the pages look the same.
    EXPECT_EQ(escrito, esperado.readAll());

    // Saving the same pages again writes the same file again.
    writer.SaveToFile(carpeta.File("otra.pdf"));
    // Equal files mean that no time stamp or random identifier is written, and that saving does
    // not use up the pages.
    EXPECT_EQ(carpeta.Read("otra.pdf"), escrito);

    int codigo = -1;
    Ejecutar("/usr/bin/qpdf", {"--check", ruta}, &codigo);
    EXPECT_EQ(codigo, 0);
    // Extraction shows that the encoded bytes lead back to the right letters, accents and euro
    // sign included, which equal bytes alone would not tell.
    const QString texto = QString::fromUtf8(Ejecutar("/usr/bin/pdftotext", {"-enc", "UTF-8", ruta, "-"}));
    for (const char *linea :
         {"Año (1) Helvética normal", "Señal \\ barra", "Cigüeña itálica", "Pingüino €5", "Courier ÁÉÍÓÚ",
          "Courier negrita ñÑ", "Courier cursiva", "Courier ambas", "Segunda página"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(linea))) << linea << "\n" << texto.toStdString();
}

TEST(PdfVectorialWriter, EmptyWriterWritesTenObjects)
{
    test::TempFolder carpeta;
    TPdfVectorialWriter writer;
    writer.SaveToFile(carpeta.File("vacio.pdf"));
    const QByteArray pdf = carpeta.Read("vacio.pdf");
    EXPECT_TRUE(pdf.contains("2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"));
    // Entry 0 is the head of the free list, so ten objects make 11 entries, and the trailer's Size
    // is 11 as well.
    EXPECT_TRUE(pdf.contains("xref\n0 11\n0000000000 65535 f \n"));
    EXPECT_TRUE(pdf.contains("10 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Courier-BoldOblique"));
    EXPECT_FALSE(pdf.contains("11 0 obj"));
    // "startxref" also contains "xref", but it comes after the table, so the first match is the
    // offset of the table.
    EXPECT_TRUE(pdf.endsWith("trailer << /Size 11 /Root 1 0 R >>\nstartxref\n" +
                             QByteArray::number(pdf.indexOf("xref\n")) + "\n%%EOF"));
}

TEST(PdfVectorialWriter, ContentLinesOfTheDrawingCalls)
{
    TPdfVectorialWriter w;
    w.BeginPage(210, 297);
    EXPECT_EQ(w.Pages()[0]->WidthPt, 210 * 72 / 25.4);
    w.DrawLine(0, 0, 10, 0, 1, 150, Qt::black, Qt::DotLine);
    w.DrawLine(0, 0, 10, 0, 0, 0, Qt::black, Qt::DashLine);
    // With neither pen nor brush nothing is written, and the expected list has no entry for this
    // call.
    w.DrawRect(0, 0, 10, 10, 5, 5, 1, 150, Qt::black, Qt::NoPen, Qt::red, Qt::NoBrush);
    w.DrawRect(0, 0, 10, 10, 5, 5, 1, 150, Qt::black, Qt::NoPen, Qt::red, Qt::SolidPattern);
    // 10 mm is 28.346 points; the page is 841.890 high, so the bottom of the rectangle lies at
    // 841.890 - 28.346 = 813.543 after rounding. One pixel at 150 dpi is 0.480, and width 0 with
    // resolution 0 gives the same. The dash array stands before "q", where "Q" does not undo it,
    // so each drawing has to set its own. The corner radii of 5 leave a plain "re".
    const QList<QByteArray> esperado = {
        "[1 2] 0 d", "q 0.000 0.000 0.000 RG 0.480 w 0.000 841.890 m 28.346 841.890 l S Q",
        "[] 0 d",    "q 0.000 0.000 0.000 RG 0.480 w 0.000 841.890 m 28.346 841.890 l S Q",
        "[] 0 d",    "q 0.000 0.000 0.000 RG 1.000 0.000 0.000 rg 0.480 w 0.000 813.543 28.346 28.346 re f Q",
    };
    EXPECT_EQ(w.Pages()[0]->Content, esperado);

    w.Clear();
    EXPECT_TRUE(w.Pages().empty());
    w.DrawText(0, 0, "sin página");
    EXPECT_TRUE(w.Pages().empty());
}

TEST(PdfVectorialWriter, EarlierPagesLeaveMemoryAndAreWrittenBack)
{
    TPdfVectorialWriter w;
    for (int pagina = 1; pagina <= 3; ++pagina) {
        w.BeginPage(210, 297);
        w.DrawText(10, 10, QStringLiteral("Página %1").arg(pagina));
    }
    // Starting a page moves the finished one out of memory and keeps where it was put in
    // SpillOffset; 0 is a valid offset. SaveToFile has to fetch those lines again.
    EXPECT_TRUE(w.Pages()[0]->Content.isEmpty());
    EXPECT_GE(w.Pages()[1]->SpillOffset, 0);
    EXPECT_EQ(w.Pages()[2]->Content.size(), 1) << "the current page is still being drawn";
    qvn::test::TempFolder carpeta;
    w.SaveToFile(carpeta.File("tres.pdf"));
    QProcess texto;
    texto.start("pdftotext", {carpeta.File("tres.pdf"), "-"});
    ASSERT_TRUE(texto.waitForFinished(60000));
    // simplified() turns the line ends and form feeds between pages into single blanks, so the
    // comparison also proves the page order.
    EXPECT_EQ(QString::fromUtf8(texto.readAllStandardOutput()).simplified(), "Página 1 Página 2 Página 3");
}

TEST(PdfVectorialWriter, NumbersAndStrings)
{
    // Spanish writes a decimal comma and groups thousands with a dot. PDF accepts neither, so
    // FormatNum must not follow the default locale.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(TPdfVectorialWriter::FormatNum(595.2755905511812), "595.276");
    EXPECT_EQ(TPdfVectorialWriter::FormatNum(1234567.5), "1234567.500");
    EXPECT_EQ(TPdfVectorialWriter::FormatNum(-1.5), "-1.500");
    // This rounds to zero and must lose its sign too, giving "0.000" and not "-0.000".
    EXPECT_EQ(TPdfVectorialWriter::FormatNum(-0.0001), "0.000");
    QLocale::setDefault(QLocale::c());

    // ñ is byte 0xF1 in Windows-1252, octal 361. Parentheses and backslashes are escaped because
    // they delimit or escape text inside a PDF string.
    EXPECT_EQ(TPdfVectorialWriter::PdfString("Año (1)"), "(A\\361o \\(1\\))");
    EXPECT_EQ(TPdfVectorialWriter::PdfString("€ ‰ Ÿ"), "(\\200 \\211 \\237)");
    EXPECT_EQ(TPdfVectorialWriter::PdfString("a\\b\tc~"), "(a\\\\b\\011c~)");
    // Outside the code page: its replacement character, one per character.
    EXPECT_EQ(TPdfVectorialWriter::PdfString("Ωx😀"), "(?x?)");
}

TEST(PdfVectorialWriter, FileThatCannotBeCreatedIsReported)
{
    test::TempFolder carpeta;
    TPdfVectorialWriter writer;
    // The folders no/existe are not there and the writer does not create them, so opening the file
    // fails and must surface as an exception.
    EXPECT_THROW(writer.SaveToFile(carpeta.File("no/existe/x.pdf")), EPdfFileError);
}
