// The instruction text of a print format: its six sections, the split of one
// instruction line into key and fields, the summed fields of the carry-over
// totals, the watermark lines, and the page size of a format's "Formato".
//
// A line "Clave=f0;f1;f2" splits into the key and the ";"-fields of the value;
// the value ends at the second "=", and a "|" written in a line stays in a
// field as the substitute character DelimitadorStdAlt (the highest code from
// 255 down that the whole text does not use). Headers, keys and names are
// compared exactly.
#pragma once

#include <QChar>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <optional>

namespace qvn {

// One instruction line, split.
struct TInstruccion
{
    QString Clave;
    QString Valor;
    QStringList Campos;
    // Field n (from 0); empty when missing.
    QString Campo(int N) const { return N >= 0 && N < Campos.size() ? Campos[N] : QString(); }
    // A field as a number with the user's decimal separator; Defecto when empty or unreadable.
    double Real(int N, double Defecto = 0) const;
    int Entero(int N, int Defecto = 0) const;

private:
    // The fields read as numbers, shared by the copies of one split line (a
    // composer runs the same line on every page), for one decimal separator.
    struct TReales
    {
        QChar Separador;
        QStringList Textos;                   // the fields as read (a copy may change its own)
        QList<std::optional<double>> Valores; // per field: the number, or none when unreadable
    };
    std::shared_ptr<TReales> FReales = std::make_shared<TReales>();
};

// The substitute of "|" for a format's text.
QChar DelimitadorStdAlt(const QString &Texto);
TInstruccion DividirInstruccion(const QString &Linea, QChar Delimitador);
// The line rebuilt from its first 16 fields after a change (key "=" fields joined by ";").
QString UnirInstruccion(const TInstruccion &Instruccion);

class TFormatoImpreso
{
public:
    static constexpr int MaxSumas = 100;

    // Splits the text (lines separated by CR LF) into the sections; lines
    // before the first header are dropped. A watermark other than empty or
    // "Ninguna" adds its three lines to the header section.
    void Cargar(const QString &Texto, const QString &MarcaAgua = QString(), int PaginaWidth = 210);

    QString Texto;
    QChar Delimitador;
    // Each list starts with its header line, as loaded.
    QStringList InstrucSis, InstrucCab, InstrucLin, InstrucPieSumaYSigue, InstrucPie, InstrucPiePag;
    // The fields summed for the carry-over totals, in the order of the footers.
    QStringList CamposSuma;

    // Any of the five page sections has a line (its header counts).
    bool TieneInstrucciones() const;
    // The value of the first line "Nombre=..." of a list; empty when none.
    static QString ValorNombre(const QStringList &Lineas, const QString &Nombre);
    // The same over a whole instruction text (lines separated by CR LF).
    static QString ValorTexto(const QString &Texto, const QString &Nombre);
    // "DocumentosAdjuntos" is read anywhere in the text, "Directiva" in [SISTEMA].
    QString DocumentosAdjuntos() const;
    QString Directiva() const { return ValorNombre(InstrucSis, QStringLiteral("Directiva")); }
};

// Width × height in millimetres of a format's "Formato" ("A4", "A5-Apaisado", "100x50" ...).
QSizeF TamanoDeFormato(const QString &Formato);

} // namespace qvn
