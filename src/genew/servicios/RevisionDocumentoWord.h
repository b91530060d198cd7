// The Word document attached to a document header: opened for editing, or
// created from a template the user picks and filled with the header's and
// lines' values, then stored back with the row once the user says the
// editing is done (the desktop's word processor returns at once, so the
// program cannot tell by itself).
#pragma once

#include <QString>
#include <functional>

namespace qvn {

class TDataSet;
class TModuloDatos;
class TQVNTable;

// Name=Value lines of every header field, then one "Linea=" line per row of
// Lineas (when given; its position is kept) with Name=Value pairs each
// followed by "|". Decimals as "#,###.##", an empty date-time as "", line
// breaks inside line values as "·".
QString VariablesDocumentoWord(TDataSet *Cabecera, TDataSet *Lineas);

// The header's document (BLOBTAB, IdObjeto "DocumentoWord", keyed by the
// text of the header's first field) opened for editing; without one, offers
// to create it from a template. Stored back after the user confirms.
void CreacionRevisionDocumentoWord(TModuloDatos &Modulo, TQVNTable *TablaCabecera, TQVNTable *TablaLineas);

// The open-file dialog for the template: the chosen file, "" when cancelled. Tests replace it.
std::function<QString(const QString &Titulo, const QString &Filtro)> &DialogoPlantillaWord();

inline const QString PreguntaDocumentoWordTerminado =
    QStringLiteral("El documento Word se ha abierto para su edición. Cuando haya terminado de modificarlo, guárdelo "
                   "y ciérrelo. ¿Desea almacenar ahora el documento en el registro?");

} // namespace qvn
