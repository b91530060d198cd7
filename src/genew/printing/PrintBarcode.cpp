/*
 * Turns a text into bars and spaces and fills them as rectangles on a QPainter. Paint and
 * DrawBarCode both end in Dibujar, which settles origin, resolution and size and hands a Lienzo to
 * the drawing method of the current type. That method works out element widths in whole pixels,
 * looks up patterns in the tables below and moves the Lienzo's cursor rightwards as it draws.
 * Drawing on the control's own canvas may change FWidth and FHeight; drawing on a page leaves them
 * alone. The limits of the magnification depend on the type, so the type has to be set first.
 */
#include "PrintBarcode.h"

#include <genew/data/Funciones.h>
#include <genew/printing/LienzoImpreso.h>

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvn {

namespace {

// Code 39 characters and their nine elements, bar first ("1" wide).
constexpr char kCode39Caracteres[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
// Entries stand in the order of kCode39Caracteres, because a character's index there selects its
// pattern here: '*' is at index 39 in both. Adding or moving a character means changing both
// tables.
constexpr const char *kCode39Patrones[] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101", "100100100",
    "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000", "000001101", "100001100",
    "001001100", "000011100", "100000011", "001000011", "101000010", "000010011", "100010010", "001010010", "000000111",
    "100000110", "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000", "011010000",
    "010000101", "110000100", "011000100", "010010100", "010101000", "010100010", "010001010", "000101010",
};

// Interleaved 2 of 5 digits: five elements, "1" wide.
constexpr const char *kI25Patrones[] = {"00110", "10001", "01001", "11000", "00101",
                                        "10100", "01100", "00011", "10010", "01010"};

// Code 128 values 0 to 105: module widths of bar, space, bar, space, bar, space.
constexpr const char *kCode128Patrones[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232",
};
// Seven elements instead of six, so the symbol ends on a bar; they add up to 13 modules, against
// 11 for each pattern above.
constexpr char kCode128Parada[] = "2331112";

// POSTNET digits: five bars, "1" full height.
constexpr const char *kPostNetPatrones[] = {"11000", "00011", "00101", "00110", "01001",
                                            "01010", "01100", "10001", "10010", "10100"};

// Facing identification marks A, B and C: nine positions, "1" a bar.
constexpr const char *kFIMPatrones[] = {"110010011", "101101101", "110101011"};

// EAN digit sets A (odd parity) and C; set B is C reversed.
constexpr const char *kEANConjuntoA[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                         "0110001", "0101111", "0111011", "0110111", "0001011"};
// Parity of the six left-hand digits of EAN-13 by the first digit ("1" set B).
constexpr const char *kEANParidad[] = {"000000", "001011", "001101", "001110", "010011",
                                       "011001", "011100", "010101", "010110", "011010"};

// The (wide, narrow) pairs tried for Code 39 and Interleaved 2 of 5, widest first.
constexpr std::pair<int, int> kParesAnchos[] = {{24, 9}, {20, 8}, {16, 6}, {13, 5}, {10, 4},
                                                {8, 3},  {6, 2},  {5, 2},  {3, 1}};

bool SoloDigitos(const QString &texto)
{
    // An empty text also gives true, so callers check the length first.
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return EsDigito(c); });
}

// Check digit of weights alternating from the left, the first weight given.
int DigitoControl(const QString &texto, int primerPeso)
{
    // The weights are 1 and 3, since 4 - peso swaps them. For "400638133393" and first weight 1
    // the sum is 89, which gives 1. The outer % 10 turns a result of 10 into 0 when the sum is
    // already a multiple of ten. The text must hold digits alone.
    int suma = 0;
    int peso = primerPeso;
    for (QChar c : texto) {
        suma += (c.unicode() - u'0') * peso;
        peso = 4 - peso;
    }
    return (10 - suma % 10) % 10;
}

int DigitosSeguidos(const QString &texto, qsizetype desde)
{
    // The bounds test comes first, so a start at or past the end gives 0 instead of reading
    // outside the text.
    int n = 0;
    while (desde + n < texto.size() && EsDigito(texto[desde + n]))
        ++n;
    return n;
}

// Code set for the characters [desde, hasta): B when one of 96 or more comes
// before any control character or neither occurs, else A.
char ConjuntoCode128(const QString &texto, qsizetype desde, qsizetype hasta)
{
    // The first deciding character wins: a lowercase letter followed by a tab gives B, a tab
    // followed by a lowercase letter gives A. Characters 32 to 95 are in both sets and decide
    // nothing.
    for (qsizetype i = desde; i < hasta; ++i) {
        if (texto[i].unicode() >= 96)
            return 'B';
        if (texto[i].unicode() < 32)
            return 'A';
    }
    return 'B';
}

