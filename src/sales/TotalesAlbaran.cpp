// fnZembro_CalculaTotalesAlbaran: a delivery note's totals as its invoice
// would have them, through the one tax-base calculation of the sales
// documents: the note's lines with an amount (eco-tax lines when the company
// has the tax), its freight block and header percentages; a note of a series
// whose VAT modality is "IVA Incluido" has its amounts split. The answer is
// the order's keys with TotalAlbaran for the total ("." decimals); with
// "EnMonedaBase" each amount at the note's rate, the total their sum.
#include "TotalesAlbaran.h"

#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/bases/BasesImponibles.h>

namespace qvn {

namespace {

Decimal Exacto(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

QVariantList Fila(sql::Connection &Conexion, const QString &Sentencia, const QVariantList &Valores = {})
{
    auto consulta = Conexion.Prepare(Sentencia);
    for (int i = 0; i < Valores.size(); ++i)
        consulta->Bind(i, Valores[i]);
    consulta->Execute();
    QVariantList fila;
    if (consulta->Next())
        for (int i = 0; i < consulta->ColumnCount(); ++i)
            fila << consulta->Value(i);
    return fila;
}

// A row of a table other modules own; empty when the table is not there yet.
QVariantList FilaOpcional(sql::Connection &Conexion, const QString &Sentencia, const QVariantList &Valores = {})
{
    try {
        return Fila(Conexion, Sentencia, Valores);
    } catch (const sql::SqlError &error) {
        if (error.kind() != sql::SqlError::Kind::MissingObject)
            throw;
        return {};
    }
}

QString Linea(const QString &Nombre, const Decimal &Valor)
{
    return Nombre + QLatin1Char('=') + Valor.ToString() + CRLF;
}

} // namespace

QString TextoTotalesAlbaran(sql::Connection &Conexion, int NumeroAlbaran, const QString &Opciones)
{
    const QVariantList c = Fila(Conexion,
                                QStringLiteral("SELECT DtoComercial, DtoEspecial, DtoPPago, "
                                               "RgoFinanciacion, PorcentajeRetencionIRPF, "
                                               "TipoPortes, ImportePortes, ImporteEmbalaje, "
                                               "Seguros, Fletes, PorcentajeIVAPortes, "
                                               "PorcentajeRgoPortes, CodigoMoneda, Cambio FROM "
                                               "ALBARAN WHERE NumeroAlbaran = ?"),
                                {NumeroAlbaran});
    if (c.isEmpty())
        return {};
    TDocumentoBases documento;
    documento.DtoComercial = Exacto(c[0]);
    documento.DtoEspecial = Exacto(c[1]);
    documento.DtoPPago = Exacto(c[2]);
    documento.RgoFinanciacion = Exacto(c[3]);
    documento.PorcentajeRetencionIRPF = Exacto(c[4]);
    documento.Portes = {
        {c[5].toString(), Exacto(c[6]), Exacto(c[7]), Exacto(c[8]), Exacto(c[9]), Exacto(c[10]), Exacto(c[11])}};
    Decimal peso;
    {
        auto lineas =
            Conexion.Prepare(QStringLiteral("SELECT L.Linea, L.Importe, L.PorcentajeIVA, L.PorcentajeRgo, "
                                            "L.Cantidad * ISNULL(A.MasaNeta, 0) FROM "
                                            "LALBARAN L LEFT JOIN ARTICULO A ON A.Codigo = L.CodigoArticulo WHERE "
                                            "L.NumeroAlbaran = ? ORDER BY "
                                            "L.Linea"));
        lineas->Bind(0, NumeroAlbaran);
        lineas->Execute();
        while (lineas->Next()) {
            const int n = lineas->Value(0).toInt();
            documento.Lineas.append({n, Exacto(lineas->Value(1)), Exacto(lineas->Value(2)), Exacto(lineas->Value(3))});
            if (n < LineaPrimeraEcologica)
                peso += Exacto(lineas->Value(4));
        }
    }

    TParametrosBases parametros;
    const QVariantList g = Fila(Conexion, QStringLiteral("SELECT DtosCascadaVenta, IncluirPortesEnDtosVenta, "
                                                         "IVARgoFinanciacionVenta, TipoCambioInvertido, "
                                                         "CodigoMonedaBase FROM PARAGENE"));
    parametros.DtosCascadaVenta = g.value(0).toString();
    parametros.IncluirPortesEnDtosVenta = g.value(1).toString();
    parametros.IVARgoFinanciacionVenta = g.value(2).toString();
    const QVariantList f =
        FilaOpcional(Conexion, QStringLiteral("SELECT TieneImpuestoEcologico, Series FROM PARAFACT"));
    parametros.TieneImpuestoEcologico = f.value(0).toString();
    const auto decimales = [&Conexion](const QVariant &Moneda) {
        const QVariantList m =
            FilaOpcional(Conexion, QStringLiteral("SELECT Decimales FROM MONEDA WHERE Codigo = ?"), {Moneda.toInt()});
        return m.isEmpty() ? 2 : m[0].toInt();
    };
    parametros.Decimales = decimales(c[12]);
    // Notes numbered by series take the VAT modality of their series.
    if (f.value(1).toString() == u"SI") {
        const QVariantList serie = Fila(Conexion,
                                        QStringLiteral("SELECT ModalidadIVA FROM SERIE WHERE Codigo = "
                                                       "dbo.fnZembro_GetSerie(?, '')"),
                                        {NumeroAlbaran});
        parametros.IVAIncluido = serie.value(0).toString() == u"IVA Incluido";
    }
    const TBasesImponibles b = CalcularBasesImponibles(documento, parametros);

    const bool enMonedaBase = Opciones.contains(QLatin1String("EnMonedaBase"));
    const int decimalesBase = decimales(g.value(4));
    const Decimal cambio = Exacto(c[13]).IsZero() ? Decimal(1) : Exacto(c[13]);
    const auto importe = [&](const Decimal &Valor) {
        if (!enMonedaBase)
            return Valor;
        return g.value(3).toString() == u"SI" ? Valor.Divided(cambio, decimalesBase)
                                              : (Valor * cambio).Rescaled(decimalesBase);
    };
    const Decimal base = importe(b.SumaBases);
    const Decimal impuestos = importe(b.SumaImpuestos);
    const Decimal total = base + impuestos + importe(b.TotalFactura - b.SumaBases - b.SumaImpuestos);
    QString texto = Linea(QStringLiteral("ImporteDtoComercial"), importe(b.ImporteDtoComercial)) +
                    Linea(QStringLiteral("ImporteDtoEspecial"), importe(b.ImporteDtoEspecial)) +
                    Linea(QStringLiteral("ImporteDtoPPago"), importe(b.ImporteDtoPPago)) +
                    Linea(QStringLiteral("ImporteRgoFinanciacion"), importe(b.ImporteRgoFinanciacion)) +
                    Linea(QStringLiteral("Subtotal"), importe(b.ImporteBruto)) +
                    Linea(QStringLiteral("BaseImponible"), base) + Linea(QStringLiteral("Impuestos"), impuestos) +
                    Linea(QStringLiteral("TotalAlbaran"), total) +
                    Linea(QStringLiteral("TotalPesoNeto"), peso.Normalized());
    for (int j = 0; j < 3 && j < b.Slots.size(); ++j) {
        const QString k = QString::number(j + 1);
        texto += Linea(QStringLiteral("BaseImponible") + k, importe(b.BaseImponible[j])) +
                 Linea(QStringLiteral("PorcentajeIVA") + k, b.PorcentajeIVA[j].Normalized()) +
                 Linea(QStringLiteral("ImporteIVA") + k, importe(b.ImporteIVA[j])) +
                 Linea(QStringLiteral("PorcentajeRGO") + k, b.PorcentajeRgo[j].Normalized()) +
                 Linea(QStringLiteral("ImporteRGO") + k, importe(b.ImporteRgo[j]));
    }
    return texto;
}

void RegistrarFuncionTotalesAlbaran()
{
    static const bool registrada = [] {
        sql::Registry::RegisterReadingScalarFunction(
            QStringLiteral("fnZembro_CalculaTotalesAlbaran"), 2,
            [](sql::Connection &Conexion, const QVariantList &Argumentos) -> QVariant {
                bool ok = false;
                const int numero = Argumentos.value(0).toString().trimmed().toInt(&ok);
                return ok ? TextoTotalesAlbaran(Conexion, numero, Argumentos.value(1).toString()) : QString();
            });
        return true;
    }();
    Q_UNUSED(registrada);
}

} // namespace qvn
