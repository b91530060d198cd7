/*
 * Calculates the totals of web baskets. The reader loads the lines of all the baskets that meet a
 * condition in one query, and Totales is then called with one basket's header at a time, taking
 * that basket's slice of the lines. It converts the amounts if asked, gathers the freight rates
 * and decimals, and passes everything to CalcularTotalesPedidoWeb, which works only on its
 * arguments. Freight rates by customer and decimals by currency are kept for as long as the reader
 * lives.
 */
#include "TotalesPedidoWeb.h"

#include "MDPedidos.h"

#include <documentos/DescuentosCascada.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/sql/SqlEngine.h>

#include <QVarLengthArray>

namespace qvn {

namespace {

// R(x) of the totals: rounded to the decimals, halves away from zero.
Decimal Porcentaje(const Decimal &Tanto, const Decimal &Base, int Decimales)
{
    // The last factor is 0.01: 21 % of 10.50 is 2.205, which becomes 2.21 with two decimals.
    return RedondearDecimales(Decimales, Tanto * Base * Decimal::FromUnits(1, 2));
}

// No value, or an empty text, is PorDefecto.
Decimal Numero(const QVariant &Valor, const Decimal &PorDefecto = Decimal())
{
    return Decimal::FromVariant(Valor).value_or(PorDefecto);
}

} // namespace

TLectorTotalesPedidoWeb::TLectorTotalesPedidoWeb(const QString &Condicion, const QVariantList &Valores)
{
    // The order by basket is essential, because a basket is kept only as a start and a count. The
    // condition goes into the statement as text, so its values belong in Valores. The inner join
    // leaves out lines whose article is not in ARTICULO.
    bd::Recorrer(QStringLiteral("SELECT LP.NumeroRegistro, LP.Cantidad, A.MasaNeta, LP.Importe, LP.PorcentajeIVA, "
                                "LP.PorcentajeRgo FROM LPEDIWEB LP INNER JOIN ARTICULO A ON "
                                "LP.CodigoArticulo = A.Codigo WHERE LP.NumeroRegistro IN (SELECT NumeroRegistro FROM "
                                "PEDIWEB WHERE ") +
                     Condicion + QStringLiteral(") ORDER BY LP.NumeroRegistro, LP.Linea"),
                 Valores, [this](const sql::Statement &L) {
                     // The rows come basket after basket.
                     auto &[Primera, Cuantas] = cestas_[L.Value(0).toInt()];
                     // A count of 0 marks the basket's first row. Three rows of basket 7 followed
                     // by two of basket 9 give 7 the slice (0, 3) and 9 the slice (3, 2).
                     if (Cuantas == 0)
                         Primera = lineas_.size();
                     ++Cuantas;
                     lineas_.append({Numero(L.Value(3)), Numero(L.Value(4)), Numero(L.Value(5)),
                                     Numero(L.Value(1)) * Numero(L.Value(2))});
                 });
    if (ModuloDatos) {
        reglas_.DtosCascadaVenta = ModuloDatos->CampoParamGenerales(QStringLiteral("DtosCascadaVenta"));
        reglas_.PortesEnDtos = ModuloDatos->CampoParamGenerales(QStringLiteral("IncluirPortesEnDtosVenta")) == u"SI";
        reglas_.RgoConIVA = ModuloDatos->CampoParamGenerales(QStringLiteral("IVARgoFinanciacionVenta")) == u"SI";
    }
}

TTotalesPedido TLectorTotalesPedidoWeb::Totales(const QVariantMap &C, bool EnMonedaBase)
{
    if (!ModuloDatos)
        return {};
    const int Cliente = C.value(QStringLiteral("CodigoCliente")).toInt();
    const Decimal Cambio = Numero(C.value(QStringLiteral("Cambio")), Decimal::FromUnits(1, 0));
    const auto Contado = [&](const Decimal &Importe) {
        return EnMonedaBase ? ModuloDatos->ValorAlCambio(Importe, Cambio) : Importe;
    };
    const auto [Primera, Cuantas] = cestas_.value(C.value(QStringLiteral("NumeroRegistro")).toInt());
    // The lines are copied because the conversion overwrites their amounts, while lineas_ must
    // keep the basket's own currency for later calls. A basket without lines gives an empty slice.
    QVarLengthArray<TLineaTotalesWeb, 32> Lineas(lineas_.cbegin() + Primera, lineas_.cbegin() + Primera + Cuantas);
    for (TLineaTotalesWeb &L : Lineas)
        L.Importe = Contado(L.Importe);

    // The rates are asked for once per customer. A hook that is not set counts as a rate of 0.
    if (!portes_.contains(Cliente)) {
        const TMDPedidos::TGanchos &G = TMDPedidos::Ganchos();
        portes_.insert(Cliente, {G.PorcentajeIVAPortes ? G.PorcentajeIVAPortes(Cliente, {}) : Decimal(),
                                 G.PorcentajeRgoPortes ? G.PorcentajeRgoPortes(Cliente, {}) : Decimal()});
    }
    TCabeceraTotalesWeb Cabecera;
    Cabecera.DtoComercial = Numero(C.value(QStringLiteral("DtoComercial")));
    Cabecera.DtoEspecial = Numero(C.value(QStringLiteral("DtoEspecial")));
    Cabecera.DtoPPago = Numero(C.value(QStringLiteral("DtoPPago")));
    Cabecera.RgoFinanciacion = Numero(C.value(QStringLiteral("RgoFinanciacion")));
    Cabecera.PortesEnFactura = C.value(QStringLiteral("TipoPortes")).toString() == u"En Factura";
    Cabecera.Portes = Contado(Numero(C.value(QStringLiteral("ImportePortes"))));
    std::tie(Cabecera.IVAPortes, Cabecera.RgoPortes) = portes_.value(Cliente);
    // A copy is taken because the decimals change from call to call, while the other rules are
    // common to all baskets.
    TReglasTotalesWeb Reglas = reglas_;
    if (EnMonedaBase) {
        Reglas.Decimales = SesionAplicacion.DecimalesMonedaBase;
    } else {
        const int Moneda = C.value(QStringLiteral("CodigoMoneda")).toInt();
        if (!decimales_.contains(Moneda))
            decimales_.insert(Moneda, ModuloDatos->DecimalesMoneda(Moneda));
        Reglas.Decimales = decimales_.value(Moneda);
    }
    return CalcularTotalesPedidoWeb(Cabecera, Lineas, Reglas);
}

TTotalesPedido CalcularTotalesPedidoWeb(const TCabeceraTotalesWeb &C, std::span<const TLineaTotalesWeb> Lineas,
                                        const TReglasTotalesWeb &R)
{
    TTotalesPedido T;
    QList<TImporteGrupo> Importes;
    for (const TLineaTotalesWeb &L : Lineas) {
        T.PesoNeto += L.Peso;
        T.Subtotal += L.Importe;
        // Rates are normalised so that 21 and 21.00 enter the grouping in the same form.
        Importes.append({L.Importe, L.PorcentajeIVA.Normalized(), L.PorcentajeRgo.Normalized(), {}});
    }
    const Decimal IVAPortes = C.IVAPortes.Normalized(), RgoPortes = C.RgoPortes.Normalized();
    // Freight added here is discounted like a line; added after the grouping, further down, it
    // keeps its full amount. The two conditions exclude each other, so it is never counted twice.
    if (C.PortesEnFactura && R.PortesEnDtos)
        Importes.append({C.Portes, IVAPortes, RgoPortes, {}});

    const int D = R.Decimales;
    QList<TSlotBase> Grupos = AgruparConDescuentos(Importes, {C.DtoComercial, C.DtoEspecial, C.DtoPPago},
                                                   {R.DtosCascadaVenta, D, TRedondeoCascada::CadaDescuento});
    for (const TSlotBase &Gr : Grupos) {
        T.ImporteDtoComercial += Gr.DtoComercial;
        T.ImporteDtoEspecial += Gr.DtoEspecial;
        T.ImporteDtoPPago += Gr.DtoPPago;
    }
    if (C.PortesEnFactura && !R.PortesEnDtos)
        SlotImpuestos(Grupos, IVAPortes, RgoPortes).Base += C.Portes;

    for (TSlotBase &Gr : Grupos) {
        // The surcharge is taken on the base before it is itself added to it. On a base of 100
        // with a 2 % surcharge and 21 % VAT, RgoConIVA gives a base of 102, taxes of 21.42 and a
        // total of 123.42; without it they are 100, 21 and 123.
        const Decimal RF = Porcentaje(C.RgoFinanciacion, Gr.Base, D);
        T.ImporteRgoFinanciacion += RF;
        if (R.RgoConIVA)
            Gr.Base += RF;
        T.BaseImponible += Gr.Base;
        // The running total is rounded after each group.
        T.Impuestos = RedondearDecimales(D, Gr.PorcentajeIVA * Gr.Base * Decimal::FromUnits(1, 2) + T.Impuestos +
                                                Gr.PorcentajeRgo * Gr.Base * Decimal::FromUnits(1, 2));
    }
    // With RgoConIVA the surcharge is already inside BaseImponible, so adding it again would count
    // it twice.
    T.TotalPedido = T.BaseImponible + T.Impuestos + (R.RgoConIVA ? Decimal() : T.ImporteRgoFinanciacion);
    return T;
}

} // namespace qvn
