// The movement types of the stock ledger: their codes and descriptions, and
// the classification helpers documents and the ledger test a movement with.
// Each helper takes a code or a text holding a description (read through
// CodigoTipoMovimiento first).
#pragma once

#include <QList>
#include <QString>

namespace qvn {

struct TTipoMovimiento
{
    QString Codigo;
    QString Descripcion;
};

// The seventeen types in their table order.
const QList<TTipoMovimiento> &TiposMovimiento();

// The code whose description occurs in the text (a later match in the table
// replaces an earlier one); "" when none occurs.
QString CodigoTipoMovimiento(const QString &Texto);
// The code of a text that is a code already, or of the description it holds.
QString CodigoDeTexto(const QString &Texto);

bool EsTipoMovimientoEntrada(const QString &Texto);
bool EsTipoMovimientoSalida(const QString &Texto);
bool EsTipoMovimientoProveedor(const QString &Texto);
bool EsTipoMovimientoVentaOFabricacion(const QString &Texto);
bool EsTipoMovimientoPrecioNeutro(const QString &Texto);
bool EsTipoMovimientoDefectuosas(const QString &Texto);
// How a movement of the code moves the stock, as the regeneration applies it:
// 1 adds its quantity, -1 takes it out, 0 leaves the stock (EDF, EEX, SEX, an
// inventory and any unknown code).
int SentidoStock(const QString &Codigo);

} // namespace qvn