int ValorCaracter128(QChar c)
{
    // One formula serves sets A and B because they agree on 32 to 95: 'A' (65) gives 33 in both.
    // Lowercase 'a' (97) gives 65 in set B, and a tab (9) gives 73 in set A.
    return c.unicode() >= 32 ? c.unicode() - 32 : c.unicode() + 64;
}

} // namespace

// The target of one drawing: painter, position and colours, with a cursor
// that advances over bars and spaces of the full height.
struct TPrintBarcode::Lienzo
{
    QPainter &p;
    bool propio; // the control's own canvas
    int x;
    int y;
    QColor barra;
    QColor fondo;
    void Rect(int rx, int ry, int ancho, int alto, const QColor &color)
    {
        // fillRect uses neither the painter's pen nor its brush, so bars come out the same
        // whatever Fondo has set.
        if (ancho > 0 && alto > 0)
            p.fillRect(rx, ry, ancho, alto, color);
    }
    void Barra(int ancho, int alto)
    {
        Rect(x, y, ancho, alto, barra);
        x += ancho;
    }
    void Espacio(int ancho, int alto)
    {
        Rect(x, y, ancho, alto, fondo);
        // A negative width draws nothing and must not pull the cursor back: the Code 39 and
        // Interleaved methods pass (q - 1) * estrecho for the right margin, which is negative when
        // q is 0.
        x += std::max(ancho, 0);
    }
    // The box a symbol sits on: outlined in the control's colour, filled with
    // the canvas's brush, which then takes the control's colour.
    void Fondo(int ancho, int alto)
    {
        // The size is reduced by one because drawRect with a one-pixel pen covers one pixel more
        // than the width and height given. Pen and brush stay changed until Dibujar restores the
        // painter.
        p.setPen(fondo);
        p.drawRect(x, y, ancho - 1, alto - 1);
        p.setBrush(fondo);
    }
};

TPrintBarcode::TPrintBarcode() : FText(QStringLiteral("1234"))
{}

void TPrintBarcode::SetText(const QString &Value)
{
    // Longer texts are cut here without notice, before any type-specific check of the length.
    FText = Value.left(280);
    Repintar();
}

void TPrintBarcode::SetBarCodeType(TBarCodeType Value)
{
    FBarCodeType = Value;
    // The range test relies on the four POSTNET values standing together in TBarCodeType; a new
    // value placed between them would be treated as POSTNET too. Automatic sizing stays on when
    // another type is chosen later.
    if (Value >= TBarCodeType::PostNet && Value <= TBarCodeType::Postnet11)
        FAutoSizing = true;
    Repintar();
}

void TPrintBarcode::SetMagnification(double Value)
{
    // The limits are those of the current type, so a value of 3.0 becomes 2.0 for EAN and 1.25 for
    // Code 128. For other types the call changes nothing, and a later change of type does not
    // clamp the stored value again.
    switch (FBarCodeType) {
    case TBarCodeType::EAN:
    case TBarCodeType::EAN8:
    case TBarCodeType::EAN13:
        FMagnification = std::clamp(Value, 0.8, 2.0);
        break;
    case TBarCodeType::Code128:
    case TBarCodeType::EAN128:
        FMagnification = std::clamp(Value, 0.2, 1.25);
        break;
    default:
        break;
    }
}

void TPrintBarcode::SetBarColor(const QColor &Value)
{
    FBarColor = Value;
    Repintar();
}

void TPrintBarcode::Repintar()
{
    if (OnRepintar)
        OnRepintar();
}

namespace {
double Pulgadas(int pixeles)
{
    // Rounds to thousandths of an inch. At 96 pixels per inch the default 105 pixels are 1.09375
    // inches and read as 1.094; Pixeles turns that into 105.024 and so back into 105.
    return std::nearbyint(pixeles * 1000.0 / TPrintBarcode::PixelsPerInchPantalla) / 1000;
}
int Pixeles(double pulgadas)
{
    return RedondeoBancario(pulgadas * TPrintBarcode::PixelsPerInchPantalla);
}
} // namespace

