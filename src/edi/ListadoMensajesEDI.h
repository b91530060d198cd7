// The data of the message document listing without its window: the
// structure texts of the print engine's header and line tables and their
// filling, one document per stored customer message of a range of numbers,
// its lines numbered from 1, the article, order and delivery-note columns
// printed once per run of lines of one article and delivery point, and a
// late line's arrears (what the customer's pending order lines of the
// article due by the message date still wait for).
#pragma once

#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <QVariantMap>

namespace qvn {

class TDataSet;

const QString &EstructuraCabeceraMensajesEDI();
const QString &EstructuraLineasMensajesEDI();

struct TSeleccionMensajesEDI
{
    QString Desde, Hasta = QString(20, u'z');
    bool SoloAtrasos = false; // only late and urgent lines
};

// The messages of a range of numbers, in number order, with their
// customer's name and address (empty for a customer not found).
QList<QVariantMap> MensajesListadoEDI(const QString &Desde, const QString &Hasta);
// A message's header row: its customer, one copy and the letterhead.
void CabeceraListadoMensajeEDI(TDataSet &Temporal, const QVariantMap &Mensaje);

// Fills both (new) tables; answers the header rows written.
int RellenarListadoMensajesEDI(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionMensajesEDI &Seleccion);

// The pending quantity of the customer's order lines of the article due on or before the date.
Decimal CantidadAtrasoMensajeEDI(int CodigoCliente, const QString &CodigoArticulo, const TDateTime &Fecha);

} // namespace qvn
