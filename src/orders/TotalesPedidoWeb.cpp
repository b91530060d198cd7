#include "TotalesPedidoWeb.h"

#include <genew/data/FuncionesValores.h>

namespace qvn {

namespace {

// R(x) of the totals: rounded to the decimals, halves away from zero.
Decimal Porcentaje(const Decimal &Tanto, const Decimal &Base, int Decimales)
{
    return RedondearDecimales(Decimales, Tanto * Base * Decimal::FromUnits(1, 2));
}

// A tax group of a basket: its rates and its base.
struct TGrupoIVA
{
    Decimal IVA, Rgo, Base;
};

TGrupoIVA &Grupo(QList<TGrupoIVA> &Grupos, const Decimal &IVA, const Decimal &Rgo)
{
    for (TGrupoIVA &G : Grupos)
        if (G.IVA == IVA && G.Rgo == Rgo)
            return G;
    return Grupos.emplaceBack(TGrupoIVA{IVA, Rgo, Decimal()});
}

} // namespace

TTotalesPedido CalcularTotalesPedidoWeb(const TCabeceraTotalesWeb &C, const QList<TLineaTotalesWeb> &Lineas,
                                        const TReglasTotalesWeb &R)
{
    TTotalesPedido T;
    QList<TGrupoIVA> Grupos;
    for (const TLineaTotalesWeb &L : Lineas) {
        T.PesoNeto += L.Peso;
        T.Subtotal += L.Importe;
        Grupo(Grupos, L.PorcentajeIVA.Normalized(), L.PorcentajeRgo.Normalized()).Base += L.Importe;
    }
    const Decimal IVAPortes = C.IVAPortes.Normalized(), RgoPortes = C.RgoPortes.Normalized();
    if (C.PortesEnFactura && R.PortesEnDtos)
        Grupo(Grupos, IVAPortes, RgoPortes).Base += C.Portes;

    const int D = R.Decimales;
    for (TGrupoIVA &Gr : Grupos) {
        const Decimal DC = Porcentaje(C.DtoComercial, Gr.Base, D);
        const Decimal DE = Porcentaje(C.DtoEspecial, R.DtosCascada ? Gr.Base - DC : Gr.Base, D);
        const Decimal DP = Porcentaje(C.DtoPPago, R.DtosCascada ? Gr.Base - DC - DE : Gr.Base, D);
        Gr.Base -= DC + DE + DP;
        T.ImporteDtoComercial += DC;
        T.ImporteDtoEspecial += DE;
        T.ImporteDtoPPago += DP;
    }
    if (C.PortesEnFactura && !R.PortesEnDtos)
        Grupo(Grupos, IVAPortes, RgoPortes).Base += C.Portes;

    for (TGrupoIVA &Gr : Grupos) {
        const Decimal RF = Porcentaje(C.RgoFinanciacion, Gr.Base, D);
        T.ImporteRgoFinanciacion += RF;
        if (R.RgoConIVA)
            Gr.Base += RF;
        T.BaseImponible += Gr.Base;
        // The running total is rounded after each group.
        T.Impuestos = RedondearDecimales(D, Gr.IVA * Gr.Base * Decimal::FromUnits(1, 2) + T.Impuestos +
                                                Gr.Rgo * Gr.Base * Decimal::FromUnits(1, 2));
    }
    T.TotalPedido = T.BaseImponible + T.Impuestos + (R.RgoConIVA ? Decimal() : T.ImporteRgoFinanciacion);
    return T;
}

} // namespace qvn
