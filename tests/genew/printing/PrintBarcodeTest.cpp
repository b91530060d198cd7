/*
 * Renders barcodes into images and checks them in two ways: a scanner program reads them back, or
 * single pixels and run widths are compared with figures worked out by hand. DibujarEnPagina draws
 * as on a printed page at a chosen resolution, while PintarControl paints the control itself,
 * which may change its size in doing so. Tramos reduces a row of pixels to widths, and Leer sends
 * a whole image through zbarimg. The order of setters counts, as the limits of the magnification
 * depend on the type in force. Code 128 is also checked as bare symbol values, before drawing.
 */
#include <genew/printing/PrintBarcode.h>
#include <support/Programas.h>
#include <support/TempFolder.h>
#include <support/ImprimirQString.h>

#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// A white page with the barcode drawn on it at the given resolution.
QImage DibujarEnPagina(TPrintBarcode &codigo, int ppi, QSize pagina = QSize(3000, 400))
{
    QImage imagen(pagina, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    QPainter pintor(&imagen);
    codigo.DrawBarCode(pintor, ppi);
    return imagen;
}

// The control painting itself on an image of its own size.
QImage PintarControl(TPrintBarcode &codigo)
{
    // First pass lets self-sizing types take their size.
    QImage medida(1, 1, QImage::Format_RGB32);
    {
        QPainter pintor(&medida);
        codigo.Paint(pintor);
    }
    QImage imagen(codigo.Width(), codigo.Height(), QImage::Format_RGB32);
    // Grey counts as light for Oscuro but differs from white, so a test can tell whether the
    // control painted its own background.
    imagen.fill(Qt::gray);
    QPainter pintor(&imagen);
    codigo.Paint(pintor);
    return imagen;
}

bool Oscuro(const QImage &imagen, int x, int y)
{
    return qGray(imagen.pixel(x, y)) < 128;
}

// Widths of the alternating dark and light runs of one row, from the first dark pixel.
QList<int> Tramos(const QImage &imagen, int y)
{
    // Even positions are dark and odd ones light. The trailing light run is cut off, and a row
    // without dark pixels gives an empty list, which the tests use to prove that nothing was
    // drawn.
    QList<int> tramos;
    int x = 0;
    while (x < imagen.width() && !Oscuro(imagen, x, y))
        ++x;
    // The last dark pixel is found first; otherwise the white margin on the right would count as
    // one more run.
    int ultimoOscuro = imagen.width() - 1;
    while (ultimoOscuro > x && !Oscuro(imagen, ultimoOscuro, y))
        --ultimoOscuro;
    while (x <= ultimoOscuro) {
        const bool oscuro = Oscuro(imagen, x, y);
        int inicio = x;
        while (x <= ultimoOscuro && Oscuro(imagen, x, y) == oscuro)
            ++x;
        tramos << x - inicio;
    }
    return tramos;
}

QString Leer(const QImage &imagen)
{
    test::TempFolder carpeta;
    const QString ruta = carpeta.File("codigo.png");
    imagen.save(ruta);
    QProcess zbar;
    // The minimum length for Interleaved 2 of 5 is lowered to 2, because the scanner would by
    // default pass over a code as short as "0123".
    zbar.start("/usr/bin/zbarimg", {"--raw", "-q", "-Si25.min-length=2", ruta});
    zbar.waitForFinished(30000);
    QString leido = QString::fromLatin1(zbar.readAllStandardOutput());
    // zbarimg ends a result with a line feed of its own. Just one is removed, so a second symbol
    // found in the image would still make the comparison fail.
    if (leido.endsWith(u'\n'))
        leido.chop(1);
    return leido;
}

TPrintBarcode Codigo(TBarCodeType tipo, const QString &texto)
{
    TPrintBarcode codigo;
    codigo.SetBarCodeType(tipo);
    codigo.SetText(texto);
    // The offset leaves white paper before the first bar, which a scanner needs to find the start.
    codigo.SetLeft(40);
    codigo.SetTop(40);
    // Code 39 and Interleaved 2 of 5 scale this from the screen's resolution.
    codigo.SetWidth(600);
    codigo.SetHeight(100);
    return codigo;
}

// Text and reading are kept apart because the drawing may add digits, such as a leading zero or a
// check digit.
struct Lectura
{
    TBarCodeType tipo;
    const char *texto;
    const char *leido;
};

} // namespace

