// Shared helpers for texts, Name=Value lists and sections of INI-like texts,
// used by every unit. A line break is CR LF; Name=Value names match without
// regard to case and the value is everything after the first "=".
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qvn {

// The character with the highest code from 255 down to 0 absent from the text; empty when all occur.
QString CaracterNoUsado(const QString &texto);
int ContarSubcadena(const QString &subcadena, const QString &texto);
int ContarCaracter(QChar caracter, const QString &texto);
// Part number `indice` (from 0) of the text split at the separator ("|" when empty); empty beyond the last.
QString ObtenerToken(int indice, const QString &texto, const QString &separador);
// Counted from the end: 0 is the last part; an index beyond the first part gives the first.
QString ObtenerTokenDesdeFinal(int indice, const QString &texto, const QString &separador);
QString TextoEntre(const QString &texto, const QString &inicio, const QString &fin);
QString ReemplazarTodo(const QString &buscado, const QString &reemplazo, QString &texto);
// Replaces until no occurrence is left, also those a replacement forms.
QString ReemplazarRepetido(const QString &buscado, const QString &reemplazo, const QString &texto);
bool EsMinuscula(QChar caracter);
bool EsMayuscula(QChar caracter);
bool EsDigito(QChar caracter);
// Field names to titles: CodigoCliente -> Codigo Cliente, Recargo15 -> Recargo 15, NIFCliente unchanged.
QString SepararPalabras(const QString &identificador);
// CodigoCliente with 3 letters -> Cod.Cliente.
QString AbreviarTexto(const QString &texto, int letras);
// The short key a configuration parameter is stored under: the initials of
// every word but the last, then the last word ("Formato de Rejilla": "FRejilla").
QString GetAcronimoParametroCfg(const QString &Parametro);
// The memo's lines as a list indexed from 0; an invalid QVariant for an empty text.
QVariant MemoAVariant(const QString &memo);
QString Espacios(int cantidad);
QString QuitarSaltoFinal(const QString &texto);
// Lines of a text as a string list reads them (CR LF or LF; a final line
// break adds no line), and back, each line ending in CR LF.
QStringList LineasDeTexto(const QString &texto);
QString TextoDeLineas(const QStringList &lineas);
QString QuitarSufijo(const QString &texto, const QString &sufijo);
// The text between single quotes, every inner quote doubled: the one way a
// text value goes into SQL.
QString Entrecomillar(const QString &texto);
// A comma list typed by a user as the items of an SQL "IN": blanks around the
// values and empty values dropped, a text of two double quotes taken as empty,
// every value through Entrecomillar; '' (one empty value) when none is left,
// so "IN (" + list + ")" stays valid.
QString ListaEntrecomillada(const QString &texto);
// The texts between each "(" and the next ")", joined with ",".
QString TextoEntreParentesis(const QString &texto);
bool EsTextoVacio(const QString &texto);
QString NuevoGUID();
QString QuitarDuplicados(const QString &texto, const QString &separador);
QString OrdenarLineas(const QString &texto);

// Name=Value texts and lists.
QString ValorParametro(const QString &nombre, const QString &texto);
QString ValorParametroDef(const QString &nombre, const QString &texto, const QString &defecto);
void AsignarValorParametro(const QString &nombre, const QString &valor, QString &texto);
QString ValorLista(const QString &nombre, const QStringList &lista);
void AsignarValorLista(const QString &nombre, const QString &valor, QStringList &lista);

// Sections of INI-like texts.
QString SeccionTexto(const QString &seccion, const QString &texto);
QString ReemplazarSeccionTexto(const QString &seccion, const QString &texto, const QString &contenido);
// The names of the bracketed sections, each followed by CR LF.
QString GetSeccionesTexto(const QString &texto);

// Turns a text into an SQL identifier; true when nothing had to change.
bool NormalizarIdentificador(const QString &texto, QString &resultado);
bool EsErrorTablaInexistente(const QString &textoError);

} // namespace qvn
