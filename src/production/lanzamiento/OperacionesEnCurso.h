// The operations in progress of an article's open manufacturing orders,
// without a window: per order a header line and the lines of planned,
// finished, defective, recoverable, at-the-subcontractor and
// waiting-before-the-next-operation quantities, column k holding the
// order's k-th operation (at most 25) with its progress grade. And the two
// corrections the query offers: the inventory between two operations (a
// work report of the difference) and the order's planned quantity.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace qvn {

struct TLineaOperacionesEnCurso
{
    QString Clave; // the order in eight digits and the line's label
    int NumeroOrden = 0;
    QString Descripcion;
    QList<Decimal> Valores; // one per column in use
    QStringList Grados;
};

struct TOperacionesEnCurso
{
    static constexpr int MaximoColumnas = 25;
    QStringList Titulos; // "sequence - description" of each column in use
    QList<TLineaOperacionesEnCurso> Lineas;
};

TOperacionesEnCurso CargarOperacionesEnCurso(const QString &CodigoArticulo);

// The inventory before the operation of Secuencia corrected from Actual to
// the typed Nueva: a counted work report of the difference for operator
// 9999. False, recording nothing, when Nueva is not a number.
bool CorregirInventarioOperacion(int NumeroOrden, int Secuencia, const Decimal &Actual, const QString &Nueva,
                                 const QString &Grado);

} // namespace qvn
