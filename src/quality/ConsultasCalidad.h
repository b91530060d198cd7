// The reads of the quality rules and forms over tables that other modules
// keep (receipts, orders, work orders, purchase orders) and may not have
// made yet: a missing table reads as no rows, and a failing read as its
// neutral answer (no rows, no value), never as an error of the caller.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace qvn {

QList<QVariantMap> FilasCalidad(const QString &Sentencia, const QVariantList &Valores = {});
// The first row; empty when there is none.
QVariantMap FilaCalidad(const QString &Sentencia, const QVariantList &Valores = {});
// The first value of the first row; invalid when there is none.
QVariant ValorCalidad(const QString &Sentencia, const QVariantList &Valores = {});

} // namespace qvn