double TPrintBarcode::HeightInInches() const
{
    return Pulgadas(FHeight);
}
void TPrintBarcode::SetHeightInInches(double Value)
{
    FHeight = Pixeles(Value);
}
double TPrintBarcode::WidthInInches() const
{
    return Pulgadas(FWidth);
}
void TPrintBarcode::SetWidthInInches(double Value)
{
    FWidth = Pixeles(Value);
}
double TPrintBarcode::TopInInches() const
{
    return Pulgadas(FTop);
}
void TPrintBarcode::SetTopInInches(double Value)
{
    FTop = Pixeles(Value);
}
double TPrintBarcode::LeftInInches() const
{
    return Pulgadas(FLeft);
}
void TPrintBarcode::SetLeftInInches(double Value)
{
    FLeft = Pixeles(Value);
}

void TPrintBarcode::DataChange(const QString &FieldText)
{
    // Padding stops one digit short of the full EAN length, leaving the check digit to be added
    // when drawing: "123" becomes "000000000123" for EAN13. rightJustified leaves longer texts as
    // they are, and an empty field becomes all zeros.
    QString texto = FieldText;
    if (FBarCodeType == TBarCodeType::EAN13 || FBarCodeType == TBarCodeType::ITF14)
        texto = texto.rightJustified(12, u'0');
    else if (FBarCodeType == TBarCodeType::EAN8)
        texto = texto.rightJustified(7, u'0');
    SetText(texto);
}

void TPrintBarcode::DrawBarCode(QPainter &Canvas, int UsePixelsPerInchX)
{
    const QPaintDevice *dispositivo = Canvas.device();
    const bool impresora = dispositivo && dispositivo->devType() == QInternal::Printer;
    const int base = impresora ? dispositivo->logicalDpiX() : PixelsPerInchPantalla;
    const int resolucionX = UsePixelsPerInchX >= 5 ? UsePixelsPerInchX : base;
    const int resolucionY = impresora ? dispositivo->logicalDpiY() : resolucionX;
    Dibujar(Canvas, false, resolucionX, resolucionY);
}

void TPrintBarcode::Paint(QPainter &Canvas)
{
    Dibujar(Canvas, true, PixelsPerInchPantalla, PixelsPerInchPantalla);
}

