// Tax and commission rates of sale and purchase lines and of freight: the
// VAT and surcharge of the effective modality, the commission type and the
// agent's commission, and the warehouse a sale leaves from.
#include "CifraAlmacenada.h"
#include "MDAlmacen.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

#include <functional>
#include <utility>

namespace qvn {

namespace {

// A type outside 0 to 5 gives a default Decimal instead of an access past the array. The -1 that
// TipoDeModalidad returns for no modality and a type such as 6 in an article's row both end that
// way.
Decimal Tasa(const std::array<Decimal, 6> &Tasas, int Tipo)
{
    return Tipo >= 0 && Tipo < int(Tasas.size()) ? Tasas[size_t(Tipo)] : Decimal();
}

// The type whose rate a modality takes: the normal or the alternative one,
// -1 for none; Recargo tells whether the modality also charges the surcharge.
int TipoDeModalidad(const QString &Modalidad, int Normal, int Alternativo, bool &Recargo)
{
    // Written on every path, so callers may pass a variable whose earlier value does not matter.
    // Only the two "+Rgo" names set it.
    Recargo = Modalidad == u"Normal+Rgo" || Modalidad == u"Alternativo+Rgo";
    // "IVA Incluido" takes the normal type like "Normal", but it is not among the surcharge names,
    // so it never charges the surcharge.
    if (Modalidad == u"Normal" || Modalidad == u"Normal+Rgo" || Modalidad == u"IVA Incluido")
        return Normal;
    if (Modalidad == u"Alternativo" || Modalidad == u"Alternativo+Rgo")
        return Alternativo;
    Recargo = false;
    // The comparisons are exact, so any other text ends here, including the empty modality of an
    // account whose row was not found. TasasLinea and PorcentajeIVAPortes read -1 as no VAT.
    return -1;
}

} // namespace

// The series' modality wins over the account's. TablaSocio is joined into the statement because a
// table name cannot be a bound parameter, so it has to be a name fixed in code, as "CLIENTE" and
// "PROVEEDR" are in the calls below.
QString TMDAlmacen::ModalidadEfectiva(const QString &TablaSocio, int CodigoSocio,
                                      const QString &ModalidadIVASerie) const
{
    const QString serie = ModalidadIVASerie.trimmed();
    // "S/Cuenta" hands the choice to the account, exactly as a blank series modality does.
    // PorcentajesVenta and TiposYModalidadVenta repeat this test and have to stay in step with it.
    if (!serie.isEmpty() && serie != u"S/Cuenta")
        return serie;
    // A missing row or a NULL column comes out as an empty string, which TipoDeModalidad takes for
    // no tax. Trimming matters because the names are compared whole.
    return bd::Fila(QStringLiteral("SELECT ModalidadIVA FROM ") + TablaSocio + QStringLiteral(" WHERE Codigo = ?"),
                    {CodigoSocio}, bd::SiHayTabla())
        .value(QStringLiteral("ModalidadIVA"))
        .toString()
        .trimmed();
}

namespace {

// The article's types of its row as read; none for an empty row.
std::optional<TMDAlmacen::TTiposIVA> TiposDeFila(const QVariantMap &Articulo)
{
    // An absent article and an article with NULL types are different cases: the first gives
    // nullopt and so the default types, the second gives types 0 and 0 and so the rates at index
    // 0.
    if (Articulo.isEmpty())
        return std::nullopt;
    return TMDAlmacen::TTiposIVA{Articulo.value(QStringLiteral("TipoIVA")).toInt(),
                                 Articulo.value(QStringLiteral("TipoIVAAlternativo")).toInt()};
}

// The VAT and surcharge rates of a line by its article's types; a line without an article takes types 1 and
// 2, and on a purchase "IVA Incluido" charges nothing.
std::pair<Decimal, Decimal> TasasLinea(const std::optional<TMDAlmacen::TTiposIVA> &Articulo, const QString &Modalidad,
                                       bool Compra = false)
{
    // This holds only for a line without an article. A purchase of an existing article under "IVA
    // Incluido" goes on and takes the rate of its normal type.
    if (Compra && !Articulo && Modalidad == u"IVA Incluido")
        return {};
    const TMDAlmacen::TTiposIVA tipos = Articulo.value_or(TMDAlmacen::TTiposIVA());
    bool recargo = false;
    const int tipo = TipoDeModalidad(Modalidad, tipos.Normal, tipos.Alternativo, recargo);
    if (!ModuloDatos || tipo < 0)
        return {};
    // With types 1 and 2, "Alternativo+Rgo" picks type 2 and gives PorcentajeIVA[2] and
    // PorcentajeRgo[2]; plain "Alternativo" gives the same VAT with a default Decimal as
    // surcharge. Both rates always come from the same type.
    return {Tasa(ModuloDatos->PorcentajeIVA, tipo), recargo ? Tasa(ModuloDatos->PorcentajeRgo, tipo) : Decimal()};
}

} // namespace

namespace {

// The article's types and the customer's modality of a sale line: in one read when the series gives no
// modality, else (or when that read fails: a column missing, as on a database made before it was added)
// each as Articulo and Modalidad read it.
std::pair<QVariantMap, QString> TiposYModalidadVenta(const std::function<QVariantMap()> &Articulo,
                                                     const std::function<QString()> &Modalidad, int CodigoCliente,
                                                     const QString &CodigoArticulo, const QString &ModalidadIVASerie)
{
    // A series with its own modality skips the joined read: the customer's row is not needed then,
    // and the Modalidad callback answers without a query.
    const QString serie = ModalidadIVASerie.trimmed();
    if (serie.isEmpty() || serie == u"S/Cuenta")
        try {
            // The one-row derived table U keeps a row in the result even when the article, the
            // customer or both are missing. QVN_Articulo tells an absent article from one whose
            // type columns are NULL, which the joined columns alone could not do.
            const QVariantMap fila = bd::Fila(
                QStringLiteral("SELECT CASE WHEN A.Codigo IS NULL THEN 0 ELSE 1 END AS QVN_Articulo, A.TipoIVA, "
                               "A.TipoIVAAlternativo, C.ModalidadIVA FROM (SELECT 1 AS Uno) U LEFT JOIN ARTICULO A "
                               "ON A.Codigo = ? LEFT JOIN CLIENTE C ON C.Codigo = ?"),
                {CodigoArticulo, CodigoCliente}, bd::SiHayTabla());
            // The join itself always yields a row, so an empty result means the read did not take
            // place as intended, and the separate reads below are used.
            if (!fila.isEmpty()) {
                QVariantMap articulo;
                // For an absent article the map stays empty, and TiposDeFila turns that into no
                // types.
                if (fila.value(QStringLiteral("QVN_Articulo")).toInt() == 1)
                    for (const QString &tipo : {QStringLiteral("TipoIVA"), QStringLiteral("TipoIVAAlternativo")})
                        articulo.insert(tipo, fila.value(tipo));
                return {articulo, fila.value(QStringLiteral("ModalidadIVA")).toString().trimmed()};
            }
        } catch (const std::exception &) {
        }
    // The callbacks run only here, so they cost no query when the joined read has answered. An
    // exception thrown by them is not caught and reaches the caller.
    return {Articulo(), Modalidad()};
}

} // namespace

// Works out both rates and drops the surcharge. A caller that needs the two should call
// PorcentajesVenta once, since each of these calls reads the database again.
Decimal TMDAlmacen::PorcentajeIVAVenta(int CodigoCliente, const QString &CodigoArticulo,
                                       const QString &ModalidadIVASerie)
{
    return PorcentajesVenta(CodigoCliente, CodigoArticulo, ModalidadIVASerie).first;
}

// Goes through the same computation as PorcentajeIVAVenta, so the surcharge belongs to the same
// type and modality as the VAT.
Decimal TMDAlmacen::PorcentajeRgoVenta(int CodigoCliente, const QString &CodigoArticulo,
                                       const QString &ModalidadIVASerie)
{
    return PorcentajesVenta(CodigoCliente, CodigoArticulo, ModalidadIVASerie).second;
}

std::pair<Decimal, Decimal> TMDAlmacen::PorcentajesVenta(int CodigoCliente, const QString &CodigoArticulo,
                                                         const QString &ModalidadIVASerie)
{
    // The lambdas capture the arguments by reference, which is sound because TiposYModalidadVenta
    // calls them before it returns and does not keep them.
    const auto [articulo, modalidad] = TiposYModalidadVenta(
        [&] { return TiposIVAArticulo(CodigoArticulo); },
        [&] { return ModalidadEfectiva(QStringLiteral("CLIENTE"), CodigoCliente, ModalidadIVASerie); }, CodigoCliente,
        CodigoArticulo, ModalidadIVASerie);
    return TasasLinea(TiposDeFila(articulo), modalidad);
}

// For a caller that has already read the article's types. It does not query the article, and with
// precios_ set it reads each customer's modality once.
std::pair<Decimal, Decimal> TMDAlmacen::PorcentajesVenta(int CodigoCliente,
                                                         const std::optional<TTiposIVA> &TiposArticulo,
                                                         const QString &ModalidadIVASerie)
{
    // The customer's modality, when the series gives none, is the same for every line of a document.
    const QString serie = ModalidadIVASerie.trimmed();
    QString modalidad;
    // Only the customer's own modality is kept. The key is the customer code alone, so a modality
    // given by one series would otherwise be served to lines of another.
    if (precios_ && (serie.isEmpty() || serie == u"S/Cuenta")) {
        // An empty modality is kept too, so a customer without one is not looked up again. A
        // change made to the customer's row is not seen while this entry stays in precios_.
        auto it = precios_->ModalidadesCliente.find(CodigoCliente);
        if (it == precios_->ModalidadesCliente.end())
            it = precios_->ModalidadesCliente.insert(
                CodigoCliente, ModalidadEfectiva(QStringLiteral("CLIENTE"), CodigoCliente, ModalidadIVASerie));
        modalidad = *it;
    } else
        modalidad = ModalidadEfectiva(QStringLiteral("CLIENTE"), CodigoCliente, ModalidadIVASerie);
    return TasasLinea(TiposArticulo, modalidad);
}

// Freight has a single VAT type, passed as both the normal and the alternative one, so the
// modality decides only whether VAT is charged. With type 3, "Normal" and "Alternativo" both give
// PorcentajeIVA[3], and an unknown modality gives a default Decimal.
Decimal TMDAlmacen::PorcentajeIVAPortes(int CodigoCliente, const QString &ModalidadIVASerie)
{
    if (!ModuloDatos)
        return {};
    const int portes = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoIVAPortesVenta")).toInt();
    bool recargo = false;
    return TipoDeModalidad(ModalidadEfectiva(QStringLiteral("CLIENTE"), CodigoCliente, ModalidadIVASerie), portes,
                           portes, recargo) < 0
               ? Decimal()
               : Tasa(ModuloDatos->PorcentajeIVA, portes);
}

Decimal TMDAlmacen::PorcentajeRgoPortes(int CodigoCliente, const QString &ModalidadIVASerie)
{
    if (!ModuloDatos)
        return {};
    const int portes = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoIVAPortesVenta")).toInt();
    bool recargo = false;
    // Called for recargo alone; the type it returns would be portes or -1. Without a modality
    // recargo comes back false, so no surcharge is charged.
    TipoDeModalidad(ModalidadEfectiva(QStringLiteral("CLIENTE"), CodigoCliente, ModalidadIVASerie), portes, portes,
                    recargo);
    return recargo ? Tasa(ModuloDatos->PorcentajeRgo, portes) : Decimal();
}

// An empty map means that no article was found. TiposDeFila relies on that, so columns added here
// must not make a missing article look like a row.
QVariantMap TMDAlmacen::TiposIVAArticulo(const QString &CodigoArticulo) const
{
    return bd::Fila(QStringLiteral("SELECT TipoIVA, TipoIVAAlternativo FROM ARTICULO WHERE Codigo = ?"),
                    {CodigoArticulo}, bd::SiHayTabla());
}

// A purchase line whose code is a production-order or work-order reference
// has no article of its own, whatever article the order makes.
Decimal TMDAlmacen::PorcentajeIVACompra(int CodigoProveedor, const QString &CodigoArticulo,
                                        const QString &ModalidadIVASerie)
{
    // For a reference the article is not even queried. The line then takes the default types, or
    // no tax under "IVA Incluido".
    const bool referencia =
        EsReferenciaOF(CodigoArticulo) || EsReferenciaUC(CodigoArticulo) || EsReferenciaUE(CodigoArticulo);
    return TasasLinea(referencia ? std::nullopt : TiposDeFila(TiposIVAArticulo(CodigoArticulo)),
                      ModalidadEfectiva(QStringLiteral("PROVEEDR"), CodigoProveedor, ModalidadIVASerie), true)
        .first;
}

Decimal TMDAlmacen::PorcentajeRgoCompra(int CodigoProveedor, const QString &CodigoArticulo,
                                        const QString &ModalidadIVASerie)
{
    // The same test as in PorcentajeIVACompra. Were the two to differ, the VAT and the surcharge
    // of one line could come from different types.
    const bool referencia =
        EsReferenciaOF(CodigoArticulo) || EsReferenciaUC(CodigoArticulo) || EsReferenciaUE(CodigoArticulo);
    return TasasLinea(referencia ? std::nullopt : TiposDeFila(TiposIVAArticulo(CodigoArticulo)),
                      ModalidadEfectiva(QStringLiteral("PROVEEDR"), CodigoProveedor, ModalidadIVASerie), true)
        .second;
}

// The first argument plays no part in the choice. The article's own warehouse comes first, then
// the AlmacenSalida parameter; the result is empty when warehouses are not controlled.
QString TMDAlmacen::CodigoAlmacenSalida(int, const QString &CodigoArticulo)
{
    if (!ControlAlmacenes())
        return {};
    QString almacen;
    // A failed read counts as an article without a warehouse, so the sale still gets the
    // parameter's one.
    try {
        almacen = bd::Fila(QStringLiteral("SELECT CodigoAlmacen FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo},
                           bd::SiHayTabla())
                      .value(QStringLiteral("CodigoAlmacen"))
                      .toString()
                      .trimmed();
    } catch (const std::exception &) {
    }
    return almacen.isEmpty() ? Parametro(QStringLiteral("AlmacenSalida")).trimmed() : almacen;
}

// A missing article gives an invalid value, which the next method treats like a blank type.
QString TMDAlmacen::TipoComisionVenta(const QString &CodigoArticulo)
{
    return TipoComisionVentaArticulo(bd::Fila(QStringLiteral("SELECT TipoComision FROM ARTICULO WHERE Codigo = ?"),
                                              {CodigoArticulo}, bd::SiHayTabla())
                                         .value(QStringLiteral("TipoComision")));
}

// The order is the article's type, then the general parameter, then "Porcentaje", so the result is
// never empty. Callers that already hold the article's row can use it without another read.
QString TMDAlmacen::TipoComisionVentaArticulo(const QVariant &TipoArticulo)
{
    QString tipo = TipoArticulo.toString().trimmed();
    if (tipo.isEmpty() && ModuloDatos)
        tipo = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoComision")).trimmed();
    return tipo.isEmpty() ? QStringLiteral("Porcentaje") : tipo;
}

// Looks up the customer's terms for this article, date and quantity, and leaves the choice between
// them and the agent's commission to the overload below.
Decimal TMDAlmacen::ComisionVenta(int CodigoCliente, int CodigoAgente, const QString &CodigoArticulo,
                                  const Decimal &Cantidad, const QDateTime &Fecha)
{
    QVariant rango;
    try {
        rango = MirarEspecificacionRangoCliente(CodigoCliente, CodigoArticulo, Fecha, Cantidad, Decimal(1));
    } catch (const std::exception &) {
        // Terms that cannot be read keep the agent's commission.
    }
    return ComisionVenta(CodigoCliente, CodigoAgente, rango);
}

// The commission of the terms goes first. Otherwise it is the agent's COMISION row whose
// NumeroComision equals the customer's Tarifa, which is why the result depends on the customer as
// well as the agent.
Decimal TMDAlmacen::ComisionVenta(int CodigoCliente, int CodigoAgente, const QVariant &Rango)
{
    // The commission is the fifth element, so a shorter list, or the invalid value left by a
    // failed lookup, has none. Zero also counts as none: terms with 0 fall back to the agent's
    // commission.
    if (const QVariantList rango = Rango.toList(); rango.size() > 4 && !Cifra(rango[4]).IsZero())
        return Cifra(rango[4]);
    // Agent first, customer second. The lookup and the insert share this key; swapping the two in
    // one place would mix up pairs such as (3, 7) and (7, 3).
    const QPair<int, int> clave{CodigoAgente, CodigoCliente};
    if (precios_)
        if (const auto it = precios_->ComisionesAgente.constFind(clave); it != precios_->ComisionesAgente.cend())
            return *it;
    // The column's value, not its display text: 1234.5 stays 1234.5 in any number format.
    const Decimal comision =
        Cifra(bd::Fila(QStringLiteral("SELECT M.Comision FROM COMISION M, AGENTE A, CLIENTE C WHERE A.Codigo = ? AND "
                                      "M.CodigoAgente = A.Codigo AND C.Codigo = ? AND M.NumeroComision = C.Tarifa"),
                       {CodigoAgente, CodigoCliente}, bd::SiHayTabla())
                  .value(QStringLiteral("Comision")));
    // Stored also when no COMISION row was found, so later lines of the same pair do not repeat
    // the query.
    if (precios_)
        precios_->ComisionesAgente.insert(clave, comision);
    return comision;
}

} // namespace qvn