TEST(PrintBarcode, ScannerReadsBackWhatWasDrawn)
{
    ASSERT_TRUE(test::ProgramaInstalado(QStringLiteral("/usr/bin/zbarimg")));
    // Interleaved 2 of 5 encodes digits in pairs, so "123" gains a zero. For ITF14, twelve digits
    // get a leading zero and the check digit 8, while thirteen get the zero alone. EAN texts one
    // digit short are completed: 400638133393 sums to 89 with weights 1 and 3, so the check digit
    // is 1. Full-length ones stay as they are.
    const Lectura casos[] = {
        {TBarCodeType::Code39, "CODE39", "CODE39"},
        {TBarCodeType::Code39, "AZ-09 $/+%.", "AZ-09 $/+%."},
        {TBarCodeType::Code39, "BCDEFGHIJKLMNOPQ", "BCDEFGHIJKLMNOPQ"},
        {TBarCodeType::Code39, "RSTUVWXY12345678", "RSTUVWXY12345678"},
        {TBarCodeType::Interleaved2Of5, "123", "0123"},
        {TBarCodeType::Interleaved2Of5, "1234567890", "1234567890"},
        {TBarCodeType::ITF14, "123456789012", "01234567890128"},
        {TBarCodeType::ITF14, "1234567890123", "01234567890123"},
        {TBarCodeType::Code128, "Code 128 abc", "Code 128 abc"},
        {TBarCodeType::Code128, "1234", "1234"},
        {TBarCodeType::Code128, "AB12", "AB12"},
        {TBarCodeType::Code128, "12345AB67890x", "12345AB67890x"},
        {TBarCodeType::Code128, " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
        {TBarCodeType::Code128, "AB\tCD", "AB\tCD"},
        {TBarCodeType::Code128, "ab\tcd", "ab\tcd"},
        {TBarCodeType::EAN128, "0109501101530003171407041012AB", "0109501101530003171407041012AB"},
        {TBarCodeType::EAN13, "400638133393", "4006381333931"},
        {TBarCodeType::EAN, "590123412345", "5901234123457"},
        {TBarCodeType::EAN13, "0012345678905", "0012345678905"},
        {TBarCodeType::EAN8, "9638507", "96385074"},
        {TBarCodeType::EAN8, "55123457", "55123457"},
    };
    for (const Lectura &caso : casos) {
        TPrintBarcode codigo = Codigo(caso.tipo, caso.texto);
        // Set after Codigo has chosen the type, because the type decides which values are
        // accepted.
        codigo.SetMagnification(0.5);
        EXPECT_EQ(Leer(DibujarEnPagina(codigo, 300)), QString::fromLatin1(caso.leido)) << caso.texto;
    }
}

TEST(PrintBarcode, Code128DigitPairsAllRead)
{
    ASSERT_TRUE(test::ProgramaInstalado(QStringLiteral("/usr/bin/zbarimg")));
    // Every code set C value 00 to 99, and every set B character, once.
    QString pares;
    for (int i = 0; i < 100; ++i)
        pares += QStringLiteral("%1").arg((i * 37) % 100, 2, 10, QLatin1Char('0'));
    QString ascii;
    for (char c = 32; c < 127; ++c)
        ascii += QLatin1Char(c);
    for (const QString &texto : {pares, ascii}) {
        TPrintBarcode codigo = Codigo(TBarCodeType::Code128, texto);
        // The digit pairs need 102 symbols of 11 modules and a stop of 13, 1135 in all. With quiet
        // zones that leaves at most 3 pixels a module on a page of 4000.
        codigo.SetMagnification(0.2);
        EXPECT_EQ(Leer(DibujarEnPagina(codigo, 254, QSize(4000, 200))), texto);
    }
}

TEST(PrintBarcode, Code39WidthChoiceAndCentring)
{
    TPrintBarcode codigo;
    codigo.SetBarCodeType(TBarCodeType::Code39);
    codigo.SetText("AB");
    codigo.SetWidth(300);
    codigo.SetHeight(40);
    const QImage imagen = DibujarEnPagina(codigo, 96, QSize(300, 40));
    const QList<int> tramos = Tramos(imagen, 20);
    // (8, 3) is the widest pair that fits: 20 narrow spaces before a 180-pixel symbol.
    int x = 0;
    while (!Oscuro(imagen, x, 20))
        ++x;
    // A character has 3 wide and 6 narrow elements and a narrow gap: 3 * 8 + 7 * 3 = 45. The text
    // with its two "*" has four of them, 180 pixels, and centring in 300 leaves 60 on the left.
    EXPECT_EQ(x, 60);
    int fin = 299;
    while (!Oscuro(imagen, fin, 20))
        --fin;
    EXPECT_EQ(fin + 1 + 3, 60 + 180); // the last element is the narrow gap after "*"
    EXPECT_EQ(tramos.mid(0, 9), QList<int>({3, 8, 3, 3, 8, 3, 8, 3, 3}));  // "*"
    // Run 9 is the gap between characters, so the second character begins at run 10.
    EXPECT_EQ(tramos.mid(10, 9), QList<int>({8, 3, 3, 3, 3, 8, 3, 3, 8})); // "A"

    // Wide enough for (24, 9): the module is scaled to the width, 8 and 3 modules.
    codigo.SetWidth(6000);
    // The module is 10 here, which makes 3 * 10 = 30 and 8 * 10 = 80; "*" starts with a narrow bar
    // and a wide space.
    EXPECT_EQ(Tramos(DibujarEnPagina(codigo, 96, QSize(6000, 40)), 20).mid(0, 2), QList<int>({30, 80}));
    // A long text where the scaled module would be 0 keeps (24, 9).
    codigo.SetText("ABCDEFGHIJKLMNOPQ");
    // With the two "*" there are 19 characters of 3 * 24 + 7 * 9 = 135 pixels, so 2565 of the 2750
    // are taken.
    codigo.SetWidth(2750);
    EXPECT_EQ(Tramos(DibujarEnPagina(codigo, 96, QSize(2750, 40)), 20).mid(0, 2), QList<int>({9, 24}));
    codigo.SetText("AB");

    // Too narrow for the text: a frame on the control, nothing on a page.
    codigo.SetWidth(13 * 2 + 43);
    const QImage control = PintarControl(codigo);
    EXPECT_TRUE(Oscuro(control, 0, 0));
    EXPECT_TRUE(Oscuro(control, control.width() - 1, control.height() - 1));
    // White here, on a grey image, shows that the control clears its inside before framing it.
    EXPECT_EQ(control.pixelColor(5, 5), QColor(Qt::white));
    const QImage pagina = DibujarEnPagina(codigo, 96, QSize(100, 40));
    // A frame would show at its left and right edges in this row too, so an empty list rules it
    // out.
    EXPECT_TRUE(Tramos(pagina, 20).isEmpty());
}

TEST(PrintBarcode, InterleavedBearerBars)
{
    TPrintBarcode codigo = Codigo(TBarCodeType::Interleaved2Of5, "123");
    codigo.SetLeft(0);
    codigo.SetTop(0);
    codigo.SetWidth(300);
    codigo.SetHeight(60);
    const QImage imagen = DibujarEnPagina(codigo, 96, QSize(300, 60));
    // 0123 with (10, 4): start, two pairs, stop, bearer bars 8 pixels thick at both edges.
    const QList<int> centro = Tramos(imagen, 30);
    EXPECT_EQ(centro.mid(0, 4), QList<int>({4, 4, 4, 4}));
    EXPECT_EQ(centro.mid(centro.size() - 3), QList<int>({10, 4, 4}));
    // Light and dark runs together give the full width of the symbol; a row consisting of that
    // single run is solid black and so belongs to a bearer bar.
    int ancho = 0;
    for (int t : centro)
        ancho += t;
    EXPECT_EQ(Tramos(imagen, 0), QList<int>({ancho}));
    EXPECT_EQ(Tramos(imagen, 7), QList<int>({ancho}));
    // The symbol is 60 high, so the lower bar fills rows 52 to 59. Rows 8 and 51, just inside the
    // two bars, must already show gaps.
    EXPECT_EQ(Tramos(imagen, 52), QList<int>({ancho}));
    EXPECT_NE(Tramos(imagen, 8), QList<int>({ancho}));
    EXPECT_NE(Tramos(imagen, 51), QList<int>({ancho}));
}

TEST(PrintBarcode, PostNetAgainstItsBarTable)
{
    // At 96 dpi: pitch 4, bars 2 wide, full bars 12 high, half bars 5.
    struct Caso
    {
        TBarCodeType tipo;
        const char *texto;
        const char *barras; // 1 full, 0 half, frame bars included
    };
    // A check digit brings the digit sum to a multiple of ten: 12345 sums to 15 and gets 5, 90210
    // sums to 12 and gets 8. The twelve-digit text has twelve groups of five bars and no
    // thirteenth.
    const Caso casos[] = {
        {TBarCodeType::PostNet, "12345",
         "1"
         "00011"
         "00101"
         "00110"
         "01001"
         "01010"
         "01010"
         "1"},
        {TBarCodeType::PostnetZip, "90210",
         "1"
         "10100"
         "11000"
         "00101"
         "00011"
         "11000"
         "10010"
         "1"},
        {TBarCodeType::PostNet, "123456789012",
         "1"
         "00011"
         "00101"
         "00110"
         "01001"
         "01010"
         "01100"
         "10001"
         "10010"
         "10100"
         "11000"
         "00011"
         "00101"
         "1"},
    };
    for (const Caso &caso : casos) {
        TPrintBarcode codigo;
        codigo.SetBarCodeType(caso.tipo);
        codigo.SetText(caso.texto);
        const QImage imagen = DibujarEnPagina(codigo, 96, QSize(400, 20));
        QString leido;
        for (int x = 0; x < imagen.width(); x += 4) {
            // Row 11 is the bottom row, where full and half bars are both dark. The first position
            // without a bar there ends the code.
            if (!Oscuro(imagen, x, 11))
                break;
            EXPECT_FALSE(Oscuro(imagen, x + 2, 11));
            // Row 0 is reached by full bars alone, so it tells a 1 from a 0. Row 6, just above the
            // half bars, must agree with it.
            leido += Oscuro(imagen, x, 0) ? u'1' : u'0';
            EXPECT_TRUE(Oscuro(imagen, x + 1, 7)); // half bars stand on the bottom, 5 high
            EXPECT_EQ(Oscuro(imagen, x, 6), leido.back() == u'1');
        }
        EXPECT_EQ(leido, QString::fromLatin1(caso.barras)) << caso.texto;
    }

    // The control takes the width of its bars.
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::PostNet);
    control.SetText("12345");
    PintarControl(control);
    // Five digits and the check digit have five bars each; with the two frame bars that makes 32
    // at a pitch of 4, plus 4 pixels.
    EXPECT_EQ(control.Width(), (6 * 5 + 2) * 4 + 4);
}

