// What a company's database holds from the moment it is made: every table of
// the installation's structure file that lives in a company database (lists
// and queries only read, and never create the table they miss), and the print
// formats the installation brings in IMPRESOS.TXT beside DATABASE.TXT, so that
// its order, delivery note, invoice and quotation print before anyone has
// written a format. IMPRESOS.TXT holds one format a block: a line
// "IMPRESO/Codigo/Descripcion/TipoDocumento/Modo/Formato" and then the lines
// of its instructions.
#pragma once

#include <QList>
#include <QString>

namespace qvn {

struct TImpresoInstalacion
{
    QString Codigo;
    QString Descripcion;
    QString TipoDocumento;
    QString Modo;
    QString Formato;
    QString Instrucciones; // CR LF separated, as the formats window keeps them
};

// The formats of an IMPRESOS.TXT text, in their order; lines before the first
// "IMPRESO/" line and a heading without its code are left out.
QList<TImpresoInstalacion> LeerImpresosInstalacion(const QString &Texto);

// Creates the tables and writes the formats into the new database NombreBD,
// all in one transaction; false, with the reason shown, when one fails.
bool PreparacionEmpresaNuevaOK(const QString &NombreBD);

} // namespace qvn
