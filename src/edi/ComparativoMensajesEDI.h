// The data of the comparison of stored customer messages with the
// customer's pending orders, without its window: for every requested
// delivery of a message within a window of dates, the quantity asked and
// what the pending order lines of the article and delivery address due that
// day still wait for, the pending order lines due between two deliveries
// ("En Pedido"), and optionally those of articles the message does not name
// ("Pedido sin mensaje"). The header table is the message listing's
// (ListadoMensajesEDI.h).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qvn {

class TDataSet;

const QString &EstructuraLineasComparativoEDI();

struct TSeleccionComparativoEDI
{
    QString Desde, Hasta = QString(20, u'z');
    QDateTime DesdeFechaEntrega, HastaFechaEntrega;
    bool ArticulosQueNoVienen = false;
};

// The delivery window of a message date: a week before it to the last day
// of the month three months later.
void VentanaComparativoEDI(const QDate &Fecha, QDate &Desde, QDate &Hasta);

// Fills both (new) tables; answers the header rows written.
int RellenarComparativoMensajesEDI(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionComparativoEDI &Seleccion);

} // namespace qvn
