// The prompts of a stored statement's parameters, shared by the custom report
// runner and the stored query runner: one entry per parameter occurrence with
// its display name and initial text; a repeated occurrence (named with "_")
// is hidden and takes the value typed for its first one. "$", "#" and "&"
// values are bound as parameters; a "*" list is put into the text quoted
// value by value, whole tokens only.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qvn {

class TADOQuery;

struct TParametroConsulta
{
    QString Entrada;     // as listed, without default: "$Nombre", "#Cant_1"
    QString ConDefecto;  // as listed with its default: "&Desde(DiaActual)"
    QString Nombre;      // without markers: the edit box is "ed" + Nombre
    QString Inicial;     // the prompt's first text
    bool Oculto = false; // a repeat: no prompt of its own
    QChar Tipo() const { return Entrada.isEmpty() ? QChar() : Entrada.at(0); }
};

std::vector<TParametroConsulta> ParametrosConsulta(const QString &Sentencia);
int ParametrosVisibles(const std::vector<TParametroConsulta> &Parametros);

// The values in entry order: a hidden entry takes the text of the prompt
// named by its part before "_" (Textos holds each entry's box text).
QStringList ValoresParametros(const std::vector<TParametroConsulta> &Parametros, const QStringList &Textos);

// Checks "#" numbers and "&" dates of the visible entries, warning for each
// wrong one; the caption is the name split into words (with the default when
// ConDefectoEnTitulo). False when any failed.
bool ValidarValoresParametros(const std::vector<TParametroConsulta> &Parametros, const QStringList &Valores,
                              bool ConDefectoEnTitulo);

// Gives the query its statement with the values: defaults dropped and
// "$", "#", "&" bound (through the data module's binding), then every "*"
// token replaced by its value as a quoted list.
void PrepararConsultaParametros(TADOQuery &Query, const QString &Sentencia,
                                const std::vector<TParametroConsulta> &Parametros, const QStringList &Valores);

} // namespace qvn
