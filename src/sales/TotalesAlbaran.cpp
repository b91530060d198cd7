// fnZembro_CalculaTotalesAlbaran: a delivery note's totals as its invoice
// would have them, through the one tax-base calculation of the sales
// documents: the note's lines with an amount (eco-tax lines when the company
// has the tax), its freight block and header percentages; a note of a series
// whose VAT modality is "IVA Incluido" has its amounts split. The answer is
// the order's keys with TotalAlbaran for the total ("." decimals); with
// "EnMonedaBase" each amount at the note's rate, the total their sum.
#include "TotalesAlbaran.h"

#include <documentos/TotalesDocumento.h>
#include <genew/modulo/ValorAlCambio.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

const TTablasTotales &TablasAlbaran()
{
    static const TTablasTotales tablas{QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                                       QStringLiteral("NumeroAlbaran"), QStringLiteral("PARAFACT"), true};
    return tablas;
}

// The note's bases; a note numbered by series takes the VAT modality of its series.
TBasesImponibles BasesAlbaran(sql::Connection &Conexion, TDocumentoTotales &Documento, qint64 NumeroAlbaran)
{
    if (Documento.Series == u"SI") {
        auto serie = Conexion.Prepare(QStringLiteral("SELECT ModalidadIVA FROM SERIE WHERE Codigo = "
                                                     "dbo.fnZembro_GetSerie(?, '')"));
        serie->Bind(0, NumeroAlbaran);
        serie->Execute();
        Documento.Parametros.IVAIncluido = serie->Next() && serie->Value(0).toString() == u"IVA Incluido";
    }
    return CalcularBasesImponibles(Documento.Documento, Documento.Parametros);
}

} // namespace

QString TextoTotalesAlbaran(sql::Connection &Conexion, int NumeroAlbaran, const QString &Opciones)
{
    TDocumentoTotales d = LeerDocumentoTotales(Conexion, TablasAlbaran(), NumeroAlbaran);
    if (!d.Existe)
        return {};
    const TBasesImponibles b = BasesAlbaran(Conexion, d, NumeroAlbaran);
    return TextoTotalesDocumento(d, b, QStringLiteral("TotalAlbaran"), QStringLiteral("RGO"),
                                 Opciones.contains(QLatin1String("EnMonedaBase")), ValorAlCambio);
}

QMap<qint64, TTotalEnMonedaBase> TotalesAlbaranesEnMonedaBase(sql::Connection &Conexion, const QString &Condicion,
                                                              const QVariantList &Valores,
                                                              const TColumnasLinea &Propias)
{
    return TotalesDocumentosEnMonedaBase(Conexion, TablasAlbaran(), Condicion, Valores, BasesAlbaran, ValorAlCambio,
                                         Propias);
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
