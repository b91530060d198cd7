/*
 * Builds the SQL text and the bound values of the sales queries, and runs nothing itself. A caller
 * first passes the typed ranges through RangosConsultaValidos, because the builders convert them
 * without reporting a bad value. The note, note-line and order builders take their values from
 * ValoresRangos and their WHERE from CondicionRangos, so the parameter names in those two must
 * agree; the invoice builder writes its ranges into the text through CondicionRangoSQL. In each
 * statement the analysis groups' join goes before the WHERE and their condition after the ranges.
 * ImporteTotales reads single amounts out of a totals text.
 */
#include "ReglasConsultaVentas.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/SesionAplicacion.h>

namespace qvn {

namespace {

// Text that is empty or not a number gives 0 with no sign of failure, which is why the ranges are
// checked before a statement is built. " 12 " gives 12.
qint64 EnteroTecleado(const QString &Texto)
{
    return Texto.trimmed().toLongLong();
}

// The ranges' values under the names the statements use.
QList<QPair<QString, QVariant>> ValoresRangos(const TRangosConsultaVentas &Rangos)
{
    // Each name here is a placeholder of CondicionRangos without its colon; renaming one means
    // renaming the other. Numbers and dates are bound as typed values, so the comparison doesn't
    // depend on how the user wrote them.
    return {{QStringLiteral("DesdeNumero"), EnteroTecleado(Rangos.DesdeNumero)},
            {QStringLiteral("HastaNumero"), EnteroTecleado(Rangos.HastaNumero)},
            {QStringLiteral("DesdeCliente"), EnteroTecleado(Rangos.DesdeCliente)},
            {QStringLiteral("HastaCliente"), EnteroTecleado(Rangos.HastaCliente)},
            {QStringLiteral("DesdeFecha"), TextoAFechaHora(Rangos.DesdeFecha).ToQDateTime()},
            {QStringLiteral("HastaFecha"), TextoAFechaHora(Rangos.HastaFecha).ToQDateTime()}};
}

// The ranges on the document's number, customer and date (Alias "A", "P").
QString CondicionRangos(const QString &Alias, const QString &Numero)
{
    const QString a = Alias + u'.';
    // Both ends are inclusive. The text opens the WHERE, so joins must be placed before it and
    // every later condition must bring its own AND. With "A" and "NumeroAlbaran" it begins "WHERE
    // A.NumeroAlbaran >= :DesdeNumero AND A.NumeroAlbaran <= :HastaNumero".
    return QStringLiteral("  WHERE ") + a + Numero + QStringLiteral(" >= :DesdeNumero  AND ") + a + Numero +
           QStringLiteral(" <= :HastaNumero  AND ") + a + QStringLiteral("CodigoCliente >= :DesdeCliente  AND ") + a +
           QStringLiteral("CodigoCliente <= :HastaCliente  AND ") + a + QStringLiteral("Fecha >= :DesdeFecha  AND ") +
           a + QStringLiteral("Fecha <= :HastaFecha");
}

// WhereGruposAnalisis comes without a leading AND, which is added here; with no groups chosen
// nothing is added, as a lone AND would break the statement.
QString CondicionGruposAnalisis(const TRangosConsultaVentas &Rangos)
{
    return Rangos.WhereGruposAnalisis.isEmpty() ? QString() : QStringLiteral(" AND ") + Rangos.WhereGruposAnalisis;
}

// The currency's abbreviation: the base one (bound) in base currency, else the document's.
QString AbreviaturaMoneda(const QString &Alias, bool EnMonedaBase, QList<QPair<QString, QVariant>> &Valores)
{
    if (EnMonedaBase) {
        // The value is appended only in the branch whose text names :MonedaBase, so the list and
        // the statement stay in step.
        Valores.append({QStringLiteral("MonedaBase"), SesionAplicacion.AbreviaturaMonedaBase});
        // The CAST gives the column a type, which a parameter standing alone in a select list
        // doesn't have.
        return QStringLiteral("CAST(:MonedaBase AS VARCHAR(10)) AS AbreviaturaMoneda");
    }
    // A subselect and not an inner join: a document whose currency isn't in MONEDA is still
    // listed, with a null abbreviation.
    return QStringLiteral("(SELECT MO.Abreviatura FROM MONEDA MO WHERE MO.Codigo = ") + Alias +
           QStringLiteral(".CodigoMoneda) AS AbreviaturaMoneda");
}

// The result is a SQL literal with its quotes, ready to be the second argument of the totals
// functions; it is fixed text, so it needs no binding.
QString OpcionTotales(bool EnMonedaBase)
{
    return EnMonedaBase ? QStringLiteral("'EnMonedaBase'") : QStringLiteral("''");
}

} // namespace

// Each end is checked by itself, and the two ends are not compared: a range from 9 to 3 passes
// here, and its query then finds no rows.
bool RangosConsultaValidos(const TRangosConsultaVentas &Rangos, const QString &Fecha, const QString &Numero)
{
    if (!EsFechaValida(Rangos.DesdeFecha, QStringLiteral("Desde Fecha ") + Fecha) ||
        !EsFechaValida(Rangos.HastaFecha, QStringLiteral("Hasta Fecha ") + Fecha))
        return false;
    // The order of this array is the order of the checks, and so decides which label is warned
    // about when several boxes are wrong.
    const QPair<QString, QString> enteros[] = {{Rangos.DesdeCliente, QStringLiteral("Desde Cliente")},
                                               {Rangos.HastaCliente, QStringLiteral("Hasta Cliente")},
                                               {Rangos.DesdeNumero, QStringLiteral("Desde Nº ") + Numero},
                                               {Rangos.HastaNumero, QStringLiteral("Hasta Nº ") + Numero}};
    for (const auto &[texto, nombre] : enteros)
        if (!EsEnteroValido(texto, nombre))
            return false;
    return true;
}

QString CondicionTipoAlbaranes(const QString &Tipo, bool ControlAlmacenes, const QString &Prefijo)
{
    if (!ControlAlmacenes)
        return {};
    // "A." gives A.CodigoAlmacenEntrada; an empty prefix gives the bare column, for a statement
    // that uses no alias.
    const QString campo = Prefijo + QStringLiteral("CodigoAlmacenEntrada");
    // Consignment notes move the goods into a warehouse of the customer's.
    if (Tipo == u"Normales")
        return QStringLiteral(" AND (") + campo + QStringLiteral(" = ''      OR ") + campo +
               QStringLiteral(" IS NULL)");
    // The exact opposite of the condition for "Normales", so a note belongs to one of the two
    // types and never to both.
    if (Tipo == u"Consignacion")
        return QStringLiteral(" AND ") + campo + QStringLiteral(" <> '' AND ") + campo + QStringLiteral(" IS NOT NULL");
    return {};
}

TSentenciaConsulta SentenciaConsultaAlbaranes(const TRangosConsultaVentas &Rangos, bool EnMonedaBase,
                                              const QString &TipoAlbaranes, bool ControlAlmacenes)
{
    TSentenciaConsulta s;
    // The ranges must be assigned before the text is built: AbreviaturaMoneda appends :MonedaBase
    // to this same list while the text is put together, and a later assignment would lose it.
    s.Valores = ValoresRangos(Rangos);
    // NULL invoice numbers count as 0 in the MIN, so a note with lines invoiced in 7 and one not
    // invoiced gives 0, while lines in 7 and 9 give 7. A note without lines gives NULL. The two
    // CAST(0 AS FLOAT) columns only reserve numeric fields in the result. An agent code of 0
    // leaves NombreAgente null and keeps the note in the list.
    s.Texto = QStringLiteral("SELECT A.*, dbo.fnZembro_CalculaTotalesAlbaran(A.NumeroAlbaran, ") +
              OpcionTotales(EnMonedaBase) +
              QStringLiteral(") as TotalesAlbaran, (SELECT MIN(ISNULL(NumeroFactura,0)) FROM LALBARAN WHERE "
                             "LALBARAN.NumeroAlbaran = A.NumeroAlbaran) as NumeroFactura, CAST(0 AS FLOAT) AS "
                             "BaseImponible, CAST(0 AS FLOAT) AS TotalAlbaran, ") +
              AbreviaturaMoneda(QStringLiteral("A"), EnMonedaBase, s.Valores) +
              QStringLiteral(", (SELECT AG.Nombre FROM AGENTE AG WHERE AG.Codigo = A.CodigoAgente AND "
                             "A.CodigoAgente > 0) AS NombreAgente FROM ALBARAN A") +
              Rangos.JoinGruposAnalisis + CondicionRangos(QStringLiteral("A"), QStringLiteral("NumeroAlbaran")) +
              CondicionTipoAlbaranes(TipoAlbaranes, ControlAlmacenes, QStringLiteral("A.")) +
              CondicionGruposAnalisis(Rangos);
    return s;
}

TSentenciaConsulta SentenciaConsultaDetalleAlbaranes(const TRangosConsultaVentas &Rangos, const QString &DesdeArticulo,
                                                     const QString &HastaArticulo, bool EnMonedaBase,
                                                     const QString &TipoAlbaranes, bool ControlAlmacenes)
{
    TSentenciaConsulta s;
    s.Valores = ValoresRangos(Rangos);
    // The article codes are bound as the text typed, neither trimmed nor converted, unlike the
    // customer and number ranges.
    s.Valores.append({QStringLiteral("DesdeArticulo"), DesdeArticulo});
    s.Valores.append({QStringLiteral("HastaArticulo"), HastaArticulo});
    // The inner join gives one row for each line, so a note without lines doesn't appear. The
    // number, customer and date ranges act on the note (A) and the article range on the line (L).
    // The article condition starts with AND and therefore has to follow CondicionRangos.
    s.Texto = QStringLiteral("SELECT A.NumeroAlbaran, A.Fecha, L.Linea, L.CodigoAlmacenSalida, L.CodigoArticulo, "
                             "L.Descripcion, L.DescripcionAmpliada, L.Cantidad, L.Precio, L.Dto1, L.Dto2, L.Dto3, "
                             "L.Importe, L.PorcentajeIVA, L.PorcentajeRgo, L.NumeroLote, L.NumeroMovimiento, "
                             "L.NumeroRegistro, L.LineaRegistro, L.NumeroFactura, L.Comision, L.Version, "
                             "L.NumeroBultos, L.NumeroMovimientoEntrada, L.UltimoEnvioAceptado, L.TipoComision, "
                             "L.Cantidad2, L.Unidades, A.CodigoCliente, A.Nombre, A.CodigoMoneda, A.Cambio, "
                             "A.SuPedido, ") +
              AbreviaturaMoneda(QStringLiteral("A"), EnMonedaBase, s.Valores) +
              QStringLiteral(", (SELECT NA.Nombre FROM NALMACEN NA WHERE NA.Codigo = L.CodigoAlmacenSalida) AS "
                             "NombreAlmacenSalida FROM LALBARAN L INNER JOIN ALBARAN A ON L.NumeroAlbaran = "
                             "A.NumeroAlbaran") +
              Rangos.JoinGruposAnalisis + CondicionRangos(QStringLiteral("A"), QStringLiteral("NumeroAlbaran")) +
              QStringLiteral("  AND L.CodigoArticulo >= :DesdeArticulo  AND L.CodigoArticulo <= :HastaArticulo") +
              CondicionTipoAlbaranes(TipoAlbaranes, ControlAlmacenes, QStringLiteral("A.")) +
              CondicionGruposAnalisis(Rangos);
    return s;
}

// The names are result columns of SentenciaConsultaFacturas, two of them (BaseImponible and
// ImporteIVA) being sums computed there; a column renamed in that statement must be renamed here.
// The separate BaseImponible1 to 3 and ImporteIVA1 to 3 are not in the list. It is built once, on
// first use, and shared by reference.
const QStringList &ColumnasImporteFactura()
{
    static const QStringList columnas = {
        QStringLiteral("ImporteBruto"),        QStringLiteral("ImportePortes"),
        QStringLiteral("ImporteDtoPPago"),     QStringLiteral("ImporteRgoFinanciacion"),
        QStringLiteral("ImporteDtoComercial"), QStringLiteral("ImporteDtoEspecial"),
        QStringLiteral("TotalFactura"),        QStringLiteral("BaseImponible"),
        QStringLiteral("ImporteIVA")};
    return columnas;
}

// HayResponsables decides two places together, the name column and the RESPCTA join: using one
// without the other would name an alias that isn't joined. When it is false a typed NULL keeps the
// column, so the result has the same fields either way. The range on CodigoResponsableCuenta stays
// in both cases, since that column belongs to FACTURA.
TSentenciaConsulta SentenciaConsultaFacturas(const TRangosConsultaVentas &Rangos, const TRangosAgenteResponsable &Otros,
                                             bool EnMonedaBase, bool HayResponsables)
{
    TSentenciaConsulta s;
    // Here alias A is the agent and F the document. ISNULL keeps one empty part from making a
    // whole sum null: bases of 100, NULL and 21 give 121. ImporteIVA also adds ImporteRgo1 to 3.
    // CuentaBancaria is the IBAN when there is one, else entity, branch, control digits and
    // account number run together. The LEFT JOINs keep invoices whose currency, payment method,
    // agent or grouping isn't found. The only value bound is :MonedaBase, and only in base
    // currency.
    s.Texto =
        QStringLiteral(
            "SELECT F.NumeroFactura, F.Fecha, F.CodigoCliente, F.Nombre, F.CodigoMoneda, F.CIF, F.Origen, "
            "F.Contabilizada, F.Situacion, F.BaseImponible1, F.BaseImponible2, F.BaseImponible3, F.ImporteIVA1, "
            "F.ImporteIVA2, F.ImporteIVA3, F.ImporteRgo1, F.ImporteRgo2, F.ImporteRgo3, F.CodigoIBAN, "
            "F.CodigoEntidad, F.CodigoSucursal, F.DigitosControl, F.NumeroCuenta, F.DtoPPago, F.DtoComercial, "
            "F.DtoEspecial, F.RgoFinanciacion, F.Cambio, F.CodigoAgente, F.CodigoResponsableCuenta, F.ImporteBruto, "
            "F.ImportePortes, F.ImporteDtoPPago, F.ImporteRgoFinanciacion, F.ImporteDtoComercial, "
            "F.ImporteDtoEspecial, F.TotalFactura, ISNULL(F.BaseImponible1,0) + ISNULL(F.BaseImponible2,0) + "
            "ISNULL(F.BaseImponible3,0) AS BaseImponible, ISNULL(F.ImporteIVA1,0) + ISNULL(F.ImporteIVA2,0) + "
            "ISNULL(F.ImporteIVA3,0) + ISNULL(F.ImporteRgo1,0) + ISNULL(F.ImporteRgo2,0) + ISNULL(F.ImporteRgo3,0) "
            "AS ImporteIVA, ") +
        AbreviaturaMoneda(QStringLiteral("F"), EnMonedaBase, s.Valores) +
        QStringLiteral(", FP.Descripcion AS DescripcionFPago, A.Nombre AS NombreAgente, AG.Descripcion AS "
                       "DescripcionAgrupacion, ") +
        (HayResponsables ? QStringLiteral("R.Nombre") : QStringLiteral("CAST(NULL AS VARCHAR(40))")) +
        QStringLiteral(" AS NombreResponsableCuenta, CASE WHEN "
                       "ISNULL(F.CodigoIBAN,'') <> '' THEN F.CodigoIBAN ELSE ISNULL(F.CodigoEntidad,'') + "
                       "ISNULL(F.CodigoSucursal,'') + ISNULL(F.DigitosControl,'') + ISNULL(F.NumeroCuenta,'') END "
                       "AS CuentaBancaria FROM FACTURA F") +
        Rangos.JoinGruposAnalisis +
        QStringLiteral(" LEFT JOIN MONEDA M ON M.Codigo = F.CodigoMoneda LEFT JOIN FPAGO FP ON FP.Codigo = "
                       "F.CodigoFPago LEFT JOIN AGENTE A ON A.Codigo = F.CodigoAgente") +
        (HayResponsables ? QStringLiteral(" LEFT JOIN RESPCTA R ON R.Codigo = F.CodigoResponsableCuenta") : QString()) +
        QStringLiteral(" LEFT JOIN AGRPCION AG ON AG.Codigo = F.CodigoAgrupacion WHERE ") +
        QStringList{CondicionRangoSQL(QStringLiteral("F.NumeroFactura"), Rangos.DesdeNumero, Rangos.HastaNumero,
                                      QStringLiteral("ftInteger")),
                    CondicionRangoSQL(QStringLiteral("F.CodigoCliente"), Rangos.DesdeCliente, Rangos.HastaCliente,
                                      QStringLiteral("ftInteger")),
                    CondicionRangoSQL(QStringLiteral("F.CodigoAgente"), Otros.DesdeAgente, Otros.HastaAgente,
                                      QStringLiteral("ftInteger")),
                    CondicionRangoSQL(QStringLiteral("F.CodigoResponsableCuenta"), Otros.DesdeResponsable,
                                      Otros.HastaResponsable, QStringLiteral("ftInteger")),
                    CondicionRangoSQL(QStringLiteral("F.Fecha"), Rangos.DesdeFecha, Rangos.HastaFecha,
                                      QStringLiteral("ftDateTime"))}
            .join(QStringLiteral(" AND ")) +
        CondicionGruposAnalisis(Rangos);
    return s;
}

TSentenciaConsulta SentenciaConsultaPedidos(const TRangosConsultaVentas &Rangos, bool EnMonedaBase,
                                            const QStringList &Estados)
{
    TSentenciaConsulta s;
    // Assigned before the text for the same reason as in the note queries: the base currency's
    // value is appended during the concatenation.
    s.Valores = ValoresRangos(Rangos);
    s.Texto = QStringLiteral("SELECT P.*, dbo.fnZembro_CalculaTotalesPedido(P.NumeroRegistro, ") +
              OpcionTotales(EnMonedaBase) + QStringLiteral(") as TotalesPedido, CAST(0 AS FLOAT) AS TotalPedido, ") +
              AbreviaturaMoneda(QStringLiteral("P"), EnMonedaBase, s.Valores) + QStringLiteral(" FROM PEDIDO P") +
              Rangos.JoinGruposAnalisis + CondicionRangos(QStringLiteral("P"), QStringLiteral("NumeroRegistro")) +
              CondicionGruposAnalisis(Rangos);
    QStringList marcados;
    // The four known states are walked, not Estados, so a text outside them never reaches the
    // statement. The match is exact, and the order is this list's: "Anulado" and "Previsto"
    // checked give Previsto first.
    for (const char *estado : {"Previsto", "Pendiente", "Terminado", "Anulado"})
        if (Estados.contains(QLatin1String(estado)))
            marcados << Entrecomillar(QLatin1String(estado));
    // With no known state checked the condition is left out, as an empty IN () isn't valid SQL;
    // the orders of all states are then listed.
    if (!marcados.isEmpty())
        s.Texto += QStringLiteral(" AND P.Estado IN (") + marcados.join(u',') + u')';
    return s;
}

Decimal ImporteTotales(const QString &Totales, const QString &Clave)
{
    // Text that can't be read as a number leaves valor empty and ends as 0, with no warning. With
    // two decimals in the base currency, "12.346" gives 12.35.
    const std::optional<Decimal> valor = Decimal::Parse(ValorParametro(Clave, Totales).trimmed());
    return valor ? valor->Rescaled(SesionAplicacion.DecimalesMonedaBase) : Decimal();
}

} // namespace qvn
