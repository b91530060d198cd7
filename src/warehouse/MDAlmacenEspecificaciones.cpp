// Customer price specifications: what an article costs a customer, with its
// discounts, commission and texts, in three layers (the article with its
// rate and texts, the analysis-group terms, the customer-article terms),
// and the price of a quantity on a date from the dated rate
// and the quantity bands, in the document's currency.
#include "MDAlmacen.h"

#include "CapasEspecificacion.h"
#include "EspecificacionesCliente.h"
#include "MDAlmacenExt.h"

#include <genew/data/Funciones.h>
#include <genew/data/Redondeo.h>
#include <genew/modulo/ModuloDatos.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace qvn {

namespace {

const QString ListaRango = QStringLiteral("PrecioVenta;DtoLinea1;DtoLinea2;DtoLinea3;Comision");

using namespace capas;

// The first band (highest Linea) valid on the day for the quantity.
void AplicarBanda(QVariantList &r, const QVariantMap &Banda)
{
    if (Banda.isEmpty())
        return;
    if (const Decimal precio = Numero(Columna(Banda, QStringLiteral("PrecioVenta"))); !precio.IsZero()) {
        r[0] = precio.ToVariant();
        r[1] = r[2] = r[3] = Decimal().ToVariant();
    }
    const char *columnas[] = {"DtoLinea1", "DtoLinea2", "DtoLinea3", "Comision"};
    for (int i = 0; i < 4; ++i)
        if (const Decimal v = Numero(Columna(Banda, QString::fromUtf8(columnas[i]))); !v.IsZero())
            r[i + 1] = v.ToVariant();
}

// The analysis groups of the customer and of the article in their default
// categories (empty codes without one).
QPair<QString, QString> GruposAnalisis(int CodigoCliente, const QString &CodigoArticulo)
{
    return {ModuloDatos->GrupoAnalisisDelDato(QStringLiteral("CLIENTE"),
                                              ModuloDatos->CategoriaGrupoPorDefecto(QStringLiteral("Cliente")),
                                              QString::number(CodigoCliente)),
            ModuloDatos->GrupoAnalisisDelDato(QStringLiteral("ARTICULO"),
                                              ModuloDatos->CategoriaGrupoPorDefecto(QStringLiteral("Articulo")),
                                              CodigoArticulo)};
}

Decimal AlCambio(const Decimal &Precio, const Decimal &Cambio)
{
    return Cambio.IsZero() ? Decimal() : Precio.Divided(Cambio, 10);
}

// What the three layers read that the price of a quantity on a date reads again: the customer's row, the
// customer-article terms and the analysis groups, each once it was read.
struct TLecturas
{
    std::optional<QVariantMap> Cliente, Especificacion;
    std::optional<QPair<QString, QString>> Grupos;
};

// The module's readers of one row and of one value.
struct TLector
{
    std::function<QVariantMap(const QString &, const QVariantList &)> Fila;
    std::function<QVariant(const QString &, const QVariantList &)> Escalar;
};

// The three layers (MirarEspecificacionCliente) through the module's readers, keeping in Lecturas what
// the price of a quantity on a date reads again.
QVariant Especificacion(const TLector &L, int CodigoCliente, const QString &CodigoArticulo, const QString &Campos,
                        TLecturas &Lecturas)
{
    const QVariantMap articulo = L.Fila(QStringLiteral("SELECT * FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo});
    if (articulo.isEmpty())
        return {};
    const QVariantMap &cliente =
        *(Lecturas.Cliente = L.Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente}));
    const bool hayCliente = !cliente.isEmpty();
    const QList<TNombre> lista = Nombres(Campos);
    // The customer's language gives the texts, when a text is asked for.
    const bool textos = std::any_of(lista.begin(), lista.end(), [](const TNombre &n) {
        return n.Campo.compare(u"Descripcion", Qt::CaseInsensitive) == 0 ||
               n.Campo.compare(u"DescripcionAmpliada", Qt::CaseInsensitive) == 0;
    });
    const QVariantMap idioma =
        hayCliente && textos
            ? L.Fila(QStringLiteral("SELECT Descripcion, DescripcionAmpliada FROM DESARTIC WHERE CodigoArticulo "
                                    "= ? AND Idioma = ?"),
                     {CodigoArticulo, Columna(cliente, QStringLiteral("Idioma")).toString()})
            : QVariantMap();

    const auto descuentos = [](const QVariantMap &Fila) {
        std::array<Decimal, 3> d;
        for (int i = 0; i < 3; ++i)
            d[size_t(i)] = Numero(Columna(Fila, QStringLiteral("DtoLinea") + QString::number(i + 1)));
        return d;
    };
    const auto nulos = [](const std::array<Decimal, 3> &d) { return d[0].IsZero() && d[1].IsZero() && d[2].IsZero(); };
    std::array<Decimal, 3> dtos;
    const bool prioridadCliente =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("PrioridadDtosLineaVenta")) == u"Cliente";
    if (prioridadCliente) {
        if (hayCliente)
            dtos = descuentos(cliente);
        if (!hayCliente || nulos(dtos))
            dtos = descuentos(articulo);
    } else {
        dtos = descuentos(articulo);
        if (nulos(dtos) && hayCliente)
            dtos = descuentos(cliente);
    }

