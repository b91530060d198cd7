// Line amounts, batch sizes, the automatic recalculation of an article's sale
// rates from its cost, and the cost of a quoted item and of an assembly.
#include "MDAlmacen.h"

#include "FuncionesAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/Redondeo.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

using namespace Qt::StringLiterals;

namespace {

// What cannot be read as a number becomes zero. Callers build on this by testing IsZero to apply a
// default, as for a missing margin or lot size.
Decimal Numero(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// A number the list dialog gives back: "." or the workstation's "," as decimals.
Decimal NumeroDeLista(const QString &Texto)
{
    // The comma is turned into a point only when the text has no point: "12,5" is read as 12.5,
    // while a text that already has a point goes to Parse as it is.
    QString texto = Texto.trimmed();
    if (!texto.contains(u'.'))
        texto.replace(u',', u'.');
    return Decimal::Parse(texto).value_or(Decimal());
}

// x rounded up past a whole number by more than about a millionth.
Decimal RedondeoLote(const Decimal &Valor)
{
    // Adding 0.499999 before rounding to a whole number lifts 2.3 to 2.799999 and so to 3, but
    // takes 2.0000000001 to just under 2.5 and so to 2. The tiny tail of a division therefore does
    // not cost an extra lot.
    return RedondearDecimales(0, Valor + Decimal::FromUnits(499999, 6));
}

// A percentage as a factor's part, at most 10 decimals, no trailing zeros
// (products of several keep their scale small).
Decimal Porcentaje(const Decimal &Valor)
{
    // 21 becomes 0.21, so callers write 1 + Porcentaje(x) for a margin or tax and 1 -
    // Porcentaje(x) for a discount.
    return Valor.Divided(Decimal(100), 10).Normalized();
}

} // namespace

Decimal TMDAlmacen::CalculaImporteLinea(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1,
                                        const Decimal &Dto2, const Decimal &Dto3, int CodigoMoneda)
{
    // Both conditions are needed: the name must be switched on and the module must exist,
    // otherwise the calculation below is used.
    if (MetodoExtImplementado(u"CalculaImporteLinea"_s) && MDAlmacenExt)
        return MDAlmacenExt->CalculaImporteLinea(Cantidad, Precio, Dto1, Dto2, Dto3, CodigoMoneda);
    try {
        return ImporteDescontado(Cantidad, Precio, Dto1, Dto2, Dto3, DecimalesImporte(CodigoMoneda));
    } catch (const std::exception &) {
        // A failure, including one while looking up the currency's decimals, yields an amount of
        // zero instead of reaching the caller.
        return {};
    }
}

// Gives the number of decimals for amounts in a currency, with 2 as the answer while there is no
// data module to ask.
int TMDAlmacen::DecimalesImporte(int CodigoMoneda)
{
    if (!ModuloDatos)
        return 2;
    if (!precios_)
        return ModuloDatos->DecimalesMoneda(CodigoMoneda);
    // While precios_ exists, each currency is asked for once and then answered from its table.
    // Without it, each call goes to the data module.
    const auto it = precios_->DecimalesMoneda.constFind(CodigoMoneda);
    return it != precios_->DecimalesMoneda.cend()
               ? *it
               : *precios_->DecimalesMoneda.insert(CodigoMoneda, ModuloDatos->DecimalesMoneda(CodigoMoneda));
}

// Gives the quantity to order: at least the minimum, then whole steps of LoteOptimo on top. With
// minimum 100 and step 25, a need of 80 gives 100, and 130 gives 100 + 25 × 2 = 150, since 30 / 25
// = 1.2 goes up to 2. With no minimum, 60 gives 75. A step of zero is tested before each division
// and leaves the quantity as it is.
Decimal TMDAlmacen::CalcularLoteOptimo(const Decimal &LoteMinimo, const Decimal &LoteOptimo, const Decimal &Cantidad)
{
    if (LoteMinimo.IsZero())
        return LoteOptimo.IsZero() ? Cantidad : LoteOptimo * RedondeoLote(Cantidad.Divided(LoteOptimo, 10));
    // Returning here keeps the difference used below from being negative.
    if (LoteMinimo > Cantidad)
        return LoteMinimo;
    return LoteOptimo.IsZero()
               ? Cantidad
               : LoteMinimo + LoteOptimo * RedondeoLote((Cantidad - LoteMinimo).Divided(LoteOptimo, 10));
}

// Works out the article's cost once and applies it to its rates in two ways. Rates marked "SI" are
// saved at once with their new price; rates marked "I" are collected, proposed in the list dialog
// and saved with what the dialog returns. Rates with other marks are untouched.
void TMDAlmacen::RecalculaTarifaAuto(const QString &CodigoArticulo)
{
    if (Parametro(u"RecalculoTarifaAuto"_s) != u"SI" || !ModuloDatos)
        return;
    const QVariantMap articulo = bd::Fila(u"SELECT TipoIVA, PrecioStandard FROM ARTICULO WHERE Codigo = ?"_s,
                                          {CodigoArticulo}, bd::SiHayTabla());
    if (articulo.isEmpty())
        return;
    // Chooses which cost the rates are built on. Any other text in this parameter ends the method
    // before a rate is read or changed.
    const QString tipoPrecio = Parametro(u"TipoPrecioRecalculoTarifa"_s).trimmed();
    Decimal coste;
    if (tipoPrecio == u"Precio Medio")
        coste = PrecioMedio(CodigoArticulo);
    else if (tipoPrecio == u"Precio Compra")
        coste = UltimoPrecioCompra(CodigoArticulo);
    else if (tipoPrecio == u"Precio Standard")
        coste = Numero(articulo.value(u"PrecioStandard"_s));
    else
        return;
    const int tipoIVA = articulo.value(u"TipoIVA"_s).toInt();
    // The tax type is an index into the percentages, so it is checked against the table's size
    // first; a type outside it counts as no tax.
    const Decimal ivaArticulo = tipoIVA >= 0 && tipoIVA < int(ModuloDatos->PorcentajeIVA.size())
                                    ? ModuloDatos->PorcentajeIVA[size_t(tipoIVA)]
                                    : Decimal();
    const Decimal margenParametros = Numero(Parametro(u"PorcentajeMargenTarifa"_s));

    // The objects are filled by position further down, so the order of these fields must match
    // that initialiser.
    struct TTarifa
    {
        int Numero;
        Decimal Precio, Margen, IVA, Redondeo;
    };
    QList<TTarifa> interactivas;
    // Cost plus margin, plus tax, then rounded to a multiple of the rate's RedondeoA. A cost of 10
    // with margin 30 and tax 21 gives 13 and then 15.73 before that rounding. Rescaling to 10
    // decimals after each product keeps the number of digits from growing.
    const auto precioNuevo = [](const Decimal &Coste, const TTarifa &t) {
        const Decimal precio = (Coste * (Decimal(1) + Porcentaje(t.Margen))).Rescaled(10);
        return RedondearAMultiplo((precio * (Decimal(1) + Porcentaje(t.IVA))).Rescaled(10), t.Redondeo).Normalized();
    };
    // All rates are read into memory first, so the query is closed before the updates start, and a
    // failure while reading leaves with no rate changed.
    QList<QVariantMap> tarifas;
    try {
        auto consulta = Enlace()->Prepare(u"SELECT NumeroTarifa, Precio, PorcentajeMargen, AplicarIVA, "
                                          "RecalculoTarifaAuto, RedondeoA FROM TARIFA WHERE CodigoArticulo = ? "
                                          "ORDER BY NumeroTarifa"_s,
                                          {.oneStatement = true});
        consulta->Bind(0, CodigoArticulo);
        consulta->Execute();
        while (consulta->Next()) {
            QVariantMap fila;
            for (int i = 0; i < consulta->ColumnCount(); ++i)
                fila.insert(consulta->Column(i).name, consulta->Value(i));
            tarifas << fila;
        }
    } catch (const std::exception &) {
        return;
    }
    for (const QVariantMap &fila : tarifas) {
        const QString modo = fila.value(u"RecalculoTarifaAuto"_s).toString().trimmed();
        if (modo != u"SI" && modo != u"I")
            continue;
        TTarifa t{fila.value(u"NumeroTarifa"_s).toInt(), Numero(fila.value(u"Precio"_s)),
                  Numero(fila.value(u"PorcentajeMargen"_s)),
                  fila.value(u"AplicarIVA"_s).toString().trimmed() == u"SI" ? ivaArticulo : Decimal(),
                  Numero(fila.value(u"RedondeoA"_s))};
        // A rate without a margin of its own takes the general one from the parameters.
        if (t.Margen.IsZero())
            t.Margen = margenParametros;
        if (modo == u"I") {
            interactivas << t;
            continue;
        }
        // Passing no margin leaves the stored one alone, so a rate that used the general margin
        // keeps its zero and will follow that parameter next time. A failed save warns and the
        // loop goes on with the next rate.
        if (!GrabarTarifa(CodigoArticulo, t.Numero, precioNuevo(coste, t), std::nullopt))
            MensajeAviso(u"¡No ha sido posible grabar la nueva tarifa!"_s);
    }
    if (interactivas.isEmpty())
        return;

    // The proposals start from the last receipt's price less its discount.
    Decimal descuento;
    // The dialog shows price and discount in separate columns, so the purchase cost is replaced by
    // the receipt's price before discount, with Dto1 kept beside it. If no receipt line is found,
    // the cost worked out above stays, with a discount of zero.
    if (tipoPrecio == u"Precio Compra") {
        const QVariantMap recepcion = UltimaLineaEntrada(CodigoArticulo);
        if (!recepcion.isEmpty()) {
            coste = Numero(recepcion.value(u"Precio"_s));
            descuento = Numero(recepcion.value(u"Dto1"_s));
        }
    }
    // Net cost for the proposed price: 20 with a discount of 10 gives 18.
    const Decimal neto = (coste * (Decimal(1) - Porcentaje(descuento))).Rescaled(10);
    QStringList lineas;
    // Seven fields joined by "|", in the same order as DefinicionCampos below. The reading of the
    // result relies on that order too: field 0 is the rate number, 5 the margin and 6 the new
    // price.
    for (const TTarifa &t : interactivas)
        lineas << QStringList{QString::number(t.Numero),
                              coste.Normalized().ToString(),
                              descuento.Normalized().ToString(),
                              t.Precio.Normalized().ToString(),
                              t.IVA.Normalized().ToString(),
                              t.Margen.Normalized().ToString(),
                              precioNuevo(neto, t).Normalized().ToString()}
                      .join(u'|');
    // With no dialog installed the proposals are dropped; the rates marked "SI" have already been
    // saved.
    const auto &lista = TModuloDatos::Ganchos().MantenimientoLista;
    if (!lista)
        return;
    // The two formulas let the dialog recalculate either way. The one beside PorcentajeMargen
    // repeats the price calculation above, and the one beside PrecioNuevo is its inverse: 15.73
    // with tax 21 and a net cost of 10 leads back to a margin of 30. A change to the calculation
    // has to be made in both places.
    const QString parametros =
        u"Titulo=Nuevas Tarifas Propuestas\r\nFormato=0,0,420,0\r\nNumeroCampos=7\r\n"
        "DefinicionCampos=NumeroTarifa,ftInteger,0;PrecioCompra,ftFloat,0;Descuento,ftFloat,0;PrecioTarifa,ftFloat,0;"
        "IVA,ftFloat,0,ReadOnly;PorcentajeMargen,ftFloat,0,,PrecioNuevo->((PrecioCompra*(1-(Descuento/100))*(1+("
        "PorcentajeMargen/100))))*(1+(IVA/100))#"_s +
        interactivas.back().Redondeo.Normalized().ToString() +
        u";PrecioNuevo,ftFloat,0,,PorcentajeMargen->(((PrecioNuevo/(1+(IVA/100)))*100/(PrecioCompra*(1-(Descuento/"
        "100))))-100)#0.01\r\n"_s;
    for (const QString &linea : LineasDeTexto(lista(parametros, lineas.join(u"\r\n"_s)))) {
        const QStringList valores = linea.split(u'|');
        // Rows with fewer than seven fields or without a rate number are skipped, which also keeps
        // the indexes 5 and 6 below within range.
        if (valores.size() < 7 || valores[0].trimmed().isEmpty())
            continue;
        // Price and margin are saved together, because either may have been changed in the dialog
        // and the other recalculated from it.
        if (!GrabarTarifa(CodigoArticulo, valores[0].trimmed().toInt(), NumeroDeLista(valores[6]),
                          NumeroDeLista(valores[5])))
            MensajeAviso(u"¡Tarifa no actualizada!"_s);
    }
}

// Succeeds only when exactly one row was updated, so a rate that does not exist gives false even
// though the statement ran. A database error gives false as well, and the caller does the warning.
bool TMDAlmacen::GrabarTarifa(const QString &CodigoArticulo, int NumeroTarifa, const Decimal &Precio,
                              const std::optional<Decimal> &Margen)
{
    try {
        if (Margen)
            return bd::Ejecutar(u"UPDATE TARIFA SET Precio = ?, PorcentajeMargen = ? WHERE CodigoArticulo = ? AND "
                                "NumeroTarifa = ?"_s,
                                {Precio.ToVariant(), Margen->ToVariant(), CodigoArticulo, NumeroTarifa},
                                *Enlace()) == 1;
        return bd::Ejecutar(u"UPDATE TARIFA SET Precio = ? WHERE CodigoArticulo = ? AND NumeroTarifa = ?"_s,
                            {Precio.ToVariant(), CodigoArticulo, NumeroTarifa}, *Enlace()) == 1;
    } catch (const std::exception &) {
        return false;
    }
}

// Fetches price and first discount from the article's last receipt. No receipt, no matching line
// or a failure all give an empty map, which the caller tests before using it.
QVariantMap TMDAlmacen::UltimaLineaEntrada(const QString &CodigoArticulo)
{
    try {
        const int documento = UltimoDocumentoEntrada(CodigoArticulo);
        if (documento == 0)
            return {};
        return bd::Fila(u"SELECT TOP 1 Precio, Dto1 FROM LENTRADA WHERE NumeroRegistro = ? AND CodigoArticulo = ?"_s,
                        {documento, CodigoArticulo}, bd::SiHayTabla());
    } catch (const std::exception &) {
        return {};
    }
}

Decimal TMDAlmacen::PrecioCostoUnitario(const QString &NumeroDocumento, Decimal Cantidad, Decimal &PrecioMateriales,
                                        Decimal &PrecioOperacionesInt, Decimal &PrecioOperacionesExt)
{
    if (MetodoExtImplementado(u"PrecioCostoUnitario"_s) && MDAlmacenExt)
        return MDAlmacenExt->PrecioCostoUnitario(NumeroDocumento, Cantidad, PrecioMateriales, PrecioOperacionesInt,
                                                 PrecioOperacionesExt);
    // The loop below adds to these parameters, so values left by the caller must be cleared first.
    PrecioMateriales = PrecioOperacionesInt = PrecioOperacionesExt = Decimal();
    // The route's tables of a quotation may not be there; any other failure reaches the caller, not a cost of 0.
    if (Cantidad.IsZero())
        Cantidad =
            Numero(bd::Valor(u"SELECT Cantidad AS Valor FROM LOFERTA WHERE NumeroOferta = ? AND Linea = ?"_s,
                             {NumeroDocumento.section(u'/', 0, 0).toInt(), NumeroDocumento.section(u'/', 1, 1).toInt()},
                             bd::SiHayTabla()));
    PrecioMateriales = Numero(bd::Valor(u"SELECT SUM(Importe) AS Valor FROM COMPOAUX WHERE NumeroDocumento = ?"_s,
                                        {NumeroDocumento}, bd::SiHayTabla()));
    Decimal lote = Numero(bd::Valor(u"SELECT CantidadLote AS Valor FROM RUTAAUX WHERE NumeroDocumento = ?"_s,
                                    {NumeroDocumento}, bd::SiHayTabla()));
    // The lot size divides the preparation cost below, so a missing or zero one becomes 1.
    if (lote.IsZero())
        lote = Decimal(1);
    try {
        auto consulta = Enlace()->Prepare(u"SELECT Precio, PorcentajeMargen, TipoOperacion, TiempoPreparacionPrev, "
                                          "TiempoEjecucionPrev, UnidadTiempo FROM OPERAUX WHERE NumeroDocumento = ? "
                                          "ORDER BY NumeroDocumento, CodigoArticulo, CodigoRuta"_s,
                                          {.oneStatement = true});
        consulta->Bind(0, NumeroDocumento);
        consulta->Execute();
        while (consulta->Next()) {
            const Decimal precio = Numero(consulta->Value(0));
            // The operation's price with its margin added; the steps below all work with this
            // figure, not the bare price.
            const Decimal p = precio * (Decimal(1) + Porcentaje(Numero(consulta->Value(1))));
            const bool interna = consulta->Value(2).toString().trimmed() == u"Interna";
            const Decimal preparacion = Numero(consulta->Value(3)), ejecucion = Numero(consulta->Value(4));
            // Preparation is spread over the lot: time 2 at 30 for a lot of 10 adds 6. The
            // quantity itself does not enter the amount; it only decides whether preparation
            // counts at all.
            Decimal parte = Cantidad.IsZero() ? Decimal() : (preparacion * p).Divided(lote, 10);
            // An operation that is not internal adds its price once, whatever its execution time.
            if (!interna)
                parte += p;
            else if (consulta->Value(5).toString().trimmed() == u"P/Hora") {
                // With "P/Hora" the execution figure is a rate, so it divides the price: 30 at 60
                // per hour adds 0.5. With another unit it is a time and multiplies it: 0.25 at 30
                // adds 7.5. A rate of zero would divide by zero, so it adds nothing.
                if (!ejecucion.IsZero())
                    parte += p.Divided(ejecucion, 10);
            } else if (!precio.IsZero())
                parte += ejecucion * p;
            (interna ? PrecioOperacionesInt : PrecioOperacionesExt) += parte;
        }
    } catch (const std::exception &) {
        // The sums so far stand.
    }
    // The MARGNAUX results go into the returned total only, so it can differ from the sum of the
    // three parts handed back.
    return PrecioMateriales + PrecioOperacionesInt + PrecioOperacionesExt +
           Numero(bd::Valor(u"SELECT SUM(Resultado) AS Valor FROM MARGNAUX WHERE NumeroDocumento = ?"_s,
                            {NumeroDocumento}, bd::SiHayTabla()));
}

// Values an assembly from its components at average price plus its operations at the rate of their
// process, for one article and route.
Decimal TMDAlmacen::PrecioCosteMontaje(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    Decimal coste;
    try {
        // Without the table, or without "SI" in the field, waste is left out of the cost.
        const bool conDesperdicio = bd::Fila(u"SELECT IncluirDesperdicioEnCoste FROM PARAPROD"_s, {}, bd::SiHayTabla())
                                        .value(u"IncluirDesperdicioEnCoste"_s)
                                        .toString()
                                        .trimmed() == u"SI";
        auto componentes = Enlace()->Prepare(u"SELECT Tipo, CodigoComponente, Cantidad FROM COMPONEN WHERE "
                                             "CodigoArticulo = ? AND CodigoRuta = ?"_s,
                                             {.oneStatement = true});
        componentes->Bind(0, CodigoArticulo);
        componentes->Bind(1, CodigoRuta);
        componentes->Execute();
        struct TComponente
        {
            bool Desperdicio;
            QString Codigo;
            Decimal Cantidad;
        };
        // The components are copied and their query released before PrecioMedio is called for
        // them, so that cursor is not open during the price calculations.
        QList<TComponente> filas;
        while (componentes->Next())
            filas << TComponente{componentes->Value(0).toString().trimmed() == u"Desperdicio",
                                 componentes->Value(1).toString(), Numero(componentes->Value(2))};
        componentes.reset();
        for (const TComponente &c : filas) {
            // Waste lowers the cost by its own value, and only if the parameter asks for it: 2
            // pieces at 5 with 0.5 of waste at 1 give 10 - 0.5 = 9.5.
            if (!c.Desperdicio)
                coste += c.Cantidad * PrecioMedio(c.Codigo);
            else if (conDesperdicio)
                coste -= c.Cantidad * PrecioMedio(c.Codigo);
        }
        // The LEFT JOIN keeps operations whose process is not found; their rate is then NULL, read
        // as zero, and they add nothing.
        auto operaciones = Enlace()->Prepare(u"SELECT P.TarifaCTS, O.TiempoPreparacionPrev, O.TiempoEjecucionPrev, "
                                             "O.UnidadTiempo FROM OPERCION O LEFT JOIN PROCESO P ON P.Codigo = "
                                             "O.CodigoProceso WHERE O.CodigoArticulo = ? AND O.CodigoRuta = ?"_s,
                                             {.oneStatement = true});
        operaciones->Bind(0, CodigoArticulo);
        operaciones->Bind(1, CodigoRuta);
        operaciones->Execute();
        while (operaciones->Next()) {
            const Decimal tarifa = Numero(operaciones->Value(0));
            const Decimal ejecucion = Numero(operaciones->Value(2));
            // Preparation counts in full here; unlike in PrecioCostoUnitario, it is not divided by
            // a lot size.
            coste += Numero(operaciones->Value(1)) * tarifa;
            // "P/Hora" divides and other units multiply, as in PrecioCostoUnitario; a zero
            // execution figure is skipped so that the division cannot fail.
            if (!ejecucion.IsZero())
                coste += operaciones->Value(3).toString().trimmed() == u"P/Hora" ? tarifa.Divided(ejecucion, 10)
                                                                                 : tarifa * ejecucion;
        }
    } catch (const std::exception &) {
        // A failure at any step gives zero and discards the part already added, whereas
        // PrecioCostoUnitario keeps the operation sums it had reached.
        return {};
    }
    return coste;
}

} // namespace qvn
