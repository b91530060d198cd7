/*
 * Computes the totals of customer orders and gives them as text, as a structure or as a map of
 * many orders. Each path reads the order's header and lines through the shared document reader,
 * settles whether its series includes VAT, calculates the tax bases and only then derives the
 * figures. The text and the structure start from the same bases and options, so that they agree.
 * LeerTotalesPedido turns the text back into the structure, and RegistrarFuncionTotalesPedido
 * makes the text available to SQL, where each call reads one order on the connection that runs the
 * query.
 */
#include "TotalesPedido.h"

#include "MDCommonComercial.h"

#include <documentos/TotalesDocumento.h>
#include <genew/modulo/NumeracionSeries.h>
#include <genew/modulo/ValorAlCambio.h>
#include <platform/sql/SqlEngine.h>

#include <QHash>
#include <algorithm>
#include <utility>

namespace qvn {

namespace {

// "IVA Incluido" when orders are numbered by series and the order's number
// lies in the block of a series with that VAT modality.
bool SerieIVAIncluido(sql::Connection &Conexion, const QString &Series, int NumeroRegistro)
{
    // Without numbering by series the number says nothing about VAT, so SERIE is not read at all.
    if (Series != u"SI")
        return false;
    auto Serie = Conexion.Prepare(QStringLiteral("SELECT Codigo, NumeroDigitos, ModalidadIVA FROM SERIE"));
    Serie->Execute();
    while (Serie->Next()) {
        // The first series whose block holds the number decides, whatever its modality, and the
        // search stops there. A number outside every block counts as VAT not included.
        if (RangoSerieCodigoCortado(Serie->Value(0).toLongLong(), Serie->Value(1).toInt()).Contiene(NumeroRegistro))
            return Serie->Value(2).toString() == u"IVA Incluido";
    }
    return false;
}

const TTablasTotales &TablasPedido()
{
    // Built on first use and shared by the single, multiple and base-currency readings, so that
    // they all work on the same tables.
    static const TTablasTotales Tablas{QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"),
                                       QStringLiteral("NumeroRegistro"), QStringLiteral("PARAPEDI"), false};
    return Tablas;
}

// The order's bases, under its series' VAT modality.
TBasesImponibles BasesPedido(sql::Connection &Conexion, TDocumentoTotales &Pedido, qint64 NumeroRegistro)
{
    // The modality must be set before the calculation, which takes it from Parametros. This
    // changes the document passed in, which is why the callers hold it as non-const.
    Pedido.Parametros.IVAIncluido = SerieIVAIncluido(Conexion, Pedido.Series, int(NumeroRegistro));
    return CalcularBasesImponibles(Pedido.Documento, Pedido.Parametros);
}

// The lines' state the options leave out.
QString EstadoExcluido(const QString &Params)
{
    // The option is looked for anywhere in the text, with its exact capitals. An empty result
    // means that no state is left out, and TotalesDePedido tests for that too.
    return Params.contains(QLatin1String("ExcluirAnulados")) ? QStringLiteral("Anulado") : QString();
}

// The answer for an order read.
QString TextoPedido(sql::Connection &Conexion, TDocumentoTotales &Pedido, qint64 NumeroRegistro, const QString &Params)
{
    const TBasesImponibles B = BasesPedido(Conexion, Pedido, NumeroRegistro);
    // Amounts in the base currency: each converted at the order's rate as the
    // data module converts any amount, on this connection's parameters.
    return TextoTotalesDocumento(Pedido, B, QStringLiteral("TotalPedido"), QStringLiteral("Rgo"),
                                 Params.contains(QLatin1String("EnMonedaBase")), ValorAlCambio);
}

// The figures of that answer, as they are.
TTotalesPedido TotalesDePedido(sql::Connection &Conexion, TDocumentoTotales &Pedido, qint64 NumeroRegistro,
                               const QString &Params)
{
    // These are the same bases, currency option and conversion that TextoPedido uses. A change to
    // one of the two must be made in the other, or the SQL answer and the structure would differ.
    const TFigurasTotales F = FigurasTotalesDocumento(Pedido, BasesPedido(Conexion, Pedido, NumeroRegistro),
                                                      Params.contains(QLatin1String("EnMonedaBase")), ValorAlCambio);
    // Each pair ties a field of the result to the figure it is copied from; the names differ for
    // TotalPedido, which takes Total. A figure without a pair here would silently keep its
    // default.
    static const std::pair<Decimal TTotalesPedido::*, const Decimal TFigurasTotales::*> figuras[] = {
        {&TTotalesPedido::ImporteDtoComercial, &TFigurasTotales::ImporteDtoComercial},
        {&TTotalesPedido::ImporteDtoEspecial, &TFigurasTotales::ImporteDtoEspecial},
        {&TTotalesPedido::ImporteDtoPPago, &TFigurasTotales::ImporteDtoPPago},
        {&TTotalesPedido::ImporteRgoFinanciacion, &TFigurasTotales::ImporteRgoFinanciacion},
        {&TTotalesPedido::Subtotal, &TFigurasTotales::Subtotal},
        {&TTotalesPedido::BaseImponible, &TFigurasTotales::BaseImponible},
        {&TTotalesPedido::Impuestos, &TFigurasTotales::Impuestos},
        {&TTotalesPedido::TotalPedido, &TFigurasTotales::Total},
        {&TTotalesPedido::PesoNeto, &TFigurasTotales::PesoNeto},
    };
    TTotalesPedido T;
    for (const auto &[pedido, figura] : figuras)
        T.*pedido = F.*figura;
    // std::copy does not check the target's size, so the source arrays may not have more entries
    // than the ten of TTotalesPedido. Target entries beyond the source's end keep their default.
    std::copy(F.BaseImponibleIVA.begin(), F.BaseImponibleIVA.end(), T.BaseImponibleIVA.begin());
    std::copy(F.PorcentajeIVA.begin(), F.PorcentajeIVA.end(), T.PorcentajeIVA.begin());
    std::copy(F.ImporteIVA.begin(), F.ImporteIVA.end(), T.ImporteIVA.begin());
    std::copy(F.PorcentajeRgo.begin(), F.PorcentajeRgo.end(), T.PorcentajeRgo.begin());
    std::copy(F.ImporteRgo.begin(), F.ImporteRgo.end(), T.ImporteRgo.begin());
    // Otherwise EstadoLineas holds no value at all, so callers must test it before reading it.
    if (!EstadoExcluido(Params).isEmpty())
        T.EstadoLineas = EstadoSegunLineas(Pedido.EstadosLineas);
    return T;
}

} // namespace

QString TextoTotalesPedido(sql::Connection &Conexion, int NumeroRegistro, const QString &Params)
{
    TDocumentoTotales D = LeerDocumentoTotales(Conexion, TablasPedido(), NumeroRegistro, EstadoExcluido(Params));
    // An order that does not exist gives an empty text, whereas CalcularTotalesPedido gives a
    // structure of zeros for it.
    return D.Existe ? TextoPedido(Conexion, D, NumeroRegistro, Params) : QString();
}

TTotalesPedido CalcularTotalesPedido(sql::Connection &Conexion, int NumeroRegistro, const QString &Params)
{
    TDocumentoTotales D = LeerDocumentoTotales(Conexion, TablasPedido(), NumeroRegistro, EstadoExcluido(Params));
    return D.Existe ? TotalesDePedido(Conexion, D, NumeroRegistro, Params) : TTotalesPedido();
}

QMap<qint64, TTotalesPedido> TotalesPedidos(sql::Connection &Conexion, const QString &Condicion,
                                            const QVariantList &Valores, const QString &Params, bool ConPesoNeto)
{
    QMap<qint64, TTotalesPedido> totales;
    QMap<qint64, TDocumentoTotales> pedidos =
        LeerDocumentosTotales(Conexion, TablasPedido(), Condicion, Valores, EstadoExcluido(Params), {}, ConPesoNeto);
    // The orders are read together beforehand, but the series check inside TotalesDePedido queries
    // SERIE again for each order numbered by series. The iterator is not const because that check
    // writes into the document.
    for (auto pedido = pedidos.begin(); pedido != pedidos.end(); ++pedido)
        totales.insert(pedido.key(), TotalesDePedido(Conexion, *pedido, pedido.key(), Params));
    return totales;
}

QMap<qint64, TTotalEnMonedaBase> TotalesPedidosEnMonedaBase(sql::Connection &Conexion, const QString &Condicion,
                                                            const QVariantList &Valores, const TColumnasLinea &Propias)
{
    // BasesPedido is handed over as the calculation to run on a document, so the VAT modality is
    // settled here by the same rule as in the other totals. Its signature must stay as that
    // function expects.
    return TotalesDocumentosEnMonedaBase(Conexion, TablasPedido(), Condicion, Valores, BasesPedido, ValorAlCambio,
                                         Propias);
}

TTotalesPedido LeerTotalesPedido(const QString &Texto)
{
    // The answer's keys as LeerTextoTotales keeps them, lower case.
    static const QString Claves[] = {QStringLiteral("importedtocomercial"),
                                     QStringLiteral("importedtoespecial"),
                                     QStringLiteral("importedtoppago"),
                                     QStringLiteral("importergofinanciacion"),
                                     QStringLiteral("subtotal"),
                                     QStringLiteral("baseimponible"),
                                     QStringLiteral("impuestos"),
                                     QStringLiteral("totalpedido"),
                                     QStringLiteral("totalpesoneto")};
    // The position inside each group is what the loop at the end relies on: base, VAT rate, VAT
    // amount, surcharge rate, surcharge amount. For j = 1 the keys end in 2, from "baseimponible2"
    // to "importergo2".
    static const auto ClavesIVA = [] {
        std::array<std::array<QString, 5>, 3> c;
        for (int j = 0; j < 3; ++j) {
            const QString k = QString::number(j + 1);
            c[j] = {QStringLiteral("baseimponible") + k, QStringLiteral("porcentajeiva") + k,
                    QStringLiteral("importeiva") + k, QStringLiteral("porcentajergo") + k,
                    QStringLiteral("importergo") + k};
        }
        return c;
    }();
    const QHash<QString, Decimal> Valores = LeerTextoTotales(Texto);
    TTotalesPedido T;
    // The fields stand in the same order as Claves, since the two lists are matched by position
    // alone. A key added to one needs its field at the same place in the other, or the loop would
    // fill wrong fields or run past the end.
    Decimal *Campos[] = {&T.ImporteDtoComercial,
                         &T.ImporteDtoEspecial,
                         &T.ImporteDtoPPago,
                         &T.ImporteRgoFinanciacion,
                         &T.Subtotal,
                         &T.BaseImponible,
                         &T.Impuestos,
                         &T.TotalPedido,
                         &T.PesoNeto};
    for (size_t i = 0; i < std::size(Claves); ++i)
        *Campos[i] = Valores.value(Claves[i]);
    // The text carries three rates, so the other seven entries keep their default. EstadoLineas is
    // not read back either.
    for (int j = 0; j < 3; ++j) {
        T.BaseImponibleIVA[j] = Valores.value(ClavesIVA[j][0]);
        T.PorcentajeIVA[j] = Valores.value(ClavesIVA[j][1]);
        T.ImporteIVA[j] = Valores.value(ClavesIVA[j][2]);
        T.PorcentajeRgo[j] = Valores.value(ClavesIVA[j][3]);
        T.ImporteRgo[j] = Valores.value(ClavesIVA[j][4]);
    }
    return T;
}

void RegistrarFuncionTotalesPedido()
{
    // The initialiser of a static local runs once, even if several threads arrive together, so
    // calling this function again registers nothing more.
    static const bool Registrada = [] {
        sql::Registry::RegisterReadingScalarFunction(
            QStringLiteral("fnZembro_CalculaTotalesPedido"), 2,
            [](sql::Connection &Conexion, const QVariantList &Argumentos) -> QVariant {
                bool Ok = false;
                // The number may come as text with blanks around it: " 12 " is order 12. NULL or
                // "12a" fails the conversion and gives an empty text without reading any order. A
                // NULL second argument means no options.
                const int Numero = Argumentos.value(0).toString().trimmed().toInt(&Ok);
                return Ok ? TextoTotalesPedido(Conexion, Numero, Argumentos.value(1).toString()) : QString();
            });
        return true;
    }();
    Q_UNUSED(Registrada);
}

} // namespace qvn
