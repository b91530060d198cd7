/*
 * Cuts a TrueType font down to the characters of the given texts with HarfBuzz and writes the
 * subset as PDF objects. The constructor does the work once: it collects the characters, makes the
 * subset, then measures glyphs and font metrics from it. Cadena and Ancho encode and measure text
 * through the resulting glyph table, and Objetos writes the font from the same data. Text passed
 * to them should therefore be among the texts given at construction.
 */
#include "FuentePDF.h"

#include <QCryptographicHash>
#include <QFile>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <map>
#include <memory>
#include <set>

namespace qvn {

namespace {

// The release function is a template argument, so the unique_ptr stores no function pointer.
// HarfBuzz objects are reference counted: each release drops just this holder's reference.
template <class T, void (*Liberar)(T *)> struct TLiberadorHB
{
    void operator()(T *p) const { Liberar(p); }
};
using TBlob = std::unique_ptr<hb_blob_t, TLiberadorHB<hb_blob_t, hb_blob_destroy>>;
using TCara = std::unique_ptr<hb_face_t, TLiberadorHB<hb_face_t, hb_face_destroy>>;
using TLetra = std::unique_ptr<hb_font_t, TLiberadorHB<hb_font_t, hb_font_destroy>>;
using TEntrada = std::unique_ptr<hb_subset_input_t, TLiberadorHB<hb_subset_input_t, hb_subset_input_destroy>>;

// Pads but does not cut. Callers pass 16-bit glyph numbers and UTF-16 units, so the result is four
// digits: 26 gives "001A".
QByteArray Hex4(uint Valor)
{
    return QByteArray::number(Valor, 16).toUpper().rightJustified(4, '0');
}

// Also writes widths, lengths and metrics, not just object numbers.
QByteArray NumeroObjeto(qint64 n)
{
    return QByteArray::number(n);
}

QByteArray ReferenciaObjeto(int Objeto)
{
    return NumeroObjeto(Objeto) + " 0 R";
}

// A stream object, deflated.
QByteArray Flujo(const QByteArray &Diccionario, const QByteArray &Datos)
{
    // qCompress puts the length before the zlib stream that FlateDecode reads.
    const QByteArray comprimido = qCompress(Datos).mid(4);
    // /Length counts the deflated bytes only; the newline before endstream is not part of it.
    return "<< " + Diccionario + " /Filter /FlateDecode /Length " + NumeroObjeto(comprimido.size()) + " >>\nstream\n" +
           comprimido + "\nendstream";
}

} // namespace

// Each early return leaves the object without font data or glyphs; no exception is raised here for
// an unreadable file or a failed subset.
TFuenteSubconjuntoPDF::TFuenteSubconjuntoPDF(const QString &ArchivoTTF, const QStringList &Textos)
{
    QFile archivo(ArchivoTTF);
    if (ArchivoTTF.isEmpty() || !archivo.open(QIODevice::ReadOnly))
        return;
    const QByteArray datos = archivo.readAll();
    // The blob borrows the bytes of datos, which is declared first and so outlives both blob and
    // face.
    TBlob blob(hb_blob_create(datos.constData(), uint(datos.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    TCara cara(hb_face_create(blob.get(), 0));
    // HarfBuzz returns an empty face rather than null for data it cannot read, so the glyph count
    // is what reveals it.
    if (hb_face_get_glyph_count(cara.get()) == 0)
        return;

    // toUcs4 joins surrogate pairs into whole characters, and the set keeps each one once.
    std::set<char32_t> caracteres;
    for (const QString &texto : Textos)
        for (const char32_t c : texto.toUcs4())
            caracteres.insert(c);
    TEntrada entrada(hb_subset_input_create_or_fail());
    if (!entrada)
        return;
    for (const char32_t c : caracteres)
        hb_set_add(hb_subset_input_unicode_set(entrada.get()), c);
    // Subsetting renumbers the glyphs, so from here numbers and widths must come from subconjunto;
    // those of cara would point at other shapes in the embedded file.
    TCara subconjunto(hb_subset_or_fail(cara.get(), entrada.get()));
    if (!subconjunto)
        return;
    TBlob resultado(hb_face_reference_blob(subconjunto.get()));
    unsigned int longitud = 0;
    const char *bytes = hb_blob_get_data(resultado.get(), &longitud);
    if (!bytes || longitud == 0)
        return;

    // Glyph numbers and widths as the subset has them, in thousandths of the em.
    TLetra letra(hb_font_create(subconjunto.get()));
    const int unidades = int(hb_face_get_upem(subconjunto.get()));
    // With the scale equal to the units per em, HarfBuzz returns plain font units. milesimas then
    // converts them: 1229 of 2048 units gives 600. The 64-bit product avoids overflow.
    hb_font_set_scale(letra.get(), unidades, unidades);
    const auto milesimas = [unidades](hb_position_t v) { return int(qint64(v) * 1000 / unidades); };
    for (const char32_t c : caracteres) {
        hb_codepoint_t glifo = 0;
        // A character the font lacks maps to glyph 0, the missing-glyph shape, and takes that
        // glyph's width.
        if (!hb_font_get_nominal_glyph(letra.get(), c, &glifo))
            glifo = 0;
        glifos_.insert(c, {quint16(glifo), milesimas(hb_font_get_glyph_h_advance(letra.get(), glifo))});
    }
    hb_font_extents_t extremos{};
    hb_font_get_h_extents(letra.get(), &extremos);
    ascenso_ = milesimas(extremos.ascender);
    descenso_ = milesimas(extremos.descender);
    hb_position_t mayusculas = 0;
    // Fonts that give no capital height use the ascender in its place.
    altoMayusculas_ = hb_ot_metrics_get_position(letra.get(), HB_OT_METRICS_TAG_CAP_HEIGHT, &mayusculas)
                          ? milesimas(mayusculas)
                          : ascenso_;
    // The font's box: xMin, yMin, xMax, yMax of its "head" table.
    TBlob cabecera(hb_face_reference_table(subconjunto.get(), HB_TAG('h', 'e', 'a', 'd')));
    unsigned int largoCabecera = 0;
    const auto *head = reinterpret_cast<const uchar *>(hb_blob_get_data(cabecera.get(), &largoCabecera));
    // The four values are big-endian signed 16-bit numbers in bytes 36 to 43, hence the 44-byte
    // minimum. The qint16 cast restores the sign: FF 38 is -200.
    for (int i = 0; head && largoCabecera >= 44 && i < 4; ++i)
        caja_[i] = milesimas(qint16((head[36 + 2 * i] << 8) | head[37 + 2 * i]));

    // The family's PostScript name after a tag that tells this subset from others.
    char familia[128] = {};
    unsigned int largoFamilia = sizeof(familia);
    hb_ot_name_get_utf8(cara.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &largoFamilia, familia);
    fuente_ = QByteArray(bytes, longitud);
    // Hashing the subset's bytes gives equal subsets the same tag. Each of the first six bytes
    // becomes a letter: 27 % 26 is 1, so "B". PDF expects exactly six capitals before the plus
    // sign.
    const QByteArray huella = QCryptographicHash::hash(fuente_, QCryptographicHash::Sha1);
    for (int i = 0; i < 6; ++i)
        nombre_ += char('A' + uchar(huella[i]) % 26);
    nombre_ += '+' + (largoFamilia > 0 ? QByteArray(familia) : QByteArray("Fuente"));
}

// A character not collected by the constructor gives a default-constructed TGlifo.
TFuenteSubconjuntoPDF::TGlifo TFuenteSubconjuntoPDF::Glifo(char32_t Caracter) const
{
    return glifos_.value(Caracter);
}

// Writes a PDF hex string of two-byte glyph numbers, as Identity-H expects: glyphs 3 and 26 become
// <0003001A>.
QByteArray TFuenteSubconjuntoPDF::Cadena(const QString &Texto) const
{
    QByteArray r = "<";
    for (const char32_t c : Texto.toUcs4())
        r += Hex4(Glifo(c).Indice);
    return r + '>';
}

double TFuenteSubconjuntoPDF::Ancho(const QString &Texto) const
{
    double ancho = 0;
    for (const char32_t c : Texto.toUcs4())
        ancho += Glifo(c).Ancho / 1000.0;
    return ancho;
}

// Returns five object bodies that the caller must number consecutively from Primero, in this
// order, because they refer to each other by those numbers.
std::vector<QByteArray> TFuenteSubconjuntoPDF::Objetos(int Primero) const
{
    const int descendiente = Primero + 1, descriptor = Primero + 2, archivo = Primero + 3, unicode = Primero + 4;
    // Each glyph once, by number: its width, and the character it reads back as.
    std::map<quint16, std::pair<int, char32_t>> porGlifo;
    // Glyph 0 is left out, as it stands for no particular character. When several characters share
    // a glyph, try_emplace keeps the first one met.
    for (auto i = glifos_.cbegin(); i != glifos_.cend(); ++i)
        if (i.value().Indice != 0)
            porGlifo.try_emplace(i.value().Indice, i.value().Ancho, i.key());
    QByteArray anchos, mapa;
    // Here ancho is the pair of width and character. Glyph 3, 250 wide, for "A" adds " 3 [250]" to
    // the widths and "<0003> <0041>" to the map. A character beyond U+FFFF is written as its two
    // surrogates.
    for (const auto &[glifo, ancho] : porGlifo) {
        anchos += ' ' + NumeroObjeto(glifo) + " [" + NumeroObjeto(ancho.first) + ']';
        QByteArray utf16;
        for (const QChar u : QString::fromUcs4(&ancho.second, 1))
            utf16 += Hex4(u.unicode());
        mapa += '<' + Hex4(glifo) + "> <" + utf16 + ">\n";
    }
    const QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
                            NumeroObjeto(qsizetype(porGlifo.size())) + " beginbfchar\n" + mapa +
                            "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
    // Identity-H and the Identity glyph map make text code, CID and glyph number the same value,
    // which is why Cadena, /W and /ToUnicode can all use glyph numbers. /Length1 is the font's
    // size before deflating.
    return {
        "<< /Type /Font /Subtype /Type0 /BaseFont /" + nombre_ + " /Encoding /Identity-H /DescendantFonts [" +
            ReferenciaObjeto(descendiente) + "] /ToUnicode " + ReferenciaObjeto(unicode) + " >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + nombre_ +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
            ReferenciaObjeto(descriptor) + " /CIDToGIDMap /Identity /DW 1000 /W [" + anchos + " ] >>",
        "<< /Type /FontDescriptor /FontName /" + nombre_ + " /Flags 32 /FontBBox [" + NumeroObjeto(caja_[0]) + ' ' +
            NumeroObjeto(caja_[1]) + ' ' + NumeroObjeto(caja_[2]) + ' ' + NumeroObjeto(caja_[3]) +
            "] /ItalicAngle 0 /Ascent " + NumeroObjeto(ascenso_) + " /Descent " + NumeroObjeto(descenso_) +
            " /CapHeight " + NumeroObjeto(altoMayusculas_) + " /StemV 80 /FontFile2 " + ReferenciaObjeto(archivo) +
            " >>",
        Flujo("/Length1 " + NumeroObjeto(fuente_.size()), fuente_),
        Flujo({}, cmap),
    };
}

} // namespace qvn