void TPrintBarcode::Dibujar(QPainter &Canvas, bool Propio, int ResolucionX, int ResolucionY)
{
    // The drawing methods change pen, brush, font and background mode, so the painter's state is
    // saved here and restored at the single exit below. A return added in between would leave the
    // save unmatched.
    Canvas.save();
    Lienzo lienzo{Canvas, Propio, 0, 0, FBarColor, FColor};
    if (!Propio) {
        lienzo.x = FLeft;
        lienzo.y = FTop;
        // Without automatic position, Left and Top count as pixels of the target. With it they are
        // screen pixels and get scaled: a Left of 96 lands at 300 on a page of 300 dots per inch.
        if (FAutoPosition) {
            lienzo.x = ParteEntera(FLeft * double(ResolucionX) / PixelsPerInchPantalla);
            lienzo.y = ParteEntera(FTop * double(ResolucionY) / PixelsPerInchPantalla);
        }
    }
    int W = FWidth;
    int H = FHeight;
    const bool escalable = FBarCodeType == TBarCodeType::Code39 || FBarCodeType == TBarCodeType::Interleaved2Of5 ||
                           FBarCodeType == TBarCodeType::ITF14;
    // These types fit their bars into a given width, so the control's size is scaled to the target
    // first. The other types either derive a module from the resolution or, as EAN does with
    // automatic sizing off, use the size unscaled.
    if (FAutoSizing && escalable) {
        W = ParteEntera(W * double(ResolucionX) / PixelsPerInchPantalla);
        H = ParteEntera(H * double(ResolucionY) / PixelsPerInchPantalla);
    }

    bool dibujado = true;
    switch (FBarCodeType) {
    case TBarCodeType::Code39:
        dibujado = DibujarCode39(lienzo, W, H);
        break;
    case TBarCodeType::Interleaved2Of5:
        dibujado = DibujarInterleaved(lienzo, FText, W, H);
        break;
    case TBarCodeType::ITF14: {
        QString texto = FText;
        // Brings the text to 14 digits: twelve get a check digit and then a leading zero, thirteen
        // get the zero alone. "000000001234" has a weighted sum of 22, so 8 is appended and
        // "00000000012348" is drawn.
        if (texto.size() <= 11) {
            dibujado = false;
            break;
        }
        if (texto.size() == 12 && SoloDigitos(texto))
            texto += QChar(u'0' + DigitoControl(texto, 1));
        if (texto.size() == 13)
            texto.prepend(u'0');
        dibujado = DibujarInterleaved(lienzo, texto, W, H);
        break;
    }
    case TBarCodeType::PostNet:
    case TBarCodeType::PostnetZip:
    case TBarCodeType::PostNetZipPlus4:
    case TBarCodeType::Postnet11:
        dibujado = DibujarPostNet(lienzo, ResolucionX, ResolucionY);
        break;
    case TBarCodeType::FIMA:
    case TBarCodeType::FIMB:
    case TBarCodeType::FIMC:
        if (!Propio && FAutoPosition) {
            // Two inches in from the right edge of the piece being printed, at its top.
            const int derecha =
                Canvas.hasClipping() ? Canvas.clipBoundingRect().toAlignedRect().right() + 1 : Canvas.device()->width();
            const int elemento = (ResolucionX + 16) / 32;
            // The mark is 18 elements wide, nine positions each followed by a space. At 300 dots
            // per inch an element is 9 pixels, so the mark starts 600 + 162 + 2 = 764 pixels left
            // of the edge.
            lienzo.x = derecha - 2 * ResolucionX - 18 * elemento - 2;
            lienzo.y = 1;
        }
        if (Propio) {
            // At 96 pixels per inch this makes the control 53 by 60 pixels; elements are 3 pixels
            // wide and the last bar ends at 51.
            FWidth = ResolucionX / 2 + (ResolucionX + 16) / 32 + 2;
            FHeight = (5 * ResolucionY + 4) / 8;
        }
        DibujarFIM(lienzo, ResolucionX, ResolucionY);
        break;
    case TBarCodeType::EAN:
    case TBarCodeType::EAN8:
    case TBarCodeType::EAN13:
        dibujado = DibujarEAN(lienzo, ResolucionX, W, H);
        break;
    case TBarCodeType::Code128:
    case TBarCodeType::EAN128:
        dibujado = DibujarCode128(lienzo, ResolucionX);
        break;
    }

    // A symbol that cannot be drawn shows as a frame on the control and as nothing on a page.
    if (!dibujado && Propio) {
        // The drawing methods return false before they paint or resize, so there is no partial
        // symbol to clear and FWidth and FHeight still hold the control's size.
        Canvas.fillRect(0, 0, FWidth, FHeight, FColor);
        Canvas.setPen(FBarColor);
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawRect(0, 0, FWidth - 1, FHeight - 1);
    }
    Canvas.restore();
}

namespace {

// Picks the (wide, narrow) widths: the first pair that fits, or a module scaled
// to the width when even the widest fits. A scaled module of 0 (long texts)
// keeps the widest pair, which fits.
std::pair<int, int> ElegirAnchos(int W, const std::function<bool(int, int)> &cabe, int divisor)
{
    for (size_t i = 0; i < std::size(kParesAnchos); ++i) {
        const auto [ancho, estrecho] = kParesAnchos[i];
        if (!cabe(ancho, estrecho))
            continue;
        if (i == 0 && W / divisor > 0)
            return {8 * (W / divisor), 3 * (W / divisor)};
        return kParesAnchos[i];
    }
    // Reached when no listed pair fits. The callers have already refused widths too small for 2:1,
    // so this pair fits without a further test.
    return {2, 1};
}

} // namespace

