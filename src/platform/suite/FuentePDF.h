// A TrueType font cut down to the characters of a few texts, for PDF objects
// written by hand: a composite font (Type0, Identity-H) over the subset, with
// its widths and a ToUnicode map, so any letter the font has shows as itself
// and reads back as text (a simple font's one-byte encoding has no "Ł").
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace qvn {

class TFuenteSubconjuntoPDF
{
public:
    // The objects the font takes in the PDF, numbered from its first.
    static constexpr int NumeroObjetos = 5;

    // Subsets the font file to the characters of the texts; Valida() is false
    // when the file is missing or is not a font that can be subset.
    TFuenteSubconjuntoPDF(const QString &ArchivoTTF, const QStringList &Textos);

    bool Valida() const { return !fuente_.isEmpty(); }
    // The text as a string operand of "Tj" in this font (a character the
    // font lacks shows its empty box).
    QByteArray Cadena(const QString &Texto) const;
    // The text's width at a size of one point.
    double Ancho(const QString &Texto) const;
    // The objects numbered Primero onwards; Primero is the font that a
    // resource dictionary names.
    std::vector<QByteArray> Objetos(int Primero) const;

private:
    struct TGlifo
    {
        quint16 Indice = 0;
        int Ancho = 0; // thousandths of the size
    };
    TGlifo Glifo(char32_t Caracter) const;

    QByteArray fuente_; // the subset's font file
    QByteArray nombre_; // "ABCDEF+Family", the subset's tag before the font's name
    QHash<char32_t, TGlifo> glifos_;
    int ascenso_ = 0, descenso_ = 0, altoMayusculas_ = 0;
    int caja_[4] = {};
};

} // namespace qvn
