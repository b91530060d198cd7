// Currencies as the data module answers them (the Moneda table, MONEDA of
// the company), the decimals of unit prices and amounts in words.
#include "ModuloDatos.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>

#include <cmath>

namespace qvn {

namespace {

// Before "EURO(S)" and "CENT(S)" a number ending in "UNO" reads "UN":
// "UN EURO", "VEINTIUN EUROS", "TREINTA Y UN CENTS".
QString ApocopeUno(const QString &Palabras)
{
    QString texto = Palabras.trimmed();
    if (texto.endsWith(QLatin1String("UNO")))
        texto.chop(1);
    return texto;
}

} // namespace

QVariant TModuloDatos::CampoMoneda(int CodigoMoneda, const QString &Campo)
{
    try {
        if (!AbrirEIniciarTablaOK(Moneda) || !Moneda->FindKey({CodigoMoneda}))
            return {};
        const TField *campo = Moneda->FindField(Campo);
        return campo ? campo->Value() : QVariant();
    } catch (const std::exception &) {
        return {};
    }
}

// Asked for every line amount: the table is opened once (its first opening may fill an empty one), then each
// answer is one read of the row, so another program's change is seen without reading the table's block again.
int TModuloDatos::DecimalesMoneda(int CodigoMoneda)
{
    try {
        if (!Moneda->Active() && !AbrirEIniciarTablaOK(Moneda))
            return 0;
        return bd::Valor(QStringLiteral("SELECT Decimales FROM ") + NombreTablaReal(QStringLiteral("MONEDA")) +
                             QStringLiteral(" WHERE Codigo = ?"),
                         {CodigoMoneda}, *Enlace(ConexionDeTabla(QStringLiteral("MONEDA"))))
            .toInt();
    } catch (const std::exception &) {
        return 0;
    }
}

Decimal TModuloDatos::CambioMonedaExacto(int CodigoMoneda)
{
    return Decimal::FromVariant(CampoMoneda(CodigoMoneda, QStringLiteral("Cambio"))).value_or(Decimal());
}

double TModuloDatos::CambioMoneda(int CodigoMoneda)
{
    return CambioMonedaExacto(CodigoMoneda).ToDouble();
}

QString TModuloDatos::AbreviaturaMoneda(int CodigoMoneda)
{
    return CampoMoneda(CodigoMoneda, QStringLiteral("Abreviatura")).toString();
}

QString TModuloDatos::DescripcionMoneda(int CodigoMoneda)
{
    return CampoMoneda(CodigoMoneda, QStringLiteral("Descripcion")).toString();
}

int TModuloDatos::DecimalesPrecio()
{
    const QString plantillas =
        QString(CampoParamGenerales(QStringLiteral("PlantillaNumericaExt"))).replace(u'·', QStringLiteral("\r\n"));
    for (const QString &linea : LineasDeTexto(plantillas)) {
        if (linea.section(u'=', 0, 0) != u"PlantillaNumerica2")
            continue;
        const QString mascara = linea.section(u'=', 1).section(u';', 0, 0);
        const qsizetype punto = mascara.indexOf(u'.');
        const QString decimales = punto < 0 ? QString() : mascara.mid(punto + 1).section(u' ', 0, 0);
        return decimales.size() > 2 ? int(decimales.size()) : 2;
    }
    return 2;
}

QString TModuloDatos::ImporteEnLetrasConMoneda(const Decimal &Importe, int /*CodigoMoneda*/)
{
    const QString palabras = NumeroEnLetras(Importe).toUpper();
    if (palabras.isEmpty())
        return {};
    // Whole or not, and singular or plural, as the words read: on the amount
    // rounded to cents and on absolute values.
    const Decimal centimos = RedondearDecimales(2, Importe.Abs());
    const bool unEuro = centimos.ToInt64() == 1;
    const int fraccion = int(centimos.Units() % 100);
    const QString euros = unEuro ? QStringLiteral(" EURO") : QStringLiteral(" EUROS");
    if (fraccion == 0)
        return ApocopeUno(palabras) + euros;
    const qsizetype con = palabras.indexOf(QLatin1String(" CON "));
    return ApocopeUno(palabras.left(con)) + euros + QStringLiteral(" CON ") + ApocopeUno(palabras.mid(con + 5)) +
           (fraccion == 1 ? QStringLiteral(" CENT") : QStringLiteral(" CENTS"));
}

QString TModuloDatos::ImporteEnLetrasConMoneda(double Importe, int CodigoMoneda)
{
    if (!std::isfinite(Importe) || std::fabs(Importe) >= 1e9)
        return NumeroEnLetras(Importe); // refused with its warning
    return ImporteEnLetrasConMoneda(DecimalDeDouble(Importe), CodigoMoneda);
}

} // namespace qvn
