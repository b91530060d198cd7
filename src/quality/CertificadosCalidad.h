// The quality certificates' data, without a window: for the documents and
// batches chosen, the inspection reports behind them, one certificate per
// document with its reports summed and each characteristic's lowest minimum
// and highest maximum, or one per report; each with the inspected goods, the
// order's materials and the delivery-note lines that carried its batch.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

class TDataSet;

const QString &EstructuraCabeceraCertificados();
const QString &EstructuraLineasCertificados();

struct TSeleccionCertificados
{
    // Document keys, one a line: a reference, two joined by "," (a range), or "Todos".
    QStringList Documentos{QStringLiteral("Todos")};
    // Batches, one a line, or "Todos".
    QStringList Lotes{QStringLiteral("Todos")};
    // Delivery-note lines "note/line" joined by ",".
    QString LineasAlbaran;
    bool Agrupar = true;
};

// Empties both tables and fills them; answers the certificates written.
int RellenarCertificadosCalidad(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionCertificados &Seleccion,
                                const std::function<bool()> &Cancelado = {});

} // namespace qvn
