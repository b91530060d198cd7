// A quotation made from another one, once the header and lines are copied
// under the new number: as a plain copy (a chain of its own) or as a
// revision, which replaces the quotation it was made from. The new one starts
// "Ofertada" with its new dates and defaults, a revision's source becomes
// "Sustituida" with its open lines, and the source lines' auxiliary routes
// (not their margins) follow under the new number. No widgets; the caller
// runs it in the unit of work of the copy.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QStringList>
#include <QVariant>

namespace qvn {

// A new quotation's validity: its date plus the days of its month (31/1 → 3/3 in a common year).
QDate ValidezNuevaOferta(const QDate &Fecha);
// The new quotation's origin: 0 for a plain copy; for a revision the
// source's own origin when it has one, else the source.
int OrigenNuevaOferta(bool Revision, int NumeroFuente, int OrigenFuente);

struct TNuevaOferta
{
    int NumeroFuente = 0;
    int Numero = 0;
    int Origen = 0;
    bool Revision = false;
    QDate Fecha;
    QVariant CodigoFPago;
    Decimal PorcentajeIVAPortes, PorcentajeRgoPortes;
};

// Sets up the copied quotation and, for a revision, replaces its source; the
// auxiliary-route rows that could not be copied, one "TABLE document" each.
// A failed statement raises sql::SqlError (the caller undoes its unit).
QStringList PrepararNuevaOferta(const TNuevaOferta &Nueva);

} // namespace qvn
