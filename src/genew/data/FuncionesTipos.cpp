/*
 * Translates field types, font styles and colours to names and back, mostly by walking constant
 * tables from the first entry, so the order of entries decides between equal values. The two
 * directions use separate tables for field types and are not exact inverses. Colours have a
 * Spanish table and a table of "cl" names; ColorDeNombre reads both and is the step that
 * ColorDeTexto and ColorDeTextoHex build on. Unknown input gives a neutral result, except a
 * malformed "$" text, which throws.
 */
#include "FuncionesTipos.h"

#include <platform/rtl/Exceptions.h>

#include <utility>

namespace qvn {

namespace {

// One pair of a type and its name; both type tables use it, each read in one direction.
struct NombreDeTipo
{
    TFieldType tipo;
    const char *nombre;
};

// Types NombreTipoCampo names; BCD is named as a float.
constexpr NombreDeTipo kNombresTipo[] = {
    {TFieldType::ftString, "ftString"},
    {TFieldType::ftSmallint, "ftSmallint"},
    {TFieldType::ftInteger, "ftInteger"},
    {TFieldType::ftWord, "ftWord"},
    {TFieldType::ftBoolean, "ftBoolean"},
    {TFieldType::ftFloat, "ftFloat"},
    {TFieldType::ftBCD, "ftFloat"},
    {TFieldType::ftCurrency, "ftCurrency"},
    {TFieldType::ftDate, "ftDate"},
    {TFieldType::ftTime, "ftTime"},
    {TFieldType::ftDateTime, "ftDateTime"},
    {TFieldType::ftBytes, "ftBytes"},
    {TFieldType::ftVarBytes, "ftVarBytes"},
    {TFieldType::ftAutoInc, "ftAutoInc"},
    {TFieldType::ftBlob, "ftBlob"},
    {TFieldType::ftMemo, "ftMemo"},
    {TFieldType::ftGraphic, "ftGraphic"},
    {TFieldType::ftFmtMemo, "ftFmtMemo"},
    {TFieldType::ftParadoxOle, "ftParadoxOle"},
    {TFieldType::ftDBaseOle, "ftDBaseOle"},
    {TFieldType::ftTypedBinary, "ftTypedBinary"},
};

// Names TipoCampoDeNombre reads, matched exactly.
constexpr NombreDeTipo kTiposDeNombre[] = {
    {TFieldType::ftString, "ftAnsiString"},
    {TFieldType::ftString, "ftString"},
    {TFieldType::ftWideString, "ftWideString"},
    {TFieldType::ftSmallint, "ftSmallint"},
    {TFieldType::ftSmallint, "ftSmallInt"},
    {TFieldType::ftInteger, "ftInteger"},
    {TFieldType::ftFloat, "ftFloat"},
    {TFieldType::ftDateTime, "ftDateTime"},
    {TFieldType::ftMemo, "ftMemo"},
    {TFieldType::ftDate, "ftDate"},
    {TFieldType::ftTime, "ftTime"},
    {TFieldType::ftWord, "ftWord"},
    {TFieldType::ftBoolean, "ftBoolean"},
    {TFieldType::ftCurrency, "ftCurrency"},
    {TFieldType::ftBCD, "ftBCD"},
    {TFieldType::ftBytes, "ftBytes"},
    {TFieldType::ftVarBytes, "ftVarBytes"},
    {TFieldType::ftAutoInc, "ftAutoInc"},
    {TFieldType::ftBlob, "ftBlob"},
    {TFieldType::ftGraphic, "ftGraphic"},
    {TFieldType::ftFmtMemo, "ftFmtMemo"},
    {TFieldType::ftParadoxOle, "ftParadoxOle"},
    {TFieldType::ftDBaseOle, "ftDBaseOle"},
    {TFieldType::ftTypedBinary, "ftTypedBinary"},
};

struct NombreDeColor
{
    // Blue, green and red from the high byte to the low one: 255 is pure red, 16711680 (255 *
    // 65536) pure blue.
    TColor color;
    // Read as UTF-8 from the Spanish table and as Latin-1 from the other.
    const char *nombre;
};

constexpr NombreDeColor kColoresEspanol[] = {
    {0, "Negro"},           {128, "Rojo Oscuro"},       {255, "Rojo"},
    {32768, "Verde"},       {32896, "Oliva"},           {65280, "Verde Claro"},
    {65535, "Amarillo"},    {8388608, "Azul Marino"},   {8388736, "Purpura"},
    {8421376, "Esmeralda"}, {8421504, "Gris Oscuro"},   {12632256, "Gris Claro"},
    {16711680, "Azul"},     {16711935, "Fucsia"},       {16776960, "Aguamarina"},
    {16777215, "Blanco"},   {15780518, "Azul Celeste"}, {12639424, "Verde Claro 2"},
    {15793151, "Crema"},    {10789024, "Gris Medio"},
};

// In the order NombreColorVCL tests them; clGray and clSilver follow the
// entries of the same value, so only ColorDeNombre ever reaches them.
constexpr NombreDeColor kColoresVCL[] = {
    {0xFFFF00, "clAqua"},    {0x000000, "clBlack"},      {0xFF0000, "clBlue"},  {0x808080, "clDkGray"},
    {0xFF00FF, "clFuchsia"}, {0x008000, "clGreen"},      {0x00FF00, "clLime"},  {0xC0C0C0, "clLtGray"},
    {0x000080, "clMaroon"},  {0x800000, "clNavy"},       {0x008080, "clOlive"}, {0x800080, "clPurple"},
    {0x0000FF, "clRed"},     {0x808000, "clTeal"},       {0xFFFFFF, "clWhite"}, {0x00FFFF, "clYellow"},
    {0xF0CAA6, "clSkyBlue"}, {0xC0DCC0, "clMoneyGreen"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
    {0x808080, "clGray"},    {0xC0C0C0, "clSilver"},
};
// Leaves the last two entries, clGray and clSilver, out of NombreColorVCL. A new colour has to go
// before them and raise this number, or the last of the colours before them would be read but no
// longer written.
constexpr int kColoresVCLConNombreDirecto = 20;

} // namespace

QString NombreTipoCampo(TFieldType tipo)
{
    // ftBCD comes out as "ftFloat", so reading that name back gives ftFloat. ftWideString has no
    // entry here and gives "ftUnknown".
    for (const auto &entrada : kNombresTipo)
        if (entrada.tipo == tipo)
            return QString::fromLatin1(entrada.nombre);
    return QStringLiteral("ftUnknown");
}

TFieldType TipoCampoDeNombre(const QString &nombre)
{
    for (const auto &entrada : kTiposDeNombre)
        if (nombre == QLatin1String(entrada.nombre))
            return entrada.tipo;
    return TFieldType::ftUnknown;
}

QString NombreEstiloFuente(TFontStyles estilos)
{
    // The value is a set of bits compared as a whole, so bold and italic together match no case
    // and give an empty text.
    switch (estilos) {
    case fsBold:
        return QStringLiteral("fsBold");
    case fsItalic:
        return QStringLiteral("fsItalic");
    case fsUnderline:
        return QStringLiteral("fsUnderline");
    case fsStrikeOut:
        // Spelled with a small "o", unlike the constant; EstiloFuenteDeNombre compares with
        // exactly this text.
        return QStringLiteral("fsStrikeout");
    default:
        return {};
    }
}

QString NombreColor(TColor color)
{
    for (const auto &entrada : kColoresEspanol)
        if (entrada.color == color)
            return QString::fromUtf8(entrada.nombre);
    // ColorDeTexto reads this decimal form back; ColorDeNombre would give 0 for it.
    return QString::number(color);
}

TColor ColorDeNombre(const QString &nombre)
{
    for (const auto &entrada : kColoresEspanol)
        if (nombre == QString::fromUtf8(entrada.nombre))
            return entrada.color;
    // Further names for Gris Oscuro and Gris Claro; they are read here, but NombreColor does not
    // write them.
    if (nombre == QLatin1String("Gris"))
        return 8421504;
    if (nombre == QLatin1String("Plateado"))
        return 12632256;
    for (const auto &entrada : kColoresVCL)
        if (nombre == QLatin1String(entrada.nombre))
            return entrada.color;
    return 0;
}

QString NombreColorVCL(TColor color)
{
    for (int i = 0; i < kColoresVCLConNombreDirecto; ++i)
        if (kColoresVCL[i].color == color)
            return QString::fromLatin1(kColoresVCL[i].nombre);
    return {};
}

TColor ColorDeTextoHex(const QString &texto)
{
    if (!texto.startsWith(QLatin1Char('$')))
        return ColorDeNombre(texto);
    // Reads two hexadecimal digits at a position; a text too short for them throws as well, since
    // mid then returns fewer than two characters.
    auto byte = [&texto](int desde) {
        bool ok = false;
        const int valor = texto.mid(desde, 2).toInt(&ok, 16);
        if (!ok || texto.mid(desde, 2).size() != 2)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
        return valor;
    };
    // Positions 1 and 2 are passed over unread. "$00FF8000" gives blue 255, green 128 and red 0,
    // so 0 + 128 * 256 + 255 * 65536 = 16744448.
    const int azul = byte(3), verde = byte(5), rojo = byte(7);
    return rojo + verde * 256 + azul * 65536;
}

TColor ColorDeTexto(const QString &texto)
{
    const TColor color = ColorDeNombre(texto);
    // 0 may mean black or an unknown name, so both go on to the number; "Negro" is no number and
    // ends as 0 all the same.
    if (color != 0)
        return color;
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok);
    return ok ? numero : 0;
}

TFontStyles EstiloFuenteDeNombre(const QString &texto)
{
    if (texto == QLatin1String("Negrita") || texto == QLatin1String("fsBold"))
        return fsBold;
    if (texto == QLatin1String("Italica") || texto == QLatin1String("fsItalic"))
        return fsItalic;
    if (texto == QLatin1String("Subrayado") || texto == QLatin1String("fsUnderline"))
        return fsUnderline;
    if (texto == QLatin1String("Tachado") || texto == QLatin1String("fsStrikeout"))
        return fsStrikeOut;
    return 0;
}

} // namespace qvn
