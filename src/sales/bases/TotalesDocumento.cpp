/*
 * Reads a sales document in one query and turns its computed totals into key=value text, or such
 * text back into numbers. LeerDocumentoTotales prepares the input of CalcularBasesImponibles; the
 * caller runs that calculation, adjusting the parameters first if needed, and passes both
 * structures to TextoTotalesDocumento. Table and key names come from TTablasTotales and are
 * spliced into the statement, so they must be fixed names of the program; the document number is
 * bound.
 */
#include "TotalesDocumento.h"

#include <platform/sql/SqlEngine.h>

#include <QHash>
#include <QRegularExpression>

namespace qvn {

namespace {

Decimal Exacto(const QVariant &Valor)
{
    // NULL or a value that does not convert counts as 0.
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// The decimals of a currency as the header reads them; 2 when it has none.
int Decimales(const QVariant &Valor)
{
    return Valor.isNull() || !Valor.isValid() ? 2 : Valor.toInt();
}

QString Linea(const QString &Nombre, const Decimal &Valor)
{
    return Nombre + QLatin1Char('=') + Valor.ToString() + QStringLiteral("\r\n");
}

} // namespace

TDocumentoTotales LeerDocumentoTotales(sql::Connection &Conexion, const TTablasTotales &Tablas, qint64 Numero,
                                       const QString &ExcluirEstado)
{
    // The header, its currency's decimals, the company's switches and the
    // lines in one statement: the function runs once per row of a query.
    auto consulta = Conexion.Prepare(
        QStringLiteral("SELECT P.DtoComercial, P.DtoEspecial, P.DtoPPago, P.RgoFinanciacion, ") +
        (Tablas.ConRetencionIRPF ? QStringLiteral("P.PorcentajeRetencionIRPF") : QStringLiteral("0")) +
        QStringLiteral(", P.TipoPortes, P.ImportePortes, P.ImporteEmbalaje, P.Seguros, P.Fletes, "
                       "P.PorcentajeIVAPortes, P.PorcentajeRgoPortes, P.Cambio, (SELECT M.Decimales FROM MONEDA M "
                       "WHERE M.Codigo = P.CodigoMoneda), G.DtosCascadaVenta, G.IncluirPortesEnDtosVenta, "
                       "G.IVARgoFinanciacionVenta, G.TipoCambioInvertido, (SELECT B.Decimales FROM MONEDA B WHERE "
                       "B.Codigo = G.CodigoMonedaBase), (SELECT TOP 1 F.TieneImpuestoEcologico FROM PARAFACT F), "
                       "(SELECT TOP 1 S.Series FROM ") +
        Tablas.ParametrosSeries + QStringLiteral(" S), L.Linea, L.Importe, L.PorcentajeIVA, L.PorcentajeRgo, ") +
        (ExcluirEstado.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("L.Estado")) +
        QStringLiteral(", L.Cantidad * ISNULL(A.MasaNeta, 0) FROM ") + Tablas.Cabecera +
        QStringLiteral(" P LEFT JOIN PARAGENE G ON 1 = 1 LEFT JOIN ") + Tablas.Lineas + QStringLiteral(" L ON L.") +
        Tablas.Clave + QStringLiteral(" = P.") + Tablas.Clave +
        QStringLiteral(" LEFT JOIN ARTICULO A ON A.Codigo = L.CodigoArticulo WHERE P.") + Tablas.Clave +
        QStringLiteral(" = ? ORDER BY L.Linea"));
    consulta->Bind(0, Numero);
    consulta->Execute();
    TDocumentoTotales t;
    // No row means no such header, and the result goes back without Existe being set.
    if (!consulta->Next())
        return t;
    t.Existe = true;
    QVariantList c;
    // Columns 0 to 20 belong to the header and repeat on every row; 21 to 26 belong to the line.
    // They are copied now because Next() moves on to another row. Columns are read by position,
    // which is why the statement puts 0 or NULL in place of one it does not need; a new column
    // means renumbering here.
    for (int i = 0; i < 21; ++i)
        c << consulta->Value(i);
    TDocumentoBases &d = t.Documento;
    d.DtoComercial = Exacto(c[0]);
    d.DtoEspecial = Exacto(c[1]);
    d.DtoPPago = Exacto(c[2]);
    d.RgoFinanciacion = Exacto(c[3]);
    d.PorcentajeRetencionIRPF = Exacto(c[4]);
    // The values follow the field order of the freight structure, not names.
    d.Portes = {
        {c[5].toString(), Exacto(c[6]), Exacto(c[7]), Exacto(c[8]), Exacto(c[9]), Exacto(c[10]), Exacto(c[11])}};
    // The first row is already fetched, hence the test at the end; continue jumps to that test, so
    // a skipped row still advances.
    do {
        // The LEFT JOIN gives a header without lines one row with a NULL line: the document
        // exists, with freight and percentages but no lines.
        if (consulta->Value(21).isNull() ||
            (!ExcluirEstado.isEmpty() && consulta->Value(25).toString() == ExcluirEstado))
            continue;
        const int n = consulta->Value(21).toInt();
        d.Lineas.append({n, Exacto(consulta->Value(22)), Exacto(consulta->Value(23)), Exacto(consulta->Value(24))});
        // Eco-tax lines add nothing to the weight. 3 units of an article of 2.5 add 7.5; a line
        // without a known article adds 0.
        if (n < LineaPrimeraEcologica)
            t.PesoNeto += Exacto(consulta->Value(26));
    } while (consulta->Next());

    t.Cambio = Exacto(c[12]);
    t.Parametros.Decimales = Decimales(c[13]);
    // If PARAGENE has no row these switches arrive empty, which the calculation takes as cascading
    // discounts and freight added after them.
    t.Parametros.DtosCascadaVenta = c[14].toString();
    t.Parametros.IncluirPortesEnDtosVenta = c[15].toString();
    t.Parametros.IVARgoFinanciacionVenta = c[16].toString();
    t.TipoCambioInvertido = c[17].toString() == u"SI";
    t.DecimalesBase = Decimales(c[18]);
    t.Parametros.TieneImpuestoEcologico = c[19].toString();
    t.Series = c[20].toString();
    return t;
}

QString TextoTotalesDocumento(const TDocumentoTotales &Documento, const TBasesImponibles &Bases,
                              const QString &NombreTotal, const QString &Recargo, bool EnMonedaBase,
                              TConversionMoneda ValorAlCambio)
{
    // Every amount goes through here, either converted at the document's rate or set to its
    // currency's decimals. Percentages and weight do not.
    const auto Importe = [&](const Decimal &Valor) {
        return EnMonedaBase
                   ? ValorAlCambio(Valor, Documento.Cambio, Documento.TipoCambioInvertido, Documento.DecimalesBase)
                   : Valor.Rescaled(Documento.Parametros.Decimales);
    };
    const Decimal base = Importe(Bases.SumaBases);
    const Decimal impuestos = Importe(Bases.SumaImpuestos);
    // The total is the sum of the rounded parts, so the text adds up: parts converted to 5.03 and
    // 1.06 print 6.09 even where the whole would convert to 6.08. The last term is what the total
    // holds beyond bases and taxes, such as a financing charge that found no free block.
    const Decimal total = base + impuestos + Importe(Bases.TotalFactura - Bases.SumaBases - Bases.SumaImpuestos);
    QString texto = Linea(QStringLiteral("ImporteDtoComercial"), Importe(Bases.ImporteDtoComercial)) +
                    Linea(QStringLiteral("ImporteDtoEspecial"), Importe(Bases.ImporteDtoEspecial)) +
                    Linea(QStringLiteral("ImporteDtoPPago"), Importe(Bases.ImporteDtoPPago)) +
                    Linea(QStringLiteral("ImporteRgoFinanciacion"), Importe(Bases.ImporteRgoFinanciacion)) +
                    Linea(QStringLiteral("Subtotal"), Importe(Bases.ImporteBruto)) +
                    Linea(QStringLiteral("BaseImponible"), base) + Linea(QStringLiteral("Impuestos"), impuestos) +
                    Linea(NombreTotal, total) + Linea(QStringLiteral("TotalPesoNeto"), Documento.PesoNeto.Normalized());
    // All three blocks are written, used or not, with suffixes 1 to 3. Recargo becomes part of the
    // key: "RGO" gives PorcentajeRGO1 and ImporteRGO1.
    for (int j = 0; j < 3; ++j) {
        const QString k = QString::number(j + 1);
        texto += Linea(QStringLiteral("BaseImponible") + k, Importe(Bases.BaseImponible[j])) +
                 Linea(QStringLiteral("PorcentajeIVA") + k, Bases.PorcentajeIVA[j].Normalized()) +
                 Linea(QStringLiteral("ImporteIVA") + k, Importe(Bases.ImporteIVA[j])) +
                 Linea(QStringLiteral("Porcentaje") + Recargo + k, Bases.PorcentajeRgo[j].Normalized()) +
                 Linea(QStringLiteral("Importe") + Recargo + k, Importe(Bases.ImporteRgo[j]));
    }
    return texto;
}

QHash<QString, Decimal> LeerTextoTotales(const QString &Texto)
{
    // Accepts CR, LF or both, so text with changed line ends still reads.
    static const QRegularExpression finLinea(QStringLiteral("[\r\n]+"));
    QHash<QString, Decimal> valores;
    for (const QString &linea : Texto.split(finLinea, Qt::SkipEmptyParts)) {
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        // Names are stored in lower case, so look up "baseimponible1", not "BaseImponible1". The
        // first of a repeated name wins. Commas are dropped as thousands separators: "1,234.50"
        // reads as 1234.50, but "12,5" reads as 125. A value that is no number is stored as 0,
        // whereas a missing name has no entry.
        if (const QString nombre = linea.left(igual).trimmed().toLower(); !valores.contains(nombre))
            valores.insert(nombre,
                           Decimal::Parse(linea.mid(igual + 1).remove(QLatin1Char(',')).trimmed()).value_or(Decimal()));
    }
    return valores;
}

} // namespace qvn