bool TPrintBarcode::DibujarCode39(Lienzo &L, int W, int H)
{
    const int n = int(FText.size());
    // At the narrowest pair, 2 and 1, a character takes 3 * 2 + 7 = 13 pixels, and the start and
    // stop characters add 26. The limit leaves 18 more: four characters need at least 96 pixels.
    if (W < 13 * n + 44)
        return false;
    const auto [ancho, estrecho] = ElegirAnchos(
        W,
        [&](int a, int e) {
            // k is the room for both quiet zones together, in narrow elements. A character has
            // three wide and six narrow elements plus a narrow gap, hence 3 * a + 7 * e; n + 2
            // counts the start and stop '*'.
            const int k = FClearZone ? (a > 3 ? 20 : 16) : 0;
            return k * e + (n + 2) * (3 * a + 7 * e) <= W;
        },
        145 * (n + 2) + 9 * (FClearZone ? 0 : 19));
    const int simbolo = (n + 2) * (3 * ancho + 7 * estrecho);
    // q is the margin on each side in narrow elements. The gap after the last character already
    // belongs to the right margin, so estrecho is added here and q - 1 is drawn at the end. With W
    // 200 and four characters the pair is 3 and 1, the symbol takes 96 and q is 52: 52 before it,
    // 1 + 51 after.
    const int q = (W - simbolo + estrecho) / (2 * estrecho);

    L.Espacio(q * estrecho, H);
    for (QChar c : u'*' + FText + u'*') {
        // strchr also finds the terminating zero of the table, so a null character yields a
        // pointer to it; testing *posicion keeps that from indexing past the patterns. The limit
        // of 128 stops the narrowing to char from turning another character into a listed one.
        const char *posicion = c.unicode() < 128 ? std::strchr(kCode39Caracteres, char(c.unicode())) : nullptr;
        const char *patron = posicion && *posicion ? kCode39Patrones[posicion - kCode39Caracteres] : "000000000";
        for (int e = 0; e < 9; ++e) {
            const int w = patron[e] == '1' ? ancho : estrecho;
            if (e % 2 == 0)
                L.Barra(w, H);
            else
                L.Espacio(w, H);
        }
        L.Espacio(estrecho, H);
    }
    L.Espacio((q - 1) * estrecho, H);
    return true;
}

bool TPrintBarcode::DibujarInterleaved(Lienzo &L, QString Texto, int W, int H)
{
    // Digits are encoded in pairs, so an odd text gets a leading zero: "123" is drawn as "0123".
    // The loop below relies on this when it reads Texto[i + 1].
    if (Texto.size() % 2 == 1)
        Texto.prepend(u'0');
    const int n = int(Texto.size());
    // At 2 and 1 a digit takes 2 * 2 + 3 = 7 pixels and the start and stop patterns together take
    // 8. Four digits need at least 44 pixels.
    if (W < 7 * n + 16)
        return false;
    const auto [ancho, estrecho] = ElegirAnchos(
        W,
        [&](int a, int e) {
            const int k = FClearZone ? (a > 3 ? 21 : (a == 3 ? 20 : 12)) : 0;
            return k * e + n * (2 * a + 3 * e) + 8 * e <= W;
        },
        75 * n + 9 * (FClearZone ? 8 : 29) + 150);
    const int simbolo = n * (2 * ancho + 3 * estrecho) + 8 * estrecho;
    const int q = (W - simbolo + estrecho) / (2 * estrecho);
    auto patron = [](QChar c) { return EsDigito(c) ? kI25Patrones[c.unicode() - u'0'] : "00000"; };

    L.Espacio(q * estrecho, H);
    const int inicio = L.x;
    L.Barra(estrecho, H);
    L.Espacio(estrecho, H);
    L.Barra(estrecho, H);
    L.Espacio(estrecho, H);
    for (qsizetype i = 0; i < n; i += 2) {
        // The first digit of the pair sets the widths of the five bars and the second those of the
        // five spaces between them.
        const char *barras = patron(Texto[i]);
        const char *espacios = patron(Texto[i + 1]);
        for (int e = 0; e < 5; ++e) {
            L.Barra(barras[e] == '1' ? ancho : estrecho, H);
            L.Espacio(espacios[e] == '1' ? ancho : estrecho, H);
        }
    }
    L.Barra(ancho, H);
    L.Espacio(estrecho, H);
    L.Barra(estrecho, H);
    // Taken before the right margin, so that the bearer bars cover the symbol and not its quiet
    // zones. They have to be drawn after the spaces, which fill the full height with the
    // background.
    const int fin = L.x;
    L.Espacio((q - 1) * estrecho, H);

    // Bearer bars along the top and bottom of the symbol.
    L.Rect(inicio, L.y, fin - inicio, 2 * estrecho, L.barra);
    L.Rect(inicio, L.y + H - 2 * estrecho, fin - inicio, 2 * estrecho, L.barra);
    return true;
}

