#include "NumeracionSeries.h"

#include <genew/core/SentenciasBD.h>

namespace qvn {

namespace {

// The code followed by Relleno up to Largo characters, or cut to them; 0 when
// the number does not fit in 64 bits.
qint64 CodigoCortado(qint64 Codigo, int Largo, QLatin1Char Relleno)
{
    return (QString::number(Codigo) + QString(qMax(0, Largo), Relleno)).left(qMax(0, Largo)).toLongLong();
}

} // namespace

int DigitosSerieValidos(qint64 NumeroDigitos)
{
    return NumeroDigitos < 4 || NumeroDigitos > 9 ? 9 : int(NumeroDigitos);
}

TRangoSerie RangoSerieCodigoRelleno(qint64 Codigo, int Digitos)
{
    const int Largo = qMax(Digitos, int(QString::number(Codigo).size()));
    return {CodigoCortado(Codigo, Largo, QLatin1Char('0')), CodigoCortado(Codigo, Largo, QLatin1Char('9'))};
}

TRangoSerie RangoSerieCodigoCortado(qint64 Codigo, qint64 Digitos)
{
    const int Largo = DigitosSerieValidos(Digitos);
    return {CodigoCortado(Codigo, Largo, QLatin1Char('0')), CodigoCortado(Codigo, Largo, QLatin1Char('9'))};
}

qint64 SiguienteNumeroSerie(sql::Connection &Conexion, const QString &Tabla, const QString &Columna,
                            const TRangoSerie &Rango)
{
    const QVariant Maximo =
        bd::Valor(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 >= ? AND %1 <= ?").arg(Columna, Tabla),
                  {Rango.Desde, Rango.Hasta}, Conexion);
    if (Maximo.isNull())
        return Rango.Desde + 1;
    const qint64 Ultimo = Maximo.toLongLong();
    return Ultimo >= Rango.Hasta ? -1 : Ultimo + 1;
}

} // namespace qvn
