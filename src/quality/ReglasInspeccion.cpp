/*
 * Checks measured values against tolerances, adds up finished pieces and creates an inspection
 * report's lines. A tolerance's two bounds are each read as number, date or text, and their common
 * kind decides how the value is read and compared. The line creation runs in its own transaction.
 */
#include <quality/ReglasInspeccion.h>

#include <quality/ConsultasCalidad.h>

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Decimal.h>

#include <optional>

namespace qvn {

namespace {

// A bound or value of a tolerance read as what it is.
struct TValorEspecificacion
{
    // Tells which field below holds the value: Numero is set only for a number and Fecha counts
    // only for a date. For a text neither is used, and the comparison takes the original strings.
    enum class TTipo
    {
        Numero,
        Fecha,
        Texto
    } Tipo = TTipo::Texto;
    std::optional<Decimal> Numero;
    TDateTime Fecha;
};

std::optional<Decimal> NumeroEspecificacion(const QString &Texto)
{
    try {
        return TextoADecimal(Texto);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

TValorEspecificacion LeerLimiteEspecificacion(const QString &Texto)
{
    TValorEspecificacion limite;
    // A number is tried first and a date next; what fits neither stays a text.
    if ((limite.Numero = NumeroEspecificacion(Texto)))
        limite.Tipo = TValorEspecificacion::TTipo::Numero;
    else if (TryStrToDate(Texto, limite.Fecha))
        limite.Tipo = TValorEspecificacion::TTipo::Fecha;
    return limite;
}

} // namespace

bool ValorCumpleEspecificacion(const QString &Valor, const QString &Especificacion)
{
    if (!Especificacion.contains(QStringLiteral("...")))
        return true;
    const QStringList partes = Especificacion.split(u'.');
    // Splitting at every dot leaves two empty parts between the bounds: "10,5...12" gives "10,5",
    // "", "" and "12", hence positions 0 and 3.
    const QString textoDesde = partes.value(0), textoHasta = partes.value(3);
    const TValorEspecificacion desde = LeerLimiteEspecificacion(textoDesde);
    const TValorEspecificacion hasta = LeerLimiteEspecificacion(textoHasta);
    if (desde.Tipo != hasta.Tipo)
        return false;
    switch (desde.Tipo) {
    case TValorEspecificacion::TTipo::Numero: {
        const std::optional<Decimal> valor = NumeroEspecificacion(Valor);
        // Both numbers are present here because the two kinds are equal and Numero. A value that
        // cannot be read as a number is rejected.
        if (*hasta.Numero < *desde.Numero || !valor)
            return false;
        // Both bounds are included: "10,5...12" accepts 12 and rejects 12,01.
        return !(*valor < *desde.Numero) && !(*hasta.Numero < *valor);
    }
    case TValorEspecificacion::TTipo::Fecha: {
        TDateTime valor;
        // Besides unreadable dates and reversed bounds, a value up to and including 1 January 1890
        // is rejected, even inside the tolerance.
        if (hasta.Fecha < desde.Fecha || !TryStrToDate(Valor, valor) || valor <= EncodeDate(1890, 1, 1))
            return false;
        return desde.Fecha <= valor && valor <= hasta.Fecha;
    }
    case TValorEspecificacion::TTipo::Texto:
        break;
    }
    // Reversed text bounds need no check, as no value can pass both comparisons. "A...C" accepts
    // "B" but not "C1" or "b", which sort after "C".
    return textoDesde.compare(Valor, Qt::CaseSensitive) <= 0 && Valor.compare(textoHasta, Qt::CaseSensitive) <= 0;
}

const QStringList &EstadosLineaInspeccion()
{
    static const QStringList estados{QStringLiteral("Aceptado"), QStringLiteral("No Aceptado"),
                                     QStringLiteral("Pendiente"), QStringLiteral("Retenido")};
    return estados;
}

double CantidadTerminadaOperacion(qint64 NumeroOrden, qint64 NumeroSecuencia)
{
    return ValorCalidad(QStringLiteral("SELECT SUM(CantidadTerminada) FROM PARTE WHERE NumeroOrden = ? AND "
                                       "NumeroSecuencia = ? AND PiezasContables = ?"),
                        {NumeroOrden, NumeroSecuencia, QStringLiteral("SI")})
        .toDouble();
}

// The answer 0 covers a control range without lines as well as a failed read, insert or commit, so
// a caller cannot tell them apart.
int InsertarLineasGama(int NumeroInforme, const QString &CodigoGama)
{
    TTransaccion transaccion;
    int escritas = 0;
    try {
        const QList<QVariantMap> lineas = bd::Filas(
            QStringLiteral("SELECT Linea, Descripcion, DescripcionAmpliada FROM LGCNTROL WHERE Codigo = ? ORDER BY "
                           "Linea"),
            {CodigoGama});
        for (const QVariantMap &gama : lineas) {
            bd::Ejecutar(QStringLiteral("INSERT INTO LINSPECC (NumeroInforme, Linea, LineaGamaControl, Descripcion, "
                                        "DescripcionAmpliada, Estado) VALUES (?, ?, ?, ?, ?, ?)"),
                         {NumeroInforme, gama.value(QStringLiteral("Linea")), gama.value(QStringLiteral("Linea")),
                          gama.value(QStringLiteral("Descripcion")), gama.value(QStringLiteral("DescripcionAmpliada")),
                          QStringLiteral("Pendiente")});
            ++escritas;
        }
    } catch (const std::exception &) {
        // One failed line undoes those already inserted, so the count reached so far is dropped
        // too.
        transaccion.Deshacer();
        return 0;
    }
    return transaccion.Finalizar() ? escritas : 0;
}

} // namespace qvn