bool TPrintBarcode::DibujarPostNet(Lienzo &L, int ResolucionX, int ResolucionY)
{
    int cifras = 11;
    switch (FBarCodeType) {
    case TBarCodeType::PostnetZip:
        cifras = 5;
        break;
    case TBarCodeType::PostNetZipPlus4:
        cifras = 9;
        break;
    case TBarCodeType::PostNet:
        cifras = FText.size() < 6 ? 5 : 11;
        break;
    default:
        break;
    }
    QString texto = FText;
    // A text within the type's digit count gets a check digit that brings the digit sum to a
    // multiple of ten: "12345" sums to 15, so 5 is appended. A longer text is taken to hold its
    // check digit already. Generic PostNet counts as 5 digits below six characters and as 11
    // otherwise.
    if (texto.size() <= cifras) {
        int suma = 0;
        for (QChar c : texto)
            suma += c.unicode() - u'0';
        texto += QChar(u'0' + (10 - suma % 10) % 10);
    }

    // At 300 dots per inch the step is 14 pixels, 7 of bar and 7 of space, with bars 38 or 15
    // high. The space takes the odd pixel, so bar and space always add up to the step.
    const int paso = (ResolucionX + 11) / 22;
    const int barra = paso / 2;
    const int espacio = paso - paso / 2;
    const int alta = (ResolucionY + 4) / 8;
    const int baja = (ResolucionY + 10) / 20;
    // The check digit is already in the text here: "12345" gives six digits, 32 bars with the two
    // frame bars, and at 96 pixels per inch 32 * 4 + 4 = 132 pixels.
    if (L.propio)
        FWidth = int(texto.size() * 5 + 2) * paso + 4;
    auto dibujarBarra = [&](bool completa) {
        // Short bars stand on the same base line as tall ones, so the part above them is filled
        // with the background.
        if (!completa)
            L.Rect(L.x, L.y, barra, alta - baja, L.fondo);
        L.Rect(L.x, completa ? L.y : L.y + alta - baja, barra, completa ? alta : baja, L.barra);
        L.x += barra;
        L.Espacio(espacio, alta);
    };

    dibujarBarra(true);
    for (QChar c : texto) {
        const char *patron = EsDigito(c) ? kPostNetPatrones[c.unicode() - u'0'] : "00000";
        for (int e = 0; e < 5; ++e)
            dibujarBarra(patron[e] == '1');
    }
    dibujarBarra(true);
    return true;
}

void TPrintBarcode::DibujarFIM(Lienzo &L, int ResolucionX, int ResolucionY)
{
    const int elemento = (ResolucionX + 16) / 32;
    const int alto = (5 * ResolucionY + 4) / 8;
    // Relies on FIMA, FIMB and FIMC being consecutive in TBarCodeType and in the order of the
    // patterns.
    const char *patron = kFIMPatrones[int(FBarCodeType) - int(TBarCodeType::FIMA)];
    for (int i = 0; i < 9; ++i) {
        if (patron[i] == '1')
            L.Barra(elemento, alto);
        else
            L.Espacio(elemento, alto);
        L.Espacio(elemento, alto);
    }
}

