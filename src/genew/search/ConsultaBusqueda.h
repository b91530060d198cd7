// The SELECT of the general record search, built from what the user typed:
// the search text (comprehensive words, "&" restrictive words, "*" direct
// values of the leading columns, "Buscar en <column>>>" words of one column),
// the per-column values (equal, ">" from, "<" to, "a..b" range, "**"
// pattern, leading "¬" negation) and the caller's restriction. Every typed
// text reaches the SQL quoted, with the LIKE metacharacters the user typed
// escaped, so "**" is the only wildcard a user can write. No widgets.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// The start of the search box's text while a limited search names its columns.
inline const QString kBuscarEn = QStringLiteral("Buscar en ");

// A column line of the searchable columns: name, field type and length
// separated by commas ("Nombre,ftString,50").
struct TCampoBusqueda
{
    QString Nombre;
    QString Tipo;
};
QList<TCampoBusqueda> CamposDeLista(const QStringList &ListaCampos);

// A typed value as the server reads it in a comparison with the column: a
// decimal comma as a point ("ftFloat", "ftBCD"), a date typed in the user's
// format in FormatoFechaSQL, a time of a "Hora" column on the empty date
// ("ftDateTime"); other values, and values that do not read, as typed.
QString ValorSQLCampo(const QString &Campo, const QString &TipoCampo, const QString &Valor);

// "%", "_" and "[" as "[%]", "[_]" and "[[]": the text matches only itself in a LIKE.
QString EscaparComodinesLike(const QString &Texto);
// Letters A to Z lower-cased, accented vowels unaccented, then every vowel as
// "[aá]" ... "[uú]", so that a LIKE pattern matches it with or without accent.
QString PlegarVocales(const QString &Texto);
// A word as the LIKE pattern between its "%": "Like:" removed, metacharacters
// escaped, vowels folded, "**" as "%".
QString PatronPalabra(const QString &Palabra);

// The search modes the text of the search field chooses.
enum class TModoBusqueda
{
    Comprehensiva,
    Restrictiva,
    Directa,
    Limitada
};
TModoBusqueda ModoDeTexto(const QString &Texto);
// The column of "Buscar en <column>>> words"; empty in the other modes.
QString ColumnaLimitada(const QString &Texto);

// Direct search: FiltroCamposInicial (one "Column=" line per column) with
// the values after "*", split at ";" and ",", given to the leading columns.
QStringList AsignarValoresDirectos(const QString &Texto, const QStringList &FiltroCamposInicial);

// One per-column value split into its bounds.
struct TValorCampo
{
    bool Negado = false;
    bool Patron = false; // a "**" pattern: Desde holds it
    bool ConDesde = false;
    bool ConHasta = false;
    QString Desde;
    QString Hasta;
};
TValorCampo AnalizarValorCampo(const QString &Valor);

// Checks each per-column value by its column's type, with the column's name
// split into words as caption of the warnings; false at the first refusal.
// Date columns are checked in the user's date format.
bool ValidarValoresCampos(const QStringList &FiltroCampos, const QStringList &ListaCampos);

// The condition of the per-column values (Name=Value lines) over the
// columns of ListaCampos; dates go in FormatoFechaSQL.
QString CondicionFiltroCampos(const QStringList &FiltroCampos, const QStringList &ListaCampos);
// The condition of the words (comma-separated, "&" in front joins them with
// AND) over the text of the given columns; empty without columns or words.
QString CondicionPalabras(const QStringList &LineasCampos, const QString &Palabras);

struct TConsultaBusqueda
{
    QString NombreTabla;
    QString FiltroRestrictivo;
    QString CamposVisibles; // empty: every column
    QStringList ListaCampos;
    QStringList FiltroCampos;
    QString Texto;        // the search field
    QString NumeroMaximo; // "Número Máximo de Registros a Mostrar"
    QString CamposIndice; // the primary key's columns, ","-separated
};
// The whole SELECT of a search.
QString SentenciaBusquedaGeneral(const TConsultaBusqueda &Consulta);

} // namespace qvn