TEST(PrintBarcode, FacingIdentificationMarks)
{
    const std::pair<TBarCodeType, const char *> marcas[] = {
        {TBarCodeType::FIMA, "110010011"}, {TBarCodeType::FIMB, "101101101"}, {TBarCodeType::FIMC, "110101011"}};
    for (const auto &[tipo, patron] : marcas) {
        TPrintBarcode codigo;
        codigo.SetBarCodeType(tipo);
        const QImage imagen = DibujarEnPagina(codigo, 96, QSize(100, 70));
        // Element width 3 at 96 dpi, each position followed by a space; 60 high.
        QString leido;
        for (int i = 0; i < 9; ++i) {
            // Bar and space take 3 pixels each, so position i starts at 6 * i. Offsets 1 and 4 are
            // the middle of the bar and of the space.
            leido += Oscuro(imagen, 6 * i + 1, 30) ? u'1' : u'0';
            EXPECT_FALSE(Oscuro(imagen, 6 * i + 4, 30));
        }
        EXPECT_EQ(leido, QString::fromLatin1(patron));
        EXPECT_EQ(Oscuro(imagen, 1, 59), true);
        EXPECT_EQ(Oscuro(imagen, 1, 60), false);
        // Placed by itself two inches and 18 elements in from the right edge, one pixel down.
        codigo.SetAutoPosition(true);
        const QImage pagina = DibujarEnPagina(codigo, 96, QSize(1000, 100));
        // That is 1000 - 192 - 54 - 2 = 752. The three patterns begin with a bar, so the pixel
        // there is dark for each type.
        const int x = 1000 - 2 * 96 - 18 * 3 - 2;
        EXPECT_FALSE(Oscuro(pagina, x - 1, 30));
        EXPECT_TRUE(Oscuro(pagina, x, 30));
        EXPECT_FALSE(Oscuro(pagina, x, 0));
        EXPECT_TRUE(Oscuro(pagina, x, 1));
        PintarControl(codigo);
        EXPECT_EQ(codigo.Width(), 96 / 2 + 3 + 2);
        EXPECT_EQ(codigo.Height(), 60);
    }
}