bool TPrintBarcode::DibujarEAN(Lienzo &L, int ResolucionX, int W, int H)
{
    QString texto = FText;
    // The length of the text, not the type, chooses between EAN-13 and EAN-8. With 13 or 8 digits
    // the last one is drawn as given.
    const bool ean13 = texto.size() == 12 || texto.size() == 13;
    const bool ean8 = texto.size() == 7 || texto.size() == 8;
    if ((!ean13 && !ean8) || !SoloDigitos(texto))
        return false;

    int m = 0;
    int h = 0;
    if (FAutoSizing) {
        // The second value is a lower bound for small magnifications, and the final 1 keeps the
        // module from vanishing. For EAN-13 at 300 dots per inch and magnification 1, 3.88 rounds
        // to 4 while the bound is 3, so a module is 4 pixels.
        if (ean13)
            m = std::max({RedondeoBancario(ResolucionX * 1.23 * FMagnification / 95),
                          ParteEntera(ResolucionX * 1.22 * 0.7 / 95) + 1, 1});
        else
            m = std::max({RedondeoBancario(ResolucionX * 0.87 * FMagnification / 67),
                          ParteEntera(ResolucionX * 0.86 * 0.7 / 67) + 1, 1});
        h = 55 * m;
    } else {
        // EAN-13 has 95 modules and EAN-8 has 67; margins bring them to 113 and 81. At the default
        // width of 105 pixels EAN-8 gets a module of 1, while EAN-13 gets 0 and is not drawn.
        m = W / (ean13 ? 113 : 81);
        if (m == 0)
            return false;
        h = H - 12 * m;
    }
    const int anchoTotal = (ean13 ? 113 : 81) * m;
    if (FAutoSizing && L.propio) {
        FWidth = anchoTotal;
        FHeight = 66 * m;
    }

    // Must be read before Fondo, which replaces the pen with the background colour.
    const QColor colorTexto = L.p.pen().color();
    QFont fuente(QStringLiteral("Ariel"));
    fuente.setPixelSize(14 * m);
    fuente.setBold(true);
    L.p.setFont(fuente);
    L.Fondo(FAutoSizing ? 81 * m : anchoTotal, h + 11 * m);
    if (L.propio && !FAutoSizing)
        L.p.fillRect(0, 0, FWidth, FHeight, FColor);

    // The first weight differs so that the last data digit weighs 3 in both lengths. "1234567"
    // sums to 60 and gets 0. The digit has to be in place before the right half is drawn, which
    // reads it.
    if (texto.size() == 12 || texto.size() == 7)
        texto += QChar(u'0' + DigitoControl(texto, texto.size() == 12 ? 1 : 3));

    // Human-readable digits sit on an opaque box of the control's colour over the bar ends.
    L.p.setPen(colorTexto);
    L.p.setBackgroundMode(Qt::OpaqueMode);
    L.p.setBackground(FColor);
    const QFontMetrics metricas(fuente, L.p.device());
    const bool desplazar = texto.size() == 13 && texto[0] != u'0';
    auto escribir = [&](int x, int y, int caracter) {
        int dx = 0;
        if (desplazar) {
            // Digits move apart only in EAN-13 with a first digit other than 0: the outermost by
            // the long offset, the inner ones by the short one, each half to its own side. With
            // DensidadX and DensidadY at their default of 0 nothing moves.
            const int largo = RedondeoBancario(3.3 * FMagnification * DensidadX);
            const int corto = RedondeoBancario(0.8 * FMagnification * DensidadX);
            dx = caracter <= 2 ? -largo : caracter == 13 ? largo : caracter <= 7 ? -corto : corto;
            y += RedondeoBancario(0.7 * FMagnification * DensidadY);
        }
        // drawText takes the base line, so the ascent is added to make y the top of the digits.
        // caracter counts from 1.
        L.p.drawText(x + dx, y + metricas.ascent(), QString(texto[caracter - 1]));
    };

    const int arriba = L.y + m;
    int x = L.x + (ean13 && !FAutoSizing ? 11 * m : 7 * m);

    auto modulos = [&](const char *patron, bool guarda, bool invertir = false) {
        // Guard patterns reach five modules below the digit bars.
        const int alto = guarda ? h + 5 * m : h;
        for (int i = 0; patron[i]; ++i) {
            const bool oscuro = (patron[i] == '1') != invertir;
            L.Rect(x, arriba, m, alto, oscuro ? L.barra : L.fondo);
            x += m;
        }
    };
    QList<std::pair<int, int>> digitos; // x and character number, written over the bars at the end
    auto digito = [&](int caracter, char conjunto) {
        // The position is kept before modulos moves x past the digit.
        digitos.append({x, caracter});
        const char *a = kEANConjuntoA[texto[caracter - 1].unicode() - u'0'];
        if (conjunto == 'B') {
            // Set B is built from A by reversing it and swapping bars and spaces: 0001101 becomes
            // 0100111. The eighth element stays zero and ends the string for modulos.
            char b[8] = {};
            for (int i = 0; i < 7; ++i)
                b[i] = a[6 - i] == '1' ? '0' : '1';
            modulos(b, false);
        } else {
            modulos(a, false, conjunto == 'C');
        }
    };

    const int mitad = ean13 ? 6 : 4;
    const int primero = ean13 ? 2 : 1;
    // The first digit of EAN-13 has no bars of its own; it is carried by the choice of sets for
    // the next six. A first digit of 4 selects A B A A B B. EAN-8 uses set A throughout its left
    // half.
    const char *paridad = ean13 ? kEANParidad[texto[0].unicode() - u'0'] : "0000";
    modulos("101", true);
    for (int i = 0; i < mitad; ++i)
        digito(primero + i, paridad[i] == '1' ? 'B' : 'A');
    modulos("01010", true);
    for (int i = 0; i < mitad; ++i)
        digito(primero + mitad + i, 'C');
    modulos("101", true);
    // The first digit goes into the left margin, which is 11 modules wide with a fixed size and 7
    // with automatic sizing.
    if (ean13 && !FAutoSizing)
        escribir(L.x + 5 * m, L.y + h, 1);
    for (const auto &[xDigito, caracter] : digitos)
        escribir(xDigito, arriba + h - m, caracter);
    return true;
}