    const int tarifa = hayCliente ? Columna(cliente, QStringLiteral("Tarifa")).toInt() : 0;
    QVariantList r;
    r.reserve(lista.size());
    for (const TNombre &n : lista) {
        if (n.Campo.compare(u"PrecioVenta", Qt::CaseInsensitive) == 0)
            r << Numero(L.Escalar(
                            QStringLiteral("SELECT Precio FROM TARIFA WHERE CodigoArticulo = ? AND NumeroTarifa = ?"),
                            {CodigoArticulo, hayCliente ? tarifa : 1}))
                     .ToVariant();
        else if (n.Campo.compare(u"Tarifa", Qt::CaseInsensitive) == 0)
            r << tarifa;
        else if (n.Campo.startsWith(u"DtoLinea", Qt::CaseInsensitive) && n.Campo.size() == 9 &&
                 n.Campo.back() >= u'1' && n.Campo.back() <= u'3')
            r << dtos[size_t(n.Campo.back().unicode() - u'1')].ToVariant();
        else if ((n.Campo.compare(u"Descripcion", Qt::CaseInsensitive) == 0 ||
                  n.Campo.compare(u"DescripcionAmpliada", Qt::CaseInsensitive) == 0) &&
                 !idioma.isEmpty())
            r << ValorConClave(Columna(idioma, n.Campo).toString(), n.Clave);
        else {
            bool existe = false;
            const QVariant valor = Columna(articulo, n.Campo, &existe);
            r << (existe ? ValorConClave(valor.isNull() ? QVariant(QString()) : valor, n.Clave) : QVariant());
        }
    }

    // A layer that cannot be read keeps what the earlier ones gave.
    const bool conPrecio = Campos.contains(u"PrecioVenta", Qt::CaseInsensitive);
    try {
        if (ModuloDatos) {
            Lecturas.Grupos = GruposAnalisis(CodigoCliente, CodigoArticulo);
            const auto &[grupoCliente, grupoArticulo] = *Lecturas.Grupos;
            const QVariantMap grupo = L.Fila(QStringLiteral("SELECT * FROM GACLIART WHERE GrupoAnalisisCliente = ? AND "
                                                            "GrupoAnalisisArticulo = ?"),
                                             {grupoCliente, grupoArticulo});
            const bool precioGrupo = !EsCero(Numero(Columna(grupo, QStringLiteral("PrecioVenta"))));
            Superponer(r, lista, grupo,
                       {.Omitido = QStringLiteral("CodigoEAN"), .Descuentos = [&](const QString &Campo) {
                            return conPrecio && precioGrupo ? std::optional(Columna(grupo, Campo)) : std::nullopt;
                        }});
        }
    } catch (const std::exception &) {
    }
    try {
        const QVariantMap &especificacion =
            *(Lecturas.Especificacion =
                  L.Fila(QStringLiteral("SELECT * FROM CLIEARTI WHERE CodigoCliente = ? AND CodigoArticulo = ?"),
                         {CodigoCliente, CodigoArticulo}));
        bool algunValor = false;
        for (const char *c : {"DtoLinea1", "DtoLinea2", "DtoLinea3", "PrecioVenta"})
            algunValor = algunValor || !EsCero(Numero(Columna(especificacion, QString::fromUtf8(c))));
        const bool neto = Columna(especificacion, QStringLiteral("EsPrecioNeto")).toString().trimmed() == u"SI";
        Superponer(r, lista, especificacion,
                   {.Omitido = QStringLiteral("CodigoEAN"), .Descuentos = [&](const QString &Campo) {
                        if (!algunValor)
                            return std::optional<QVariant>();
                        return std::optional(neto ? Decimal().ToVariant() : Columna(especificacion, Campo));
                    }});
    } catch (const std::exception &) {
    }
    return r;
}

} // namespace

QVariant TMDAlmacen::MirarEspecificacionCliente(int CodigoCliente, const QString &CodigoArticulo, const QString &Campos)
{
    if (MetodoExtImplementado(QStringLiteral("MirarEspecificacionCliente")) && MDAlmacenExt)
        return MDAlmacenExt->MirarEspecificacionCliente(CodigoCliente, CodigoArticulo, Campos);
    TLecturas lecturas;
    return Especificacion({[this](const QString &S, const QVariantList &V) { return Fila(S, V); },
                           [this](const QString &S, const QVariantList &V) { return Escalar(S, V); }},
                          CodigoCliente, CodigoArticulo, Campos, lecturas);
}