TEST(PrintBarcode, EANSizingAndErrors)
{
    TPrintBarcode codigo;
    codigo.SetBarCodeType(TBarCodeType::EAN);
    // Ten digits are too few for this type. The control answers with a frame, and the page stays
    // blank.
    codigo.SetText("4006381333");
    const QImage marco = PintarControl(codigo);
    EXPECT_TRUE(Oscuro(marco, 0, 0));
    EXPECT_FALSE(Oscuro(marco, 10, 10));
    EXPECT_TRUE(Tramos(DibujarEnPagina(codigo, 300), 100).isEmpty());

    // Self-sizing at the screen's resolution: module Round(96 * 1.23 / 95) = 1.
    codigo.SetText("400638133393");
    // Width and Height are checked after painting because that is when the control takes them. The
    // 113 pixels are the 95 modules of an EAN-13 plus 18 of margin.
    PintarControl(codigo);
    EXPECT_EQ(codigo.Width(), 113);
    EXPECT_EQ(codigo.Height(), 66);
    // Left guard 7 modules in, one module down, 55 + 5 modules high.
    const QImage imagen = DibujarEnPagina(codigo, 300, QSize(600, 400));
    // At the origin, positions on the page are plain multiples of the module: the left guard
    // starts at x = 28 and covers rows 4 to 243.
    codigo.SetLeft(0);
    codigo.SetTop(0);
    const QImage origen = DibujarEnPagina(codigo, 300, QSize(600, 400));
    const int m = 4; // Round(300 * 1.23 / 95)
    EXPECT_FALSE(Oscuro(origen, 7 * m - 1, 2 * m));
    EXPECT_TRUE(Oscuro(origen, 7 * m, 2 * m));
    EXPECT_FALSE(Oscuro(origen, 7 * m, m - 1));
    EXPECT_TRUE(Oscuro(origen, 7 * m, m));
    EXPECT_TRUE(Oscuro(origen, 7 * m, m + 60 * m - 1));
    EXPECT_FALSE(Oscuro(origen, 7 * m, m + 60 * m));
    Q_UNUSED(imagen);

    codigo.SetMagnification(3);
    // The limits go with the type: EAN keeps the value between 0.8 and 2.0, while Code 128 stops
    // at 1.25.
    EXPECT_EQ(codigo.Magnification(), 2.0);
    codigo.SetMagnification(0.1);
    EXPECT_EQ(codigo.Magnification(), 0.8);
    codigo.SetBarCodeType(TBarCodeType::Code128);
    codigo.SetMagnification(3);
    EXPECT_EQ(codigo.Magnification(), 1.25);
    codigo.SetBarCodeType(TBarCodeType::Code39);
    codigo.SetMagnification(0.5);
    // Code 39 does not take the 0.5; the 1.25 is what Code 128 left behind, so this check depends
    // on the steps before it.
    EXPECT_EQ(codigo.Magnification(), 1.25);
}

