// What the accounting operations share when they read and write the
// database: an amount of a row, the registers a caller may name, and the one
// transaction every write of the ledger runs in.
#pragma once

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReintentoBloqueo.h>
#include <platform/rtl/Decimal.h>
#include <platform/sql/SqlEngine.h>

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>

namespace qvn {

// The exact amount of a column (0 for NULL).
inline Decimal ImporteDe(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// Importe × Porcentaje / 100, exact.
inline Decimal PorcentajeDe(const Decimal &Importe, const Decimal &Porcentaje)
{
    return (Importe * Porcentaje).Divided(Decimal(100), 12);
}

// A register row's total from its bands: the bases, and the VAT and
// surcharge of the bands Cuotas names (a row of any kind that gives its values by name).
template <typename TFila> Decimal TotalBandas(const TFila &Factura, std::initializer_list<int> Cuotas = {1, 2, 3})
{
    Decimal total;
    for (int banda = 1; banda <= 3; ++banda)
        total += ImporteDe(Factura.value(QStringLiteral("BaseImponible") + QString::number(banda)));
    for (const int banda : Cuotas)
        total += ImporteDe(Factura.value(QStringLiteral("ImporteIVA") + QString::number(banda))) +
                 ImporteDe(Factura.value(QStringLiteral("ImporteRgo") + QString::number(banda)));
    return total;
}

// The upper bound of a destination or cost-centre range that bounds nothing.
inline const QString SinLimiteDestino = QString(20, u'z');

// A register's table as a caller names it: "EMITIDA" or "RECIBIDA", and nothing else.
inline QString TablaRegistro(const QString &Nombre)
{
    const QString tabla = Nombre.trimmed().toUpper();
    return tabla == u"EMITIDA" || tabla == u"RECIBIDA" ? tabla : QString();
}

// Runs Trabajo in a transaction that joins the caller's: a statement that
// fails (raised), or a Trabajo that answers false, undoes the whole unit of
// work and answers false. The failed statement's text is warned, or handed
// to Motivo when the caller reports it. A transaction that cannot begin
// (another workstation holds the file) asks whether to try again, at most
// 100 times.
template <typename F> bool EnTransaccionContable(F &&Trabajo, QString *Motivo = nullptr)
{
    for (int intento = 1;; ++intento) {
        TTransaccion transaccion;
        if (!transaccion.Iniciada()) {
            if (intento >= 100 || !PreguntarReintentoBloqueo())
                return false;
            continue;
        }
        try {
            if (!Trabajo()) {
                transaccion.Deshacer();
                return false;
            }
        } catch (const sql::SqlError &Error) {
            if (Motivo)
                *Motivo = Error.text();
            else
                MensajeAviso(Error.text());
            transaccion.Deshacer();
            return false;
        }
        return transaccion.Finalizar();
    }
}

} // namespace qvn
