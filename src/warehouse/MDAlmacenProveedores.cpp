// Supplier and subcontracted-operation terms: what an article, a production
// order's operation or a work order's unit costs bought from a supplier,
// with its discounts and texts (the article or the operation first, then the
// supplier's terms over it), and the price of a quantity on a date from the
// supplier's bands. A supplier's terms and bands are in its own currency;
// the last purchase price and the operation's rate are converted to it.
#include "MDAlmacen.h"

#include "CapasEspecificacion.h"
#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/modulo/ModuloDatos.h>

#include <array>

namespace qvn {

using namespace Qt::StringLiterals;

namespace {

using namespace capas;

// Answers lookups of purchase terms as lists whose elements follow the order of the requested
// column names. Each lookup first fills the list from the article, the order's operation or the
// work order's unit, then lays the supplier's terms over it. The two range methods call the
// matching lookup with a fixed set of names, so they can address the result by position, and then
// apply the supplier's band for the day and quantity. Supplier values are taken as already in its
// currency; dividing by the exchange rate is left for prices from elsewhere.
const QString SaltoLinea = u"\r\n"_s;

// Callers may write the column names in any case, so names are compared without regard to it.
bool Es(const QString &Nombre, const QString &Campo)
{
    return Nombre.compare(Campo, Qt::CaseInsensitive) == 0;
}

std::array<Decimal, 3> Descuentos(const QVariantMap &Fila)
{
    std::array<Decimal, 3> d;
    // The columns count from 1 and the array from 0, so index 0 holds DtoLinea1.
    for (int i = 0; i < 3; ++i)
        d[size_t(i)] = Numero(Columna(Fila, u"DtoLinea"_s + QString::number(i + 1)));
    return d;
}

bool SinDescuentos(const std::array<Decimal, 3> &d)
{
    // Three zeros mean the source has no discounts of its own, which lets the callers turn to the
    // next source.
    return d[0].IsZero() && d[1].IsZero() && d[2].IsZero();
}

// A column as an element: the value, an empty text for Null or a missing column.
QVariant Elemento(const QVariantMap &Fila, const QString &Campo)
{
    // Tells a column that is missing from one that is Null; both end as an empty text.
    bool existe = false;
    const QVariant valor = Columna(Fila, Campo, &existe);
    return existe && !valor.isNull() ? valor : QVariant(QString());
}

Decimal AlCambio(const Decimal &Precio, const Decimal &Cambio)
{
    // The price is divided by the rate: 100 at 1.25 gives 80. A zero rate gives zero instead of a
    // division by zero.
    return Cambio.IsZero() ? Decimal() : Precio.Divided(Cambio, 10);
}

// The names of an operation lookup, "TieneEspecificacion" last.
QList<TNombre> NombresOperacion(const QString &Campos)
{
    // Joining can leave empty names, which are removed here: "Precio;" becomes
    // "Precio;;TieneEspecificacion" and then "Precio;TieneEspecificacion", and an empty Campos
    // leaves only a leading semicolon to cut.
    QString lista = Campos + u";TieneEspecificacion"_s;
    lista.replace(u";;"_s, u";"_s);
    if (lista.startsWith(u';'))
        lista.remove(0, 1);
    return Nombres(lista);
}

} // namespace

// Returns a list parallel to Campos, or an invalid value when the code is empty or names an
// article that does not exist. MirarEspecificacionRangoProveedor relies on that difference.
QVariant TMDAlmacen::MirarEspecificacionProveedor(int CodigoProveedor, const QString &CodigoArticulo,
                                                  const QString &Campos, const Decimal &Cambio)
{
    if (MetodoExtImplementado(u"MirarEspecificacionProveedor"_s) && MDAlmacenExt)
        return MDAlmacenExt->MirarEspecificacionProveedor(CodigoProveedor, CodigoArticulo, Campos, Cambio);
    if (CodigoArticulo.isEmpty())
        return {};
    // Only a code without a prefix is an article. For references the article row stays empty, and
    // the branches below read the operation or unit instead.
    const bool plano = EsCodigoSinPrefijo(CodigoArticulo);
    const QVariantMap articulo =
        plano ? bd::Fila(u"SELECT * FROM ARTICULO WHERE Codigo = ?"_s, {CodigoArticulo}, bd::SiHayTabla())
              : QVariantMap();
    if (plano && articulo.isEmpty())
        return {};
    const QVariantMap proveedor =
        bd::Fila(u"SELECT * FROM PROVEEDR WHERE Codigo = ?"_s, {CodigoProveedor}, bd::SiHayTabla());
    const bool hayProveedor = !proveedor.isEmpty();
    const QVariantMap idioma =
        hayProveedor && plano
            ? bd::Fila(
                  u"SELECT Descripcion, DescripcionAmpliada FROM DESARTIC WHERE CodigoArticulo = ? AND Idioma = ?"_s,
                  {CodigoArticulo, Columna(proveedor, u"Idioma"_s).toString()}, bd::SiHayTabla())
            : QVariantMap();
    // Looked up by the full code, prefix included, so a reference can have supplier terms of its
    // own.
    const QVariantMap especificacion =
        bd::Fila(u"SELECT * FROM PROVARTI WHERE CodigoProveedor = ? AND CodigoArticulo = ?"_s,
                 {CodigoProveedor, CodigoArticulo}, bd::SiHayTabla());
    // Replacing a zero rate by 1 leaves prices unconverted; AlCambio would otherwise turn them
    // into zero.
    const Decimal cambio = Cambio.IsZero() ? Decimal(1) : Cambio;

    // The operation or unit a reference names; an "OF:" operation counts
    // only when it is bought outside.
    QVariantMap referencia;
    // Names the column that answers PrecioCompra for a reference. It is set even when no row is
    // found, so a unit reference is still recognised as one in the loop below.
    QString columnaPrecio;
    if (EsReferenciaOF(CodigoArticulo)) {
        referencia =
            bd::Fila(u"SELECT O.*, A.Descripcion AS DescripcionComponente FROM OORDEN O LEFT JOIN ARTICULO A ON "
                     "A.Codigo = O.CodigoComponente WHERE O.NumeroOrden = ? AND O.NumeroSecuencia = ?"_s,
                     {ParteReferenciaDocumento(u"OF"_s, CodigoArticulo).toInt(),
                      ParteReferenciaDocumento(u"SEC"_s, CodigoArticulo).toInt()},
                     bd::SiHayTabla());
        if (Columna(referencia, u"TipoOperacion"_s).toString().trimmed() != u"Externa")
            referencia.clear();
        columnaPrecio = u"Tarifa"_s;
    } else if (EsReferenciaUC(CodigoArticulo) || EsReferenciaUE(CodigoArticulo)) {
        const bool componentes = EsReferenciaUC(CodigoArticulo);
        referencia = bd::Fila((componentes ? u"SELECT * FROM UDADCOM"_s : u"SELECT * FROM UDADEXT"_s) +
                                  u" WHERE NumeroOrden = ? AND Unidad = ?"_s,
                              {ParteReferenciaDocumento(u"OT"_s, CodigoArticulo).toInt(),
                               ParteReferenciaDocumento(componentes ? u"UC"_s : u"UE"_s, CodigoArticulo)},
                              bd::SiHayTabla());
        columnaPrecio = componentes ? u"Precio"_s : u"PrecioTrabajos"_s;
    }

    std::array<Decimal, 3> dtos;
    // The discounts are taken as a set from one source and never mixed. With priority to the
    // supplier, its 5, 0, 0 wins over the article's 10, 2, 0; the article's set is used only if
    // the supplier's three are all zero.
    const bool prioridadProveedor =
        ModuloDatos && ModuloDatos->CampoParamGenerales(u"PrioridadDtosLineaCompra"_s) == u"Proveedor";
    if (prioridadProveedor) {
        if (hayProveedor)
            dtos = Descuentos(proveedor);
        if (SinDescuentos(dtos) && plano)
            dtos = Descuentos(articulo);
    } else {
        if (plano)
            dtos = Descuentos(articulo);
        if (SinDescuentos(dtos) && hayProveedor)
            dtos = Descuentos(proveedor);
    }

    const QList<TNombre> lista = Nombres(Campos);
    QVariantList r;
    r.reserve(lista.size());
    for (const TNombre &n : lista) {
        QVariant valor = QString();
        // Each name has its own try, so one that fails gives an empty text and the elements after
        // it keep their positions.
        try {
            // Accepts exactly DtoLinea1 to DtoLinea3: eight letters and one digit, with '1'
            // leading to index 0. Another digit falls through to the article's columns.
            if (n.Campo.startsWith(u"DtoLinea", Qt::CaseInsensitive) && n.Campo.size() == 9 && n.Campo.back() >= u'1' &&
                n.Campo.back() <= u'3') {
                valor = dtos[size_t(n.Campo.back().unicode() - u'1')].ToVariant();
            } else if (!Es(n.Campo, u"PrecioCompra"_s) && !Es(n.Campo, u"Descuento"_s) &&
                       !Es(n.Campo, u"Descripcion"_s) && !Es(n.Campo, u"DescripcionAmpliada"_s)) {
                valor = Elemento(articulo, n.Campo);
            } else if (EsReferenciaOF(CodigoArticulo)) {
                // An operation that is missing or not "Externa" gives empty texts. Otherwise its
                // rate is converted to the supplier's currency, and its long text is headed by the
                // component it works on.
                if (referencia.isEmpty())
                    valor = QString();
                else if (Es(n.Campo, u"PrecioCompra"_s))
                    valor = AlCambio(Numero(Columna(referencia, columnaPrecio)), cambio).ToVariant();
                else if (Es(n.Campo, u"DescripcionAmpliada"_s))
                    valor = u"Artículo: "_s + Columna(referencia, u"CodigoComponente"_s).toString() + u" - "_s +
                            Columna(referencia, u"DescripcionComponente"_s).toString() + SaltoLinea +
                            Columna(referencia, u"DescripcionAmpliada"_s).toString();
                else
                    valor = Elemento(referencia, n.Campo);
            } else if (!columnaPrecio.isEmpty()) {
                // The price of a unit is passed on as stored, without applying the rate.
                if (!referencia.isEmpty())
                    valor = Elemento(referencia, Es(n.Campo, u"PrecioCompra"_s) ? columnaPrecio : n.Campo);
            } else if (plano && Es(n.Campo, u"PrecioCompra"_s)) {
                // A zero price in the terms counts as no agreed price.
                Decimal precio = Numero(Columna(especificacion, u"PrecioCompra"_s));
                if (precio.IsZero()) {
                    // No agreed price: the supplier's last gross price, in its
                    // currency and, when the article is bought by another unit, per that unit.
                    precio = AlCambio(
                        UltimoPrecioCompra(CodigoArticulo, QDateTime(), CodigoProveedor, u"PrecioBruto"_s), cambio);
                    // The factor turns a price per stock unit into one per purchase unit: 2.50
                    // with a factor of 12 gives 30.00. Only this product is rounded to two
                    // decimals; a price that needs no factor keeps its own.
                    const Decimal factor = Numero(Columna(articulo, u"FactorConversionCompra"_s));
                    if (!factor.IsZero() && TieneUnidadAlternativa(CodigoArticulo, u"Compra"_s))
                        precio = RedondearDecimales(2, precio * factor);
                }
                valor = precio.ToVariant();
            } else if (plano && !Es(n.Campo, u"Descuento"_s)) {
                // When a row exists in the supplier's language it supplies both texts, and an
                // empty one there is not filled from the article.
                valor = ValorConClave(Elemento(idioma.isEmpty() ? articulo : idioma, n.Campo), n.Clave);
            }
        } catch (const std::exception &) {
            valor = QString();
        }
        r << valor;
    }

    // The supplier's terms: a discount is taken even at zero when the terms
    // hold a price or any discount; a name they have no column for is
    // skipped and the others still apply.
    try {
        // Terms with a price of 8 and no discounts must clear an article discount of 10, because
        // the agreed price stands by itself. Terms with neither price nor discounts leave the
        // earlier discounts alone.
        bool algunValor = !Numero(Columna(especificacion, u"PrecioCompra"_s)).IsZero();
        for (const Decimal &d : Descuentos(especificacion))
            algunValor = algunValor || !d.IsZero();
        Superponer(r, lista, especificacion,
                   {.Omitido = u"UnidadAlternativaCompra"_s,
                    .AusenteTermina = false,
                    .AnexarConMas = true,
                    .Descuentos = [&](const QString &Campo) {
                        return algunValor ? std::optional(Columna(especificacion, Campo)) : std::nullopt;
                    }});
    } catch (const std::exception &) {
    }
    return r;
}

QVariant TMDAlmacen::MirarEspecificacionRangoProveedor(int CodigoProveedor, const QString &CodigoArticulo,
                                                       const QDateTime &Fecha, const Decimal &Cantidad,
                                                       const Decimal &Cambio)
{
    // The order of the names fixes the positions used below: 0 is the price, 1 to 3 are the
    // discounts.
    const QVariant especificacion = MirarEspecificacionProveedor(
        CodigoProveedor, CodigoArticulo, u"PrecioCompra;DtoLinea1;DtoLinea2;DtoLinea3"_s, Cambio);
    if (!especificacion.isValid())
        return {};
    QVariantList r = especificacion.toList();
    // The lookup may have been answered by an extension, so the length is checked before elements
    // are addressed by index.
    if (r.size() < 4)
        return r;
    // Bands are kept by day, both ends included; the highest one that holds
    // the day and the quantity decides, each of its values only when not 0.
    const QDateTime dia(Fecha.date(), QTime(0, 0));
    try {
        // For 10 May the band must start before 11 May 00:00 and end at or after 10 May 00:00, so
        // times stored in either date do not shut out its first or last day.
        const QVariantMap banda = bd::Fila(
            u"SELECT TOP 1 * FROM PROVARTR WHERE CodigoProveedor = ? AND CodigoArticulo = ? AND DesdeFecha < ? "
            "AND HastaFecha >= ? AND DesdeCantidad <= ? AND HastaCantidad >= ? ORDER BY Linea DESC"_s,
            {CodigoProveedor, CodigoArticulo, dia.addDays(1), dia, Cantidad.ToVariant(), Cantidad.ToVariant()},
            bd::SiHayTabla());
        // Must keep the same order as the names requested above, since the index is shared with r.
        // A zero in the band leaves the earlier value, so a band cannot remove a discount.
        const char *columnas[] = {"PrecioCompra", "DtoLinea1", "DtoLinea2", "DtoLinea3"};
        for (int i = 0; i < 4 && !banda.isEmpty(); ++i)
            if (const Decimal v = Numero(Columna(banda, QString::fromUtf8(columnas[i]))); !v.IsZero())
                r[i] = v.ToVariant();
    } catch (const std::exception &) {
    }
    // Applied last so that it also cuts discounts brought by the band. With a setting of 1,
    // discounts 5, 3 and 2 become 5, 0 and 0; values other than 1 and 2 leave all three.
    const int numeroDtos = ModuloDatos ? ModuloDatos->CampoParamGenerales(u"NumeroDtosLineaCompra"_s).toInt() : 3;
    if (numeroDtos == 1)
        r[2] = r[3] = Decimal().ToVariant();
    else if (numeroDtos == 2)
        r[3] = Decimal().ToVariant();
    return r;
}

QVariant TMDAlmacen::MirarEspecificacionOperacion(int CodigoProveedor, const QString &CodigoArticulo,
                                                  const QString &CodigoRuta, int NumeroOperacion, int NumeroOrden,
                                                  int NumeroSecuencia, const QString &Campos, int LineaOperacionAlt)
{
    // The added name puts the "SI" or "NO" mark in the last position, after the columns the caller
    // asked for.
    const QList<TNombre> lista = NombresOperacion(Campos);
    // Starts with empty texts, so names that no source answers keep one and the list stays
    // parallel to the names.
    QVariantList r(lista.size(), QString());
    QVariantMap operacion, orden;
    // With an order number, the order's own copy of the operation is read by order and sequence;
    // without one, the route's operation is read by article, route and operation number.
    if (NumeroOrden != 0) {
        orden = bd::Fila(u"SELECT Version, NumeroLote FROM ORDEN WHERE Numero = ?"_s, {NumeroOrden}, bd::SiHayTabla());
        // An alternative line lives in another table and needs Linea in the key. The statement and
        // the value list must make the same choice, or the question marks and the values would not
        // match.
        const QString tabla = LineaOperacionAlt != 0 ? u"OORDALT"_s : u"OORDEN"_s;
        operacion =
            bd::Fila(u"SELECT O.*, A.Descripcion AS DescripcionComponente, A.DescripcionAmpliada AS "
                     "DescripcionAmpliadaComponente FROM "_s +
                         tabla +
                         u" O LEFT JOIN ARTICULO A ON A.Codigo = O.CodigoComponente WHERE O.NumeroOrden = ? AND "
                         "O.NumeroSecuencia = ?"_s +
                         (LineaOperacionAlt != 0 ? u" AND O.Linea = ?"_s : QString()),
                     LineaOperacionAlt != 0 ? QVariantList{NumeroOrden, NumeroSecuencia, LineaOperacionAlt}
                                            : QVariantList{NumeroOrden, NumeroSecuencia},
                     bd::SiHayTabla());
    } else {
        const QString tabla = LineaOperacionAlt != 0 ? u"OPERALT"_s : u"OPERCION"_s;
        operacion = bd::Fila(
            u"SELECT * FROM "_s + tabla + u" WHERE CodigoArticulo = ? AND CodigoRuta = ? AND NumeroOperacion = ?"_s +
                (LineaOperacionAlt != 0 ? u" AND Linea = ?"_s : QString()),
            LineaOperacionAlt != 0 ? QVariantList{CodigoArticulo, CodigoRuta, NumeroOperacion, LineaOperacionAlt}
                                   : QVariantList{CodigoArticulo, CodigoRuta, NumeroOperacion},
            bd::SiHayTabla());
    }
    const QString componente = Columna(operacion, u"CodigoComponente"_s).toString();
    const QString descripcionComponente = Columna(operacion, u"DescripcionComponente"_s).toString();
    // First pass, from the operation alone. The mark starts as "NO", and the price is read from
    // Tarifa in an order's operation but from Precio in a route's.
    for (int i = 0; i < lista.size(); ++i) {
        const QString &campo = lista[i].Campo;
        if (Es(campo, u"TieneEspecificacion"_s))
            r[i] = u"NO"_s;
        else if (operacion.isEmpty())
            continue;
        else if (Es(campo, u"Precio"_s))
            r[i] = Numero(Columna(operacion, NumeroOrden != 0 ? u"Tarifa"_s : u"Precio"_s)).ToVariant();
        else if (Es(campo, u"DescripcionAmpliada"_s) && NumeroOrden != 0) {
            // Gives, for example, "Artículo: P1 - Eje, Ver: 2, Lote: L5", followed by the
            // component's long text and the operation's own, each on a new line.
            QString texto = u"Artículo: "_s + componente + u" - "_s + descripcionComponente;
            if (const QString version = Columna(orden, u"Version"_s).toString().trimmed(); !version.isEmpty())
                texto += u", Ver: "_s + version;
            // "Auto" is left out of the text because it is not an actual batch number.
            if (const QString lote = Columna(orden, u"NumeroLote"_s).toString().trimmed();
                !lote.isEmpty() && lote != u"Auto")
                texto += u", Lote: "_s + lote;
            r[i] = texto + SaltoLinea + Columna(operacion, u"DescripcionAmpliadaComponente"_s).toString() + SaltoLinea +
                   Columna(operacion, u"DescripcionAmpliada"_s).toString();
        } else if (const QVariant valor = Columna(operacion, campo); !valor.toString().isEmpty())
            r[i] = valor;
    }

    // The supplier's terms for the operation. A name they have no column
    // for is skipped, as for the article terms, so the price still applies.
    try {
        const QVariantMap especificacion =
            bd::Fila(u"SELECT * FROM PROVOPE WHERE CodigoProveedor = ? AND CodigoArticulo = ? AND CodigoRuta = ? AND "
                     "NumeroOperacion = ?"_s,
                     {CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion}, bd::SiHayTabla());
        // Without terms the operation's values stand and the mark remains "NO".
        if (especificacion.isEmpty())
            return r;
        const bool conPrecio =
            std::any_of(lista.cbegin(), lista.cend(), [](const TNombre &n) { return Es(n.Campo, u"Precio"_s); });
        for (int i = 0; i < lista.size(); ++i) {
            const QString &campo = lista[i].Campo;
            if (Es(campo, u"TieneEspecificacion"_s)) {
                // The mark is about the price only: it needs Precio among the requested names and
                // a price that is not Null in the terms. A stored price of zero still gives "SI".
                r[i] = conPrecio && !Columna(especificacion, u"Precio"_s).isNull() ? u"SI"_s : u"NO"_s;
                continue;
            }
            const QVariant columna = Columna(especificacion, campo);
            const QString valor = columna.toString();
            // The test is on the text of the value, so Null and empty text keep what the operation
            // gave, while a zero replaces it.
            if (valor.isEmpty())
                continue;
            if (!Es(campo, u"DescripcionAmpliada"_s)) {
                r[i] = columna;
                continue;
            }
            // In an order the text describes the component being worked on, otherwise the article
            // of the route, so the description is read for whichever applies.
            const QVariantMap articulo = bd::Fila(u"SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"_s,
                                                  {NumeroOrden != 0 ? componente : CodigoArticulo}, bd::SiHayTabla());
            const QString cabecera = u"Artículo: "_s + (NumeroOrden != 0 ? componente : CodigoArticulo) + u" - "_s +
                                     Columna(articulo, u"Descripcion"_s).toString() + SaltoLinea;
            const QString propia = Columna(operacion, u"DescripcionAmpliada"_s).toString();
            // For an order, a leading '+' in the supplier's text adds to the operation's own:
            // "+Con certificado" goes on a new line without the sign. Text without it takes the
            // place of the operation's own. The heading stays in both cases.
            if (NumeroOrden == 0)
                r[i] = cabecera + propia;
            else if (valor.startsWith(u'+'))
                r[i] = cabecera + propia + SaltoLinea + valor.mid(1);
            else
                r[i] = cabecera + valor;
        }
    } catch (const std::exception &) {
    }
    return r;
}

// Returns four elements: price, "SI" or "NO" for a price that came from a band, preparation time
// and execution time.
QVariant TMDAlmacen::MirarEspecificacionRangoOperacion(int CodigoProveedor, const QString &CodigoArticulo,
                                                       const QString &CodigoRuta, int NumeroOperacion, int NumeroOrden,
                                                       int NumeroSecuencia, const QDateTime &Fecha,
                                                       const Decimal &Cantidad, const Decimal &Cambio,
                                                       int LineaOpAlternativa)
{
    // The names are asked for in this order because the elements are then read as 0, 1 and 2. The
    // lookup's own mark comes after them and is not used here.
    const QVariantList especificacion =
        MirarEspecificacionOperacion(CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion, NumeroOrden,
                                     NumeroSecuencia, u"Precio;TiempoPreparacionPrev;TiempoEjecucionPrev"_s,
                                     LineaOpAlternativa)
            .toList();
    // The lookup gives the operation's own price and times, with the
    // supplier's terms over them.
    QVariantList r{Numero(especificacion.value(0)).ToVariant(), u"NO"_s, Numero(especificacion.value(1)).ToVariant(),
                   Numero(especificacion.value(2)).ToVariant()};

    // The caller's rate comes first, then the rate of the supplier's currency, and 1 when neither
    // is known, so that the price is not lost in AlCambio.
    Decimal cambio = Cambio;
    if (cambio.IsZero())
        cambio = Numero(bd::Fila(u"SELECT M.Cambio FROM PROVEEDR P, MONEDA M WHERE P.Codigo = ? AND "
                                 "M.Codigo = P.CodigoMoneda"_s,
                                 {CodigoProveedor}, bd::SiHayTabla())
                            .value(u"Cambio"_s));
    if (cambio.IsZero())
        cambio = Decimal(1);
    // Shared by the two queries below; the order of the values must follow their question marks,
    // and the band query appends its dates and quantities after them.
    const QVariantList clave{CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion};
    // With no terms for the operation, the price is the operation's own and must be brought to the
    // supplier's currency: 100 at 1.25 becomes 80. This has to happen before the band is applied,
    // whose price needs no conversion.
    if (bd::Fila(u"SELECT Precio FROM PROVOPE WHERE CodigoProveedor = ? AND CodigoArticulo = ? AND CodigoRuta = ? AND "
                 "NumeroOperacion = ?"_s,
                 clave, bd::SiHayTabla())
            .isEmpty())
        r[0] = AlCambio(Numero(r[0]), cambio).ToVariant();

    try {
        const QDateTime dia(Fecha.date(), QTime(0, 0));
        const QVariantMap banda = bd::Fila(
            u"SELECT TOP 1 * FROM PROVOPER WHERE CodigoProveedor = ? AND CodigoArticulo = ? AND CodigoRuta = ? AND "
            "NumeroOperacion = ? AND DesdeFecha < ? AND HastaFecha >= ? AND DesdeCantidad <= ? AND "
            "HastaCantidad >= ? ORDER BY Linea DESC"_s,
            clave + QVariantList{dia.addDays(1), dia, Cantidad.ToVariant(), Cantidad.ToVariant()}, bd::SiHayTabla());
        // The mark becomes "SI" only here, so a price from the supplier's general terms still
        // leaves it at "NO".
        if (const Decimal precio = Numero(Columna(banda, u"Precio"_s)); !precio.IsZero()) {
            r[0] = precio.ToVariant();
            r[1] = u"SI"_s;
        }
        const Decimal preparacion = Numero(Columna(banda, u"TiempoPreparacionPrev"_s));
        const Decimal ejecucion = Numero(Columna(banda, u"TiempoEjecucionPrev"_s));
        // The two times are taken as a pair: a band with preparation 0.5 and execution 0 also sets
        // the execution time to 0. Only when both are zero do the earlier times stay.
        if (!preparacion.IsZero() || !ejecucion.IsZero()) {
            r[2] = preparacion.ToVariant();
            r[3] = ejecucion.ToVariant();
        }
    } catch (const std::exception &) {
    }
    return r;
}

} // namespace qvn
