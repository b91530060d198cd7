// What every reader and writer of the customer-article and analysis-group
// terms (CLIEARTI with its bands CLIEARTR, GACLIART with GACLIARR) keeps
// alike: when a value of the terms counts, the SQL that tells whether a row
// holds any terms, and how a new band is numbered and filled.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qvn {

class TDataSet;
class TQVNTable;

// A value of the terms overrides the article's, its rate's or the group's
// only when present: a text not empty, a number not zero (EsCero), a date
// not empty; Null never.
bool ValorEspecificacionPresente(const QVariant &Valor);

// The SQL expression ("SI"/"NO") of whether the row under Alias holds terms:
// for CLIEARTI (Grupo false) its texts, flags and codes not empty or its
// price, discounts and commission not zero; for GACLIART (Grupo true) its
// account and optimal-batch flag, price, discounts and commission. Packaging,
// the quality certificate and the EDI settings do not count.
QString SentenciaHayEspecificacion(const QString &Alias, bool Grupo);

// A band added in a record master is valid for every day and quantity.
inline const QDateTime DesdeFechaBandaPorDefecto{QDate(1900, 1, 1), QTime(0, 0)};
inline const QDateTime HastaFechaBandaPorDefecto{QDate(9940, 12, 31), QTime(0, 0)};
inline const Decimal HastaCantidadBandaPorDefecto{999999999};
void AsignarBandaPorDefecto(TDataSet *Banda);
// The number of a new band: the highest of its pair (the band's key columns
// as they stand) plus 1; 1 for the pair's first.
int NumeroBanda(TQVNTable *Bandas);

} // namespace qvn
