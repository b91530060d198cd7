/*
 * Builds one SELECT over the customers and one over the suppliers, joins them with UNION ALL and
 * copies each row into a TRelacionGNE. The document counts are subqueries whose date bounds are
 * positional parameters, so the SQL text and the value list grow together and in the same order.
 * Both halves must keep the same columns in the same places for the union to work.
 */
#include "RelacionesGaiaNet.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>

namespace qvn {

namespace {

// The count of a partner's documents of one table in the range, or 0 when the company has no such table.
QString CuentaDocumentosGNE(const char *Tabla, const char *Socio, const char *Maestro, const char *Nombre)
{
    const QString tabla = QString::fromLatin1(Tabla);
    // The constant keeps the column and its name, so the union still matches, but it brings no
    // placeholders.
    if (!ExisteTabla(tabla))
        return QStringLiteral("0 AS ") + QLatin1String(Nombre);
    return QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %1.%2 = %3.Codigo AND %1.Fecha >= ? AND %1.Fecha < ?) AS %4")
        .arg(tabla, QLatin1String(Socio), QLatin1String(Maestro), QLatin1String(Nombre));
}

} // namespace

int ColorEstadoGNE(const QString &EstadoGNE)
{
    // Blank or unknown states fall through to 1, while " v " counts as "V".
    const QString estado = EstadoGNE.trimmed().toUpper();
    return estado == u"V" ? 3 : estado == u"A" ? 2 : 1;
}

QList<TRelacionGNE> RelacionesGaiaNet(const QDate &Desde, const QDate &Hasta)
{
    // The upper bound is the start of the day after Hasta and is excluded: with Hasta 31 March, a
    // document of 31 March 23:59 counts and one of 1 April 00:00 does not.
    const QDateTime desde(Desde, QTime(0, 0)), hasta(Hasta.addDays(1), QTime(0, 0));
    const auto parte = [&](const char *Relacion, const char *Maestro, const char *Socio,
                           std::initializer_list<const char *> Tablas, QVariantList &Valores) {
        QStringList cuentas;
        // Paired with Tablas by position, so each list must go orders, delivery notes, invoices
        // and hold no more than three tables.
        const char *nombres[] = {"Pedidos", "Albaranes", "Facturas"};
        int i = 0;
        for (const char *tabla : Tablas) {
            cuentas << CuentaDocumentosGNE(tabla, Socio, Maestro, nombres[i++]);
            // A real count starts with "(" and has two placeholders; the constant starts with "0"
            // and has none, so it must add no values.
            if (!cuentas.last().startsWith(u'0'))
                Valores << desde << hasta;
        }
        return QStringLiteral("SELECT '%1' AS Relacion, Codigo, Nombre, CIF, EstadoGNE, FechaEstadoGNE, %2 FROM %3")
            .arg(QLatin1String(Relacion), cuentas.join(QStringLiteral(", ")), QLatin1String(Maestro));
    };
    QVariantList valores;
    // The customer half is built first because its values must precede those of the suppliers, as
    // in the joined text.
    const QString clientes = parte("Cliente", "CLIENTE", "CodigoCliente", {"PEDIDO", "ALBARAN", "FACTURA"}, valores);
    const QString proveedores =
        parte("Proveedor", "PROVEEDR", "CodigoProveedor", {"PEDIDOC", "ENTRADA", "FACTURAC"}, valores);
    QList<TRelacionGNE> relaciones;
    for (const QVariantMap &f : bd::Filas(clientes + QStringLiteral(" UNION ALL ") + proveedores, valores)) {
        TRelacionGNE r;
        r.Relacion = f.value(QStringLiteral("Relacion")).toString();
        r.Codigo = f.value(QStringLiteral("Codigo")).toInt();
        r.Nombre = f.value(QStringLiteral("Nombre")).toString();
        r.CIF = f.value(QStringLiteral("CIF")).toString();
        r.EstadoGNE = f.value(QStringLiteral("EstadoGNE")).toString();
        r.FechaEstadoGNE = f.value(QStringLiteral("FechaEstadoGNE")).toDateTime();
        r.Pedidos = f.value(QStringLiteral("Pedidos")).toInt();
        r.Albaranes = f.value(QStringLiteral("Albaranes")).toInt();
        r.Facturas = f.value(QStringLiteral("Facturas")).toInt();
        relaciones << r;
    }
    return relaciones;
}

} // namespace qvn
