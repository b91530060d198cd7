// Copying the active rows of a table, and the lines of each of its header
// rows, into another company's database. A company receives its whole copy
// in one transaction on its database: a failure anywhere leaves it as it was.
#pragma once

#include <QList>
#include <QString>

namespace qvn {

class TQVNTable;

struct TModoCopia
{
    // The mode handed to TModuloDatos::CopiarRegistros: "Agregar/Sustituir",
    // "Agregar" or "Sustituir".
    QString Modo;
    // Headers and their lines as whole documents (only with "Agregar/Sustituir"
    // or "Agregar"): a document already in the destination is replaced whole
    // or left whole, never mixed.
    bool Consistencia = false;
};

// Copies the rows of Cabecera's range and filter, then for each of its rows
// the rows of each lines table (detail tables of Cabecera; null entries are
// skipped) into company CodigoEmpresa; a destination table missing there is
// created first. Raises on failure;
// the company's database is then as it was before the call.
void CopiarRegistrosAEmpresa(int CodigoEmpresa, TQVNTable *Cabecera, const QList<TQVNTable *> &Lineas,
                             const TModoCopia &Modo);

} // namespace qvn
