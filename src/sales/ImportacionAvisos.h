// Resolved service notices (AVISO) billed through a delivery note, without a
// window: per notice a description line from the service parameters'
// template, then, as those parameters say, its work order's labour (one
// total line or a line per part, with the expenses), material parts priced
// by the customer's range terms, and outside work received for the order.
// The note (new or the one on screen) is written by GenerarAlbaran with its
// stock movements, each notice linked to it in RELACION and its net weight
// set, all in one unit of work joining the caller's: nothing is linked or
// weighed when the note could not be written.
//
// Amounts are exact and rounded in the invoicing customer's currency. A
// labour line's price is the rate behind its amount: the part's own rate,
// the hours-weighted average on the total line (0 without hours), or
// PARAFABR.PrecioHoraMO when labour is billed "Por Defecto", which then
// prices the hours too. Material lines leave from the exit warehouse.
#pragma once

#include <QStringList>
#include <QVariantMap>

namespace qvn::importacionavisos {

// The description of a notice: the template's parts (split at "+"), each a
// literal between double quotes or one of the notice's names, each preceded
// by a blank; empty for an empty template.
QString DescripcionAviso(const QString &Plantilla, const QVariantMap &Aviso, const QString &DescripcionArticulo);

struct TImportacion
{
    int NumeroAlbaran = 0; // the note on screen, or the new note's proposed number
    bool Nuevo = false;
    int FormaPagoSerie = 0;
    QString ModalidadIVASerie;
    QStringList Avisos; // the notices picked, in order
};

// The note's number, or 0 when nothing was written (the reason told).
int ImportarAvisos(const TImportacion &Importacion);

} // namespace qvn::importacionavisos