TEST(PrintBarcode, Code128Values)
{
    // The list holds the start symbol, the data and the check value, which is the start plus each
    // value times its position, modulo 103. Here 105 + 12 + 2 * 34 = 185 gives 82.
    EXPECT_EQ(TPrintBarcode::ValoresCode128("1234", false), QList<int>({105, 12, 34, (105 + 12 + 2 * 34) % 103}));
    // Two digits at the end are not enough to begin in set C, so the start is 104, set B.
    EXPECT_EQ(TPrintBarcode::ValoresCode128("AB12", false).first(), 104);
    // The tab exists in set A but not in B, hence start 103; control characters have value 64 plus
    // their code, 73 for code 9.
    EXPECT_EQ(TPrintBarcode::ValoresCode128("\tA", false), QList<int>({103, 73, 33, (103 + 73 + 2 * 33) % 103}));
    // One control character among lower-case letters goes with a shift.
    EXPECT_EQ(TPrintBarcode::ValoresCode128("ab\x01"
                                            "c",
                                            false),
              QList<int>({104, 65, 66, 98, 65, 67, 57}));
    // With true, 102 (FNC1) follows the start and counts as position 1 in the check sum, so the
    // data weights begin at 2.
    EXPECT_EQ(TPrintBarcode::ValoresCode128("01", true), QList<int>({104, 102, 16, 17, (104 + 102 + 32 + 51) % 103}));
    // Seven digits start in set C as 01, 01 and 23. The odd last digit needs another set, so the
    // comparison stops before it.
    EXPECT_EQ(TPrintBarcode::ValoresCode128("0101234", true).mid(0, 5), QList<int>({105, 102, 1, 1, 23}));
    EXPECT_EQ(TPrintBarcode::ValoresCode128("ñ", false), QList<int>());
    // 399 letters with start and check value make 401. One letter more is over the limit, and the
    // answer is an empty list, the same as for a character that cannot be encoded.
    EXPECT_EQ(TPrintBarcode::ValoresCode128(QString(399, u'a'), false).size(), 401);
    EXPECT_TRUE(TPrintBarcode::ValoresCode128(QString(400, u'a'), false).isEmpty());

    // Code 128 takes its size from the resolution: 10-module quiet zones, 32 modules high.
    TPrintBarcode codigo;
    codigo.SetBarCodeType(TBarCodeType::Code128);
    codigo.SetText("1234");
    PintarControl(codigo);
    const int m = 4; // Round(96 * 0.03937)
    EXPECT_EQ(codigo.Width(), m * (11 * 5 + 13) + 20 * m);
    EXPECT_EQ(codigo.Height(), 32 * m);
    codigo.SetBarCodeType(TBarCodeType::EAN128);
    PintarControl(codigo);
    EXPECT_EQ(codigo.Height(), std::max(32 * m, 76));
}

