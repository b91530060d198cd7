// The translation table of the global exception handler: which English
// texts of the database framework, the data-aware controls and the
// conversion routines become which Spanish message, and with which severity
// ("Advertencia" shown as a warning, "Error" shown as an error that ends the
// program, "IGNORAR" nothing shown). The rows are data; rules apply in
// order and a later match replaces the text of an earlier one. Reasons shown
// inside other Spanish messages (an import's incidents) read the same table.
// The platform's own English texts are also put in Spanish wherever they
// stand inside a message, so that none reaches a user as it was thrown.
#pragma once

#include <QString>
#include <vector>

namespace qvn {

enum class TGrupoExcepcion
{
    Advertencia = 1,
    Error = 2,
    Ignorar = 3
};

enum class TComparacion
{
    Igual,
    Contiene,
    // The message in upper case contains the pattern (written in upper case).
    ContieneEnMayusculas
};

// How the shown text is made from the exception's message.
enum class TTextoRegla
{
    Fijo,               // the rule's text
    Traducir,           // "TRADUCIR: " + the message
    CampoSinValor,      // "¡Debe introducir un valor en el campo " + the field part + "!"
    SentenciaIncorrecta // the message with the rule's prefix and the line marker put in Spanish
};

struct TPatron
{
    TComparacion Comparacion;
    QString Texto;
};

struct TReglaExcepcion
{
    TGrupoExcepcion Grupo;
    std::vector<TPatron> Alguno; // any of them matches
    QString Tambien;             // and the message contains this too (when not empty)
    TTextoRegla Forma;
    QString Texto; // the fixed text, or the prefix a SentenciaIncorrecta rule replaces
    bool Reconstruir = false;
};

const std::vector<TReglaExcepcion> &TablaTraduccionExcepciones();

struct TTraduccionExcepcion
{
    QString Texto;
    QString Severidad; // "Advertencia", "Error" or "IGNORAR"
    bool Reconstruir = false;
};

TTraduccionExcepcion TraducirExcepcion(const QString &Mensaje);

// The text with every English message of the platform it holds put in
// Spanish, the values it names and what surrounds it kept.
QString TraducirTextosPlataforma(const QString &Texto);

} // namespace qvn