QVariant TMDAlmacen::MirarEspecificacionRangoCliente(int CodigoCliente, const QString &CodigoArticulo,
                                                     const QDateTime &Fecha, const Decimal &Cantidad,
                                                     const Decimal &Cambio)
{
    if (MetodoExtImplementado(QStringLiteral("MirarEspecificacionRangoCliente")) && MDAlmacenExt)
        return MDAlmacenExt->MirarEspecificacionRangoCliente(CodigoCliente, CodigoArticulo, Fecha, Cantidad, Cambio);
    // The customer's row, its terms and the groups the layers read serve here too, unless another
    // implementation gave the layers.
    TLecturas lecturas;
    const QVariant especificacion =
        MetodoExtImplementado(QStringLiteral("MirarEspecificacionCliente")) && MDAlmacenExt
            ? MirarEspecificacionCliente(CodigoCliente, CodigoArticulo, ListaRango)
            : Especificacion({[this](const QString &S, const QVariantList &V) { return Fila(S, V); },
                              [this](const QString &S, const QVariantList &V) { return Escalar(S, V); }},
                             CodigoCliente, CodigoArticulo, ListaRango, lecturas);
    if (!especificacion.isValid())
        return {};
    QVariantList r = especificacion.toList();
    const bool monedaOriginal =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("TarifaEnMonedaOriginal")) == u"SI";

    // A zero rate takes the customer's currency's, and 1 when that is 0 too.
    Decimal cambio = Cambio;
    if (cambio.IsZero())
        cambio = Numero(Fila(QStringLiteral("SELECT M.Cambio FROM CLIENTE C, MONEDA M WHERE C.Codigo = ? AND "
                                            "M.Codigo = C.CodigoMoneda"),
                             {CodigoCliente})
                            .value(QStringLiteral("Cambio")));
    if (cambio.IsZero())
        cambio = Decimal(1);

    const QVariantMap cliente =
        lecturas.Cliente ? *lecturas.Cliente
                         : Fila(QStringLiteral("SELECT Tarifa FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente});
    const QVariantMap terminos =
        lecturas.Especificacion ? *lecturas.Especificacion
                                : Fila(QStringLiteral("SELECT EsPrecioNeto FROM CLIEARTI WHERE CodigoCliente = ? AND "
                                                      "CodigoArticulo = ?"),
                                       {CodigoCliente, CodigoArticulo});
    if (Columna(terminos, QStringLiteral("EsPrecioNeto")).toString().trimmed() == u"SI") {
        if (!monedaOriginal)
            r[0] = AlCambio(Numero(r[0]), cambio).ToVariant();
        return r;
    }

    // Bands and dated rates are kept by day, both ends included: a line of
    // 31/03 at 10:30 is inside a band ending 31/03. The customer's own rate
    // (rate 1 without customer) gives the dated price, never another rate's.
    const QDateTime dia(Fecha.date(), QTime(0, 0)), diaSiguiente = dia.addDays(1);
    const int tarifa = cliente.isEmpty() ? 1 : Columna(cliente, QStringLiteral("Tarifa")).toInt();
    try {
        const Decimal fechada =
            Numero(Escalar(QStringLiteral("SELECT Precio FROM TARIFA WHERE CodigoArticulo = ? AND "
                                          "NumeroTarifa = ? AND DesdeFecha < ? AND HastaFecha >= ?"),
                           {CodigoArticulo, tarifa, diaSiguiente, dia}));
        if (!fechada.IsZero())
            r[0] = fechada.ToVariant();
    } catch (const std::exception &) {
    }

    const QVariant cantidad = Cantidad.ToVariant();
    const QString enRango = QStringLiteral(" AND DesdeFecha < ? AND HastaFecha >= ? AND DesdeCantidad <= ? AND "
                                           "HastaCantidad >= ? ORDER BY Linea DESC");
    try {
        if (ModuloDatos) {
            const auto [grupoCliente, grupoArticulo] =
                lecturas.Grupos ? *lecturas.Grupos : GruposAnalisis(CodigoCliente, CodigoArticulo);
            AplicarBanda(r, Fila(QStringLiteral("SELECT TOP 1 * FROM GACLIARR WHERE GrupoAnalisisCliente = ? AND "
                                                "GrupoAnalisisArticulo = ?") +
                                     enRango,
                                 {grupoCliente, grupoArticulo, diaSiguiente, dia, cantidad, cantidad}));
        }
    } catch (const std::exception &) {
    }
    try {
        AplicarBanda(r, Fila(QStringLiteral("SELECT TOP 1 * FROM CLIEARTR WHERE CodigoCliente = ? AND "
                                            "CodigoArticulo = ?") +
                                 enRango,
                             {CodigoCliente, CodigoArticulo, diaSiguiente, dia, cantidad, cantidad}));
    } catch (const std::exception &) {
    }

    const int numeroDtos =
        ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("NumeroDtosLineaVenta")).toInt() : 3;
    if (numeroDtos == 1)
        r[2] = r[3] = Decimal().ToVariant();
    else if (numeroDtos == 2)
        r[3] = Decimal().ToVariant();
    if (!monedaOriginal)
        r[0] = AlCambio(Numero(r[0]), cambio).ToVariant();
    return r;
}

} // namespace qvn