TEST(PrintBarcode, PropertiesAndLinkedField)
{
    TPrintBarcode codigo;
    EXPECT_EQ(codigo.Text(), "1234");
    EXPECT_EQ(codigo.BarCodeType(), TBarCodeType::Interleaved2Of5);
    EXPECT_GE(codigo.Width(), 100);
    int repintados = 0;
    codigo.OnRepintar = [&] { ++repintados; };
    codigo.SetText(QString(300, u'1'));
    // Longer texts are cut at 280 characters without an error.
    EXPECT_EQ(codigo.Text().size(), 280);
    codigo.SetAutoSizing(false);
    codigo.SetBarCodeType(TBarCodeType::PostnetZip);
    // Choosing this type turns self-sizing back on, although it had just been switched off.
    EXPECT_TRUE(codigo.AutoSizing());
    codigo.SetBarColor(Qt::blue);
    // Four setters have run since the hook was placed, but just three of them asked for a repaint.
    EXPECT_EQ(repintados, 3);

    codigo.SetBarCodeType(TBarCodeType::EAN13);
    codigo.DataChange("123");
    // A value from the linked field is filled with zeros to 12 digits, or 7 for EAN8, which leaves
    // the last place to the check digit. Code 128 takes the value as it comes.
    EXPECT_EQ(codigo.Text(), "000000000123");
    codigo.SetBarCodeType(TBarCodeType::EAN8);
    codigo.DataChange("123");
    EXPECT_EQ(codigo.Text(), "0000123");
    codigo.SetBarCodeType(TBarCodeType::Code128);
    codigo.DataChange("123");
    EXPECT_EQ(codigo.Text(), "123");

    codigo.SetWidthInInches(1.5);
    // Inches are counted at 96 pixels, so 1.5 is 144. The way back is rounded to three decimals:
    // 100 / 96 = 1.04166... becomes 1.042.
    EXPECT_EQ(codigo.Width(), 144);
    codigo.SetHeight(100);
    EXPECT_DOUBLE_EQ(codigo.HeightInInches(), 1.042);
}
