/*
 * Reads commercial documents with their lines and turns their computed bases into totals.
 * LeerTotales fills a TDocumentoTotales per document; the caller, or the function passed as Bases,
 * derives a TBasesImponibles from it. FigurasTotalesDocumento and TextoTotalesDocumento then
 * express those bases as figures or key=value text, and LeerTextoTotales parses such text back.
 * Amounts pass through ImporteDocumento, which either rescales to the document's decimals or calls
 * the caller's conversion, so both currencies share one path. TotalDocumento is the single place
 * the total is composed, for the text and for the base currency totals of many documents.
 */
#include "TotalesDocumento.h"

#include <platform/sql/SqlEngine.h>

#include <QHash>

namespace qvn {

namespace {

// A null or unreadable value counts as zero, so a header or line with empty columns still takes
// part in the sums.
Decimal Exacto(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// The decimals of a currency as the header reads them; 2 when it has none.
int Decimales(const QVariant &Valor)
{
    return Valor.isNull() || !Valor.isValid() ? 2 : Valor.toInt();
}

// Clave is written as one digit after the name, which only works from 1 to 9; 0 leaves the name
// bare. BaseImponible with Clave 2 becomes "BaseImponible2=", distinct from the overall
// "BaseImponible=".
void Linea(QString &Texto, QStringView Nombre, const Decimal &Valor, int Clave = 0)
{
    Texto += Nombre;
    if (Clave != 0)
        Texto += QChar(u'0' + Clave);
    Texto += QLatin1Char('=');
    Texto += Valor.ToString();
    Texto += QLatin1String("\r\n");
}

// An amount of the document in its currency's decimals, or converted at its rate.
Decimal ImporteDocumento(const TDocumentoTotales &Documento, const Decimal &Valor, bool EnMonedaBase,
                         TConversionMoneda ValorAlCambio)
{
    // The rate and its direction come from the document, the target decimals from the base
    // currency. Without conversion only the scale changes, to the decimals of the document's own
    // currency.
    return EnMonedaBase ? ValorAlCambio(Valor, Documento.Cambio, Documento.TipoCambioInvertido, Documento.DecimalesBase)
                        : Valor.Rescaled(Documento.Parametros.Decimales);
}

// The headers (alias P) that meet Condicion with their lines. Many documents
// take the switches from a statement of their own, read once, instead of
// copying them into every line's row. One document (the function runs once
// per row of a query) reads its header with the switches in a statement and
// its lines in another: the header's columns copied into every line's row
// cost more than a statement once it has a few lines.
QMap<qint64, TDocumentoTotales> LeerTotales(sql::Connection &Conexion, const TTablasTotales &Tablas,
                                            const QString &Condicion, const QVariantList &Valores,
                                            const QString &ExcluirEstado, const TColumnasLinea &Propias,
                                            bool ConPesoNeto, bool UnDocumento)
{
    // These counts tie the select lists to the indexes c[0] to c[20] below: 14 header columns,
    // then 7 switches. A column added to either list must change its count and the indexes after
    // it.
    constexpr int PrimerConmutador = 14, NumeroConmutadores = 7;
    // Each switch is a scalar subquery, so a table without rows gives a null in its place and does
    // not remove the header's row. Their order is that of c[14] to c[20].
    const QString conmutadores =
        QStringLiteral("(SELECT TOP 1 G.DtosCascadaVenta FROM PARAGENE G), (SELECT TOP 1 G.IncluirPortesEnDtosVenta "
                       "FROM PARAGENE G), (SELECT TOP 1 G.IVARgoFinanciacionVenta FROM PARAGENE G), (SELECT TOP 1 "
                       "G.TipoCambioInvertido FROM PARAGENE G), (SELECT B.Decimales FROM MONEDA B WHERE B.Codigo = "
                       "(SELECT TOP 1 G.CodigoMonedaBase FROM PARAGENE G)), (SELECT TOP 1 F.TieneImpuestoEcologico "
                       "FROM PARAFACT F), (SELECT TOP 1 S.Series FROM ") +
        Tablas.ParametrosSeries + QStringLiteral(" S)");
    // A table without the withholding column selects a literal 0 in its place, which keeps the
    // later columns at the same indexes for both kinds of document.
    const QString cabecera =
        QStringLiteral("P.DtoComercial, P.DtoEspecial, P.DtoPPago, P.RgoFinanciacion, ") +
        (Tablas.ConRetencionIRPF ? QStringLiteral("P.PorcentajeRetencionIRPF") : QStringLiteral("0")) +
        QStringLiteral(", P.TipoPortes, P.ImportePortes, P.ImporteEmbalaje, P.Seguros, P.Fletes, "
                       "P.PorcentajeIVAPortes, P.PorcentajeRgoPortes, P.Cambio, M.Decimales");
    const QString moneda = QStringLiteral(" LEFT JOIN MONEDA M ON M.Codigo = P.CodigoMoneda");
    // The header's values from enFila on, read once before the lines: all of one document's, the switches of many.
    const int enFila = UnDocumento ? 0 : PrimerConmutador;
    // Holds 21 values for one document (enFila 0) or just the 7 switches for many (enFila 14).
    // Entry i of the full list is therefore at i - enFila: the first switch, 14, is at 14 or at 0.
    QVariantList leidos;
    auto lectura =
        Conexion.Prepare(UnDocumento ? QStringLiteral("SELECT ") + cabecera + QStringLiteral(", ") + conmutadores +
                                           QStringLiteral(" FROM ") + Tablas.Cabecera + QStringLiteral(" P") + moneda +
                                           QStringLiteral(" WHERE ") + Condicion
                                     : QStringLiteral("SELECT ") + conmutadores);
    // Only the one-document form has Condicion in this first statement; the switches alone take no
    // parameters.
    for (int i = 0; UnDocumento && i < Valores.size(); ++i)
        lectura->Bind(i, Valores[i]);
    lectura->Execute();
    const bool hay = lectura->Next();
    // Without a header there is nothing to read lines for, and the empty map tells the caller that
    // the document does not exist.
    if (UnDocumento && !hay)
        return {};
    for (int i = enFila; i < PrimerConmutador + NumeroConmutadores; ++i)
        leidos << (hay ? lectura->Value(i - enFila) : QVariant());
    // The first statement is released before the second is prepared, so the two are not open on
    // the connection together.
    lectura.reset();
    // Many documents' lines are joined before the currency, so that they come
    // in the order of the header's key and of theirs without a sort: a small
    // currency table is scanned, and between the header and its lines that
    // scan would leave the lines to be sorted. The row holds the header's
    // values read with it and the line's after them, from enFila on.
    auto consulta = Conexion.Prepare(
        QStringLiteral("SELECT ") + (UnDocumento ? QString() : cabecera + QStringLiteral(", ")) +
        QStringLiteral("L.Linea, L.Importe, L.PorcentajeIVA, L.PorcentajeRgo, ") +
        (ExcluirEstado.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("L.Estado")) +
        (ConPesoNeto ? QStringLiteral(", L.Cantidad * ISNULL(A.MasaNeta, 0), P.") : QStringLiteral(", NULL, P.")) +
        Tablas.Clave + (Propias.Columnas.isEmpty() ? QString() : QStringLiteral(", ") + Propias.Columnas) +
        QStringLiteral(" FROM ") + Tablas.Cabecera + QStringLiteral(" P LEFT JOIN ") + Tablas.Lineas +
        QStringLiteral(" L ON L.") + Tablas.Clave + QStringLiteral(" = P.") + Tablas.Clave +
        (ConPesoNeto ? QStringLiteral(" LEFT JOIN ARTICULO A ON A.Codigo = L.CodigoArticulo") : QString()) +
        (UnDocumento ? QString() : moneda) + QStringLiteral(" WHERE ") + Condicion + QStringLiteral(" ORDER BY P.") +
        Tablas.Clave + QStringLiteral(", L.Linea"));
    // Condicion appears again in the statement of the lines, so the same values are bound a second
    // time for one document.
    for (int i = 0; i < Valores.size(); ++i)
        consulta->Bind(i, Valores[i]);
    consulta->Execute();
    QMap<qint64, TDocumentoTotales> documentos;
    // Points into the map's current entry. Inserting other keys does not move a QMap's entries,
    // and the map is not copied while rows are read, so the pointer holds until the number
    // changes.
    TDocumentoTotales *t = nullptr;
    qint64 numero = 0;
    while (consulta->Next()) {
        // One document's rows all carry its number.
        const qint64 leido = UnDocumento && t ? numero : consulta->Value(enFila + 6).toLongLong();
        // Rows come ordered by document, so the header is taken only on the first row of each
        // number. The test on t is needed because a document could itself be numbered 0, the
        // initial value of numero.
        if (!t || leido != numero) {
            numero = leido;
            t = &documentos[numero];
            t->Existe = true;
            QVariantList c;
            // Joins both sources into one list, so the assignments below use the same indexes in
            // either mode. For many documents, c[0] to c[13] come from this row and the rest from
            // leidos.
            for (int i = 0; i < PrimerConmutador + NumeroConmutadores; ++i)
                c << (i < enFila ? consulta->Value(i) : leidos[i - enFila]);
            TDocumentoBases &d = t->Documento;
            d.DtoComercial = Exacto(c[0]);
            d.DtoEspecial = Exacto(c[1]);
            d.DtoPPago = Exacto(c[2]);
            d.RgoFinanciacion = Exacto(c[3]);
            d.PorcentajeRetencionIRPF = Exacto(c[4]);
            // Filled by position: the type of carriage, four amounts and two rates. Reordering the
            // header's select list would put values in the wrong members without any compile
            // error.
            d.Portes = {{c[5].toString(), Exacto(c[6]), Exacto(c[7]), Exacto(c[8]), Exacto(c[9]), Exacto(c[10]),
                         Exacto(c[11])}};
            t->Cambio = Exacto(c[12]);
            t->Parametros.Decimales = Decimales(c[13]);
            t->Parametros.DtosCascadaVenta = c[14].toString();
            t->Parametros.IncluirPortesEnDtosVenta = c[15].toString();
            t->Parametros.IVARgoFinanciacionVenta = c[16].toString();
            t->TipoCambioInvertido = c[17].toString() == u"SI";
            t->DecimalesBase = Decimales(c[18]);
            t->Parametros.TieneImpuestoEcologico = c[19].toString();
            t->Series = c[20].toString();
        }
        // The left join gives a document without lines one row with a null line number. Its entry
        // must stay, with Existe set and no lines, so only the line is skipped.
        const QVariant linea = consulta->Value(enFila);
        if (linea.isNull())
            continue;
        const int n = linea.toInt();
        if (!ExcluirEstado.isEmpty()) {
            // The state is noted before the exclusion is tested, because EstadosLineas must also
            // hold the states of the lines left out.
            const QString estado = consulta->Value(enFila + 4).toString();
            if (n < LineaPrimeraEcologica)
                t->EstadosLineas.append(estado);
            if (estado == ExcluirEstado)
                continue;
        }
        t->Documento.Lineas.append({n, Exacto(consulta->Value(enFila + 1)), Exacto(consulta->Value(enFila + 2)),
                                    Exacto(consulta->Value(enFila + 3))});
        // Reached only by lines that were not excluded, so the weight covers the same user lines
        // as the amounts. Lines from LineaPrimeraEcologica on add their amount but no weight.
        if (ConPesoNeto && n < LineaPrimeraEcologica)
            t->PesoNeto += Exacto(consulta->Value(enFila + 5));
        // The line passed is a reference into the list and may be invalid after the next append,
        // so the callback must copy what it keeps. Its own columns start at enFila + 7, after the
        // seven fixed ones.
        if (Propias.Leer)
            Propias.Leer(numero, t->Documento.Lineas.constLast(), *consulta, enFila + 7);
    }
    return documentos;
}

} // namespace

// Looks the number up in the map LeerTotales returns; when it is missing, value() gives a default
// TDocumentoTotales whose Existe is false. The caller should test that flag before using the
// figures.
TDocumentoTotales LeerDocumentoTotales(sql::Connection &Conexion, const TTablasTotales &Tablas, qint64 Numero,
                                       const QString &ExcluirEstado)
{
    return LeerTotales(Conexion, Tablas, QStringLiteral("P.") + Tablas.Clave + QStringLiteral(" = ?"), {Numero},
                       ExcluirEstado, {}, true, true)
        .value(Numero);
}

// Documents that do not meet Condicion have no entry at all, so absence from the map takes the
// place of Existe being false.
QMap<qint64, TDocumentoTotales> LeerDocumentosTotales(sql::Connection &Conexion, const TTablasTotales &Tablas,
                                                      const QString &Condicion, const QVariantList &Valores,
                                                      const QString &ExcluirEstado, const TColumnasLinea &Propias,
                                                      bool ConPesoNeto)
{
    return LeerTotales(Conexion, Tablas, Condicion, Valores, ExcluirEstado, Propias, ConPesoNeto, false);
}

TFigurasTotales FigurasTotalesDocumento(const TDocumentoTotales &Documento, const TBasesImponibles &Bases,
                                        bool EnMonedaBase, TConversionMoneda ValorAlCambio)
{
    const auto Importe = [&](const Decimal &Valor) {
        return ImporteDocumento(Documento, Valor, EnMonedaBase, ValorAlCambio);
    };
    TFigurasTotales f;
    f.ImporteDtoComercial = Importe(Bases.ImporteDtoComercial);
    f.ImporteDtoEspecial = Importe(Bases.ImporteDtoEspecial);
    f.ImporteDtoPPago = Importe(Bases.ImporteDtoPPago);
    f.ImporteRgoFinanciacion = Importe(Bases.ImporteRgoFinanciacion);
    f.Subtotal = Importe(Bases.ImporteBruto);
    f.BaseImponible = Importe(Bases.SumaBases);
    f.Impuestos = Importe(Bases.SumaImpuestos);
    // Taken from TotalDocumento and not converted from TotalFactura, so that it is the sum of
    // separately rounded parts.
    f.Total = TotalDocumento(Documento, Bases, EnMonedaBase, ValorAlCambio);
    f.PesoNeto = Documento.PesoNeto.Normalized();
    for (size_t j = 0; j < 3; ++j) {
        f.BaseImponibleIVA[j] = Importe(Bases.BaseImponible[j]);
        // Rates are percentages, not amounts: they are normalized but never converted or cut to
        // the currency's decimals.
        f.PorcentajeIVA[j] = Bases.PorcentajeIVA[j].Normalized();
        f.ImporteIVA[j] = Importe(Bases.ImporteIVA[j]);
        f.PorcentajeRgo[j] = Bases.PorcentajeRgo[j].Normalized();
        f.ImporteRgo[j] = Importe(Bases.ImporteRgo[j]);
    }
    return f;
}

QString TextoTotalesDocumento(const TDocumentoTotales &Documento, const TBasesImponibles &Bases,
                              const QString &NombreTotal, const QString &Recargo, bool EnMonedaBase,
                              TConversionMoneda ValorAlCambio)
{
    const TFigurasTotales f = FigurasTotalesDocumento(Documento, Bases, EnMonedaBase, ValorAlCambio);
    QString texto;
    texto.reserve(1024);
    Linea(texto, u"ImporteDtoComercial", f.ImporteDtoComercial);
    Linea(texto, u"ImporteDtoEspecial", f.ImporteDtoEspecial);
    Linea(texto, u"ImporteDtoPPago", f.ImporteDtoPPago);
    Linea(texto, u"ImporteRgoFinanciacion", f.ImporteRgoFinanciacion);
    Linea(texto, u"Subtotal", f.Subtotal);
    Linea(texto, u"BaseImponible", f.BaseImponible);
    Linea(texto, u"Impuestos", f.Impuestos);
    Linea(texto, NombreTotal, f.Total);
    Linea(texto, u"TotalPesoNeto", f.PesoNeto);
    const QString porcentajeRecargo = QStringLiteral("Porcentaje") + Recargo;
    const QString importeRecargo = QStringLiteral("Importe") + Recargo;
    for (size_t j = 0; j < 3; ++j) {
        // Indexes run from 0 to 2 but the keys from 1 to 3.
        const int clave = int(j) + 1;
        Linea(texto, u"BaseImponible", f.BaseImponibleIVA[j], clave);
        Linea(texto, u"PorcentajeIVA", f.PorcentajeIVA[j], clave);
        Linea(texto, u"ImporteIVA", f.ImporteIVA[j], clave);
        Linea(texto, porcentajeRecargo, f.PorcentajeRgo[j], clave);
        Linea(texto, importeRecargo, f.ImporteRgo[j], clave);
    }
    return texto;
}

Decimal TotalDocumento(const TDocumentoTotales &Documento, const TBasesImponibles &Bases, bool EnMonedaBase,
                       TConversionMoneda ValorAlCambio)
{
    const auto Importe = [&](const Decimal &Valor) {
        return ImporteDocumento(Documento, Valor, EnMonedaBase, ValorAlCambio);
    };
    return Importe(Bases.SumaBases) + Importe(Bases.SumaImpuestos) +
           Importe(Bases.TotalFactura - Bases.SumaBases - Bases.SumaImpuestos);
}

QMap<qint64, TTotalEnMonedaBase> TotalesDocumentosEnMonedaBase(sql::Connection &Conexion, const TTablasTotales &Tablas,
                                                               const QString &Condicion, const QVariantList &Valores,
                                                               TBasesDocumento Bases, TConversionMoneda ValorAlCambio,
                                                               const TColumnasLinea &Propias)
{
    static const Decimal cien(100);
    QMap<qint64, TTotalEnMonedaBase> totales;
    // No state is excluded, so every line counts, and the net weight is not asked for because
    // nothing here uses it.
    QMap<qint64, TDocumentoTotales> documentos =
        LeerDocumentosTotales(Conexion, Tablas, Condicion, Valores, {}, Propias, false);
    for (auto documento = documentos.begin(); documento != documentos.end(); ++documento) {
        TTotalEnMonedaBase &total = totales[documento.key()];
        // The lines are summed before Bases is called, since it receives the document by non-const
        // reference and may alter it. A line of 100 at 21 and 5.2 per cent adds 100 * 1.262 =
        // 126.2.
        for (const TLineaBase &linea : std::as_const(documento->Documento.Lineas))
            total.ImporteLineas +=
                linea.Importe * (Decimal(1) + (linea.PorcentajeIVA + linea.PorcentajeRgo).Divided(cien, 10));
        total.Total = TotalDocumento(*documento, Bases(Conexion, *documento, documento.key()), true, ValorAlCambio);
    }
    return totales;
}

QHash<QString, Decimal> LeerTextoTotales(const QString &Texto)
{
    QHash<QString, Decimal> valores;
    valores.reserve(32);
    const QStringView texto(Texto);
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fin = inicio;
        // Either character ends a line, so "\r\n" leaves an empty piece between two lines, which
        // the search for "=" then discards.
        while (fin < texto.size() && texto[fin] != u'\r' && texto[fin] != u'\n')
            ++fin;
        const QStringView linea = texto.sliced(inicio, fin - inicio);
        inicio = fin + 1;
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        // The names are ASCII words: folded by hand, without Unicode case tables.
        const QStringView clave = linea.first(igual).trimmed();
        // Created without contents, so the loop below must write every position. Callers must look
        // keys up in lower case, as "baseimponible1".
        QString nombre(clave.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < clave.size(); ++i) {
            const char16_t c = clave[i].unicode();
            nombre[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
        }
        // Tested before the value is parsed, so a later line with the same key is ignored even
        // when the first one's value was unreadable and became zero.
        if (valores.contains(nombre))
            continue;
        // Values must use "." for decimals: "1,234.50" reads as 1234.50, but "12,50" would read as
        // 1250.
        const QStringView valor = linea.sliced(igual + 1);
        // Thousands separators are dropped.
        valores.insert(nombre,
                       (valor.contains(u',') ? Decimal::Parse(valor.toString().remove(u',')) : Decimal::Parse(valor))
                           .value_or(Decimal()));
    }
    return valores;
}

} // namespace qvn
