/*
 * Turns a column-to-value map into one INSERT whose values travel apart from the text.
 */
#include "InsercionFilas.h"

#include <QStringList>

namespace qvn::bd {

void InsertarFila(const QString &Tabla, const QVariantMap &Fila, const TConexionSentencia &En)
{
    QStringList columnas, marcas;
    QVariantList valores;
    // One loop fills all three lists, keeping marks, columns and values aligned: A and B give "(A,
    // B) VALUES (?, ?)".
    for (auto it = Fila.cbegin(); it != Fila.cend(); ++it) {
        columnas << it.key();
        marcas << QStringLiteral("?");
        valores << it.value();
    }
    Ejecutar(QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + columnas.join(u", ") +
                 QStringLiteral(") VALUES (") + marcas.join(u", ") + QLatin1Char(')'),
             valores, En);
}

} // namespace qvn::bd