bool TPrintBarcode::DibujarCode128(Lienzo &L, int ResolucionX)
{
    const QList<int> valores = ValoresCode128(FText, FBarCodeType == TBarCodeType::EAN128);
    if (valores.isEmpty())
        return false;
    const int m = std::max(RedondeoBancario(ResolucionX * 0.03937 * FMagnification), 1);
    int alto = 32 * m;
    // The module alone would make small magnifications very low: at 300 dots per inch and
    // magnification 0.25 it is 3 pixels and the height 96, which this raises to 236 for EAN128.
    if (FBarCodeType == TBarCodeType::EAN128)
        alto = std::max(alto, RedondeoBancario(ResolucionX * 0.7874));
    const int margen = FClearZone ? 10 * m : 0;
    const int ancho = m * (11 * int(valores.size() + 1) + 13) + 2 * margen;
    if (L.propio) {
        FWidth = ancho;
        FHeight = alto;
    }

    L.Fondo(ancho, alto);
    auto elementos = [&](const char *patron) {
        for (int e = 0; patron[e]; ++e) {
            if (e % 2 == 0)
                L.Barra((patron[e] - '0') * m, alto);
            else
                L.Espacio((patron[e] - '0') * m, alto);
        }
    };
    L.Espacio(margen, alto);
    for (int valor : valores)
        elementos(kCode128Patrones[valor]);
    elementos(kCode128Parada);
    L.Espacio(margen, alto);
    return true;
}

QList<int> TPrintBarcode::ValoresCode128(const QString &Text, bool EAN128)
{
    // Refusing characters above 127 also keeps the results of ValorCaracter128 within 0 to 95,
    // inside kCode128Patrones.
    for (QChar c : Text)
        if (c.unicode() > 127)
            return {};
    QList<int> valores;
    char conjunto;
    // The start value also selects the first code set: 105 for C, 104 for B, 103 for A. Set C
    // packs two digits into one value and is chosen from four digits on.
    if (DigitosSeguidos(Text, 0) >= 4) {
        conjunto = 'C';
        valores << 105;
    } else {
        conjunto = ConjuntoCode128(Text, 0, Text.size());
        valores << (conjunto == 'B' ? 104 : 103);
    }
    if (EAN128)
        valores << 102;

    qsizetype i = 0;
    while (i < Text.size()) {
        if (DigitosSeguidos(Text, i) >= 4) {
            if (conjunto != 'C') {
                valores << 99;
                conjunto = 'C';
            }
            // An odd last digit is left for the next round: "12345" gives 12 and 34, then 100 to
            // switch to B and 21 for the 5. At least four digits stand here, so the outer loop
            // always advances.
            while (i + 1 < Text.size() && EsDigito(Text[i]) && EsDigito(Text[i + 1])) {
                valores << (Text[i].unicode() - u'0') * 10 + (Text[i + 1].unicode() - u'0');
                i += 2;
            }
            continue;
        }
        // A run in code set A or B lasts up to the next run of four digits.
        qsizetype fin = i;
        while (fin < Text.size() && DigitosSeguidos(Text, fin) < 4)
            ++fin;
        const char nuevo = ConjuntoCode128(Text, i, fin);
        if (nuevo != conjunto) {
            valores << (nuevo == 'B' ? 100 : 101);
            conjunto = nuevo;
        }
        while (i < fin) {
            const ushort c = Text[i].unicode();
            // Characters 32 to 95 exist in both sets and stay in the current one, so they never
            // cause a switch.
            const char necesita = c >= 96 ? 'B' : (c < 32 ? 'A' : conjunto);
            if (necesita != conjunto) {
                // One character of the other set before more of this one goes with a shift.
                if (i + 1 < fin && ConjuntoCode128(Text, i + 1, fin) == conjunto)
                    valores << 98;
                else
                    break;
            }
            valores << ValorCaracter128(Text[i]);
            ++i;
        }
    }

    // The start value counts once and each later value is multiplied by its position. For "12345"
    // that is 105 + 12 + 68 + 300 + 84 = 569, which leaves 54. The limit below is tested with the
    // check value included; the stop pattern is not among the values.
    int suma = valores[0];
    for (qsizetype posicion = 1; posicion < valores.size(); ++posicion)
        suma += int(posicion) * valores[posicion];
    valores << suma % 103;
    if (valores.size() > MaxValoresCode128)
        return {};
    return valores;
}

} // namespace qvn
