// Free routines about a grid's columns and about string lists, used by the
// units that read a grid's fields or walk "name=value" lists line by line.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

class TDBGrid;
class TField;

// The field of the first column with a field of that name (compared without regard to case); nullptr when none.
TField *ObtenerCampoColumnaGrid(const TDBGrid &Grid, const QString &NombreCampo);
// The field names of the columns that have a field, in column order, separated by ",".
void ListaCamposColumnasGrid(const TDBGrid &Grid, QString &Lista);
// Deletes the empty lines, walking from the last line to the first.
void EliminarLineasVacias(QStringList &Lineas);
// The name part of every line (before the first "=", the whole line without one), separated by ",".
void ListaNombresLista(const QStringList &Lineas, QString &Lista);
// ObtenerToken of one line of the list; empty beyond the last line.
void TokenLineaLista(const QStringList &Lineas, int IndiceLinea, int IndiceToken, QString &Token,
                     const QString &Separador);

} // namespace qvn
