/*
 * Fills the two print tables of a web order confirmation from the basket tables PEDIWEB and
 * LPEDIWEB. Rellenar empties both tables, selects the baskets of the ranges and, for each one, has
 * RellenarCabecera write the header row and then RellenarLineas the line rows, through one shared
 * writer. Lines that get no agreed price from PrecioTeoricoLineaWeb leave a condition in
 * SinEspecificacion, and Rellenar uses that list once at the end to empty their theoretical
 * columns. The structure texts come from those of the order confirmation, cut after the shared
 * columns and continued with the basket's own, so the numbering in both parts must stay
 * consecutive.
 */
#include "ConfirmacionPedidoWeb.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/InsercionTabla.h>
#include <genew/db/QVNTable.h>
#include <orders/MDPedidos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/DocumentoFactura.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QCoreApplication>

namespace qvn {

using namespace ventas;

namespace {

// The columns after the order confirmation's first ones (up to the carrier's
// name in the header, the amount in the lines), which the basket's share.
const char *const TextoCabecera = R"(
/C/25/SuPedido/ftString/30/
/C/26/TipoPortes/ftString/10/
/C/27/PesoNeto/ftFloat/0/
/C/28/DtoPPago/ftFloat/0/
/C/29/ImporteDtoPPago/ftFloat/0/
/C/30/RgoFinanciacion/ftFloat/0/
/C/31/ImporteRgoFinanciacion/ftFloat/0/
/C/32/DtoComercial/ftFloat/0/
/C/33/ImporteDtoComercial/ftFloat/0/
/C/34/DtoEspecial/ftFloat/0/
/C/35/ImporteDtoEspecial/ftFloat/0/
/C/36/ImportePortes/ftFloat/0/
/C/37/Subtotal/ftFloat/0/
/C/38/BaseImponible/ftFloat/0/
/C/39/Impuestos/ftFloat/0/
/C/40/TotalPedido/ftFloat/0/
/C/41/Observaciones/ftMemo/10/
/C/42/RealizadoPor/ftInteger/0/
/C/43/NombreRealizadoPor/ftString/40/
/C/44/FechaRealizacion/ftDateTime/0/
/C/45/AprobadoPor/ftInteger/0/
/C/46/NombreAprobadoPor/ftString/40/
/C/47/FechaAprobacion/ftDateTime/0/
/C/48/CodigoResponsableCuenta/ftInteger/0/
/C/49/NombreResponsableCuenta/ftString/40/
/I/1/<Primary>/NumeroRegistro
)";

// Numbering goes on from the 12 shared columns. The key has three parts, but the fill writes
// LineaMemo as 0 in its rows, so within a basket it is Linea alone that keeps them apart.
const char *const TextoLineas = R"(
/C/13/PrecioTeorico/ftFloat/0/
/C/14/Dto1Teorico/ftFloat/0/
/C/15/Dto2Teorico/ftFloat/0/
/C/16/Dto3Teorico/ftFloat/0/
/C/17/ImporteTeorico/ftFloat/0/
/C/18/FechaEntrega/ftDateTime/0/
/C/19/PorcentajeIVA/ftFloat/0/
/C/20/PorcentajeRgo/ftFloat/0/
/C/21/LineaRegistro/ftSmallint/0/
/C/22/CodigoAlternativo/ftString/30/
/C/23/CodigoAlternativo2/ftString/30/
/C/24/VersionAlternativa/ftString/6/
/C/25/CodigoEnvaseInterno/ftString/30/
/I/1/<Primary>/NumeroRegistro;Linea;LineaMemo
)";

// The first Lineas lines (the title and the shared columns) of an order
// confirmation's structure, then the basket's own.
QString Estructura(const QString &Pedido, int Lineas, const char *Propias)
{
    // The title takes one of the kept lines, so a count of 25 keeps columns 1 to 24 and the first
    // own column must be number 25; likewise 13 keeps columns 1 to 12 and the own ones start at
    // 13. A column added to the shared part of the order confirmation means changing the count
    // here and renumbering the own text.
    return Pedido.split(QStringLiteral("\r\n")).mid(0, Lineas).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
           EstructuraConfirmacion(Propias);
}

using documento::Texto;

// Named once because Rellenar empties these same columns in two cases: on every line when the
// print is not valued, and only on the lines without an agreed price when it is.
const QStringList ColumnasTeoricas = {QStringLiteral("PrecioTeorico"), QStringLiteral("Dto1Teorico"),
                                      QStringLiteral("Dto2Teorico"), QStringLiteral("Dto3Teorico"),
                                      QStringLiteral("ImporteTeorico")};

} // namespace

const QString &EstructuraCabeceraConfirmacionWeb()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls do no splitting.
    static const QString texto = Estructura(EstructuraCabeceraConfirmacion(), 25, TextoCabecera);
    return texto;
}

const QString &EstructuraLineasConfirmacionWeb()
{
    static const QString texto = Estructura(EstructuraLineasConfirmacion(), 13, TextoLineas);
    return texto;
}

// Asks the warehouse module for the customer's terms and turns them into a price, three discounts
// and a line amount. A missing module, a failed read and an absent price all give the same empty
// result, so the caller cannot tell them apart and treats each as "no agreed price".
std::optional<TPrecioTeorico> PrecioTeoricoLineaWeb(int CodigoCliente, const QString &CodigoArticulo,
                                                    const QDateTime &Fecha, const Decimal &Cantidad,
                                                    const Decimal &Cambio, int CodigoMoneda)
{
    if (!MDAlmacen)
        return std::nullopt;
    QVariantList valores;
    try {
        // The list is read by position: the price first, then the three discounts. Only the price
        // decides whether there are terms at all; value() gives an invalid QVariant past the end,
        // so a list with fewer than four entries is not read out of bounds.
        valores =
            MDAlmacen->MirarEspecificacionRangoCliente(CodigoCliente, CodigoArticulo, Fecha, Cantidad, Cambio).toList();
    } catch (const std::exception &) {
        // The customer's terms cannot be read (a master of theirs missing): none.
        return std::nullopt;
    }
    // No price found for the customer is no agreed price.
    if (valores.isEmpty() || !valores.first().isValid() || valores.first().isNull())
        return std::nullopt;
    TPrecioTeorico teorico;
    teorico.Precio = Importe(valores.value(0));
    teorico.Dto1 = Importe(valores.value(1));
    teorico.Dto2 = Importe(valores.value(2));
    teorico.Dto3 = Importe(valores.value(3));
    // The amount is worked out here from the quantity and the terms just read, in the basket's
    // currency, and is not part of the list.
    teorico.Importe = MDAlmacen->CalculaImporteLinea(Cantidad, teorico.Precio, teorico.Dto1, teorico.Dto2, teorico.Dto3,
                                                     CodigoMoneda);
    return teorico;
}

// Both tables are held by reference and must outlive this object. The description's composition is
// read once here, so a change to that setting shows only in an object created afterwards.
TConfirmacionPedidoWeb::TConfirmacionPedidoWeb(TQVNTable &Temporal, TQVNTable &LTemporal, bool Valoradas)
    : Temporal(Temporal), LTemporal(LTemporal), Valoradas(Valoradas), Composicion(ComposicionDescripcionPedido())
{}

// Can be called again on the same object: the tables, the codes and the pending conditions all
// start afresh. Baskets come in NumeroRegistro order, and the count returned covers those whose
// header and lines have both been gone through.
int TConfirmacionPedidoWeb::Rellenar(const TRangosConfirmacion &Rangos)
{
    TEscrituraConfirmacion escritura(Temporal, LTemporal);
    Codigos = {};
    VaciarTabla(Temporal);
    VaciarTabla(LTemporal);
    // These conditions name rows by basket and line number, so any left from an earlier fill could
    // empty the theoretical prices of valid new rows.
    SinEspecificacion.clear();
    const QString sentencia = QStringLiteral("SELECT * FROM PEDIWEB WHERE ") +
                              QStringList{
                                  CondicionRangoSQL(QStringLiteral("NumeroRegistro"), Rangos.DesdeRegistro,
                                                    Rangos.HastaRegistro, QStringLiteral("ftInteger")),
                                  CondicionRangoSQL(QStringLiteral("CodigoCliente"), Rangos.DesdeCliente,
                                                    Rangos.HastaCliente, QStringLiteral("ftInteger")),
                                  CondicionRangoSQL(QStringLiteral("Fecha"), Rangos.DesdeFecha, Rangos.HastaFecha,
                                                    QStringLiteral("ftDateTime")),
                              }
                                  .join(QStringLiteral("   AND "));
    QList<QVariantMap> cestas;
    try {
        // Only an SqlError is absorbed, which leaves the list empty and the result 0, with both
        // tables already emptied. Any other exception goes up to the caller.
        cestas = bd::Filas(sentencia + QStringLiteral(" ORDER BY NumeroRegistro"));
    } catch (const sql::SqlError &) {
        // What could not be read is left out; the engine still prints the rest.
    }
    int escritas = 0;
    for (const QVariantMap &cesta : std::as_const(cestas)) {
        // The fill runs in the interface's thread, so pending events must be handled for a click
        // on cancel to arrive before the poll below. Cancelado may be unset, and calling an empty
        // std::function would throw. After a cancel the baskets already written stay, and the
        // emptying of columns below still runs on them.
        QCoreApplication::processEvents();
        if (Cancelado && Cancelado())
            break;
        RellenarCabecera(escritura.Cabecera(), cesta);
        RellenarLineas(escritura.Lineas(), cesta, Rangos);
        ++escritas;
    }
    // The empty last argument means no condition, so the whole table is treated. The second branch
    // needs no check of Valoradas, as RellenarLineas adds to SinEspecificacion only in a valued
    // print. Two such lines give " WHERE (NumeroRegistro = 7 AND Linea = 2) OR (NumeroRegistro = 9
    // AND Linea = 1)".
    if (!Valoradas) {
        VaciarColumnasConfirmacion(Temporal,
                                   {"DtoPPago", "ImporteDtoPPago", "RgoFinanciacion", "ImporteRgoFinanciacion",
                                    "DtoComercial", "ImporteDtoComercial", "DtoEspecial", "ImporteDtoEspecial",
                                    "ImportePortes", "Subtotal", "BaseImponible", "Impuestos", "TotalPedido"},
                                   {});
        VaciarColumnasConfirmacion(
            LTemporal,
            QStringList{"Precio", "Dto1", "Dto2", "Dto3", "Importe", "PorcentajeIVA", "PorcentajeRgo"} +
                ColumnasTeoricas,
            {});
    } else if (!SinEspecificacion.isEmpty()) {
        // A line without an agreed price has no theoretical figures.
        VaciarColumnasConfirmacion(LTemporal, ColumnasTeoricas,
                                   QStringLiteral(" WHERE ") + SinEspecificacion.join(QStringLiteral(" OR ")));
    }
    return escritas;
}

// Builds one header row between Vaciar and Grabar; a column set after Grabar would not reach this
// basket's row. Most values are the basket's own, and the customer's record gives only the copies
// and a fallback CIF.
void TConfirmacionPedidoWeb::RellenarCabecera(TInsercionTabla &Cabecera, const QVariantMap &Cesta)
{
    const auto valor = [&](const char *Campo) { return Cesta.value(QLatin1String(Campo)); };
    const int numero = valor("NumeroRegistro").toInt();
    const QVariantMap cliente = bd::Fila(QStringLiteral("SELECT CopiasPedido, CIF FROM CLIENTE WHERE Codigo = ?"),
                                         {valor("CodigoCliente")}, bd::SiHayTabla());

    Cabecera.Vaciar();
    // A customer that is not found gives 1 copy, while one found with a null CopiasPedido gives 0,
    // since toInt() turns null into 0.
    PonerColumnaConfirmacion(Cabecera, QStringLiteral("NumeroRegistro"), numero);
    // Unlike the order's document, an empty CopiasPedido counts as none.
    PonerColumnaConfirmacion(Cabecera, QStringLiteral("NumeroCopias"),
                             cliente.isEmpty() ? 1 : cliente.value(QStringLiteral("CopiasPedido")).toInt());
    PonerColumnaConfirmacion(Cabecera, QStringLiteral("FechaPedido"), valor("Fecha"));
    for (const char *campo :
         {"CodigoCliente", "Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais",
          "CodigoAgente", "CodigoFPago", "CodigoMoneda", "Cambio", "CodigoTransporte", "SuPedido", "TipoPortes",
          "PesoNeto", "Observaciones", "CodigoResponsableCuenta"})
        PonerColumnaConfirmacion(Cabecera, QLatin1String(campo), valor(campo));
    PonerColumnaConfirmacion(Cabecera, QStringLiteral("Membrete"), MembreteDocumento(Cesta));
    // The CIF stored in the basket wins; the customer's current one is used only when the basket
    // has none.
    QString cif = Texto(valor("CIF"));
    if (cif.isEmpty())
        cif = Texto(cliente.value(QStringLiteral("CIF")));
    PonerColumnaConfirmacion(Cabecera, QStringLiteral("CIF"), cif);
    PonerNombresConfirmacion(Cabecera, Cesta, false, documento::Nombre);
    documento::PonerResponsabilidad([&](const QString &Campo, const QVariant &Valor) { Cabecera.Poner(Campo, Valor); },
                                    QStringLiteral("PEDIWEB"), QString::number(numero));

    if (Valoradas) {
        for (const char *campo : {"DtoPPago", "RgoFinanciacion", "DtoComercial", "DtoEspecial", "ImportePortes"})
            Cabecera.Poner(QLatin1String(campo), Importe(valor(campo)).ToVariant());
        TTotalesPedido totales;
        // Without the orders module the totals are written as the structure is constructed, and
        // the header row is still recorded.
        if (MDPedidos)
            MDPedidos->CalculaTotalesPedidoWeb(numero, false, totales);
        PonerTotalesConfirmacion(Cabecera, totales);
    }
    Cabecera.Grabar();
}

// Reads the lines of one basket and writes them numbered by position. The customer and date ranges
// are applied again, the customer's on the line's own CodigoCliente, so a line can be left out
// although its basket was chosen. If the read fails, the basket keeps its header and has no lines.
void TConfirmacionPedidoWeb::RellenarLineas(TInsercionTabla &Detalle, const QVariantMap &Cesta,
                                            const TRangosConfirmacion &Rangos)
{
    const QString numero = Cesta.value(QStringLiteral("NumeroRegistro")).toString();
    const int cliente = Cesta.value(QStringLiteral("CodigoCliente")).toInt();
    const QString sentencia =
        QStringLiteral("SELECT LP.* FROM LPEDIWEB LP INNER JOIN PEDIWEB P ON LP.NumeroRegistro = P.NumeroRegistro "
                       "WHERE ") +
        QStringList{
            CondicionRangoSQL(QStringLiteral("LP.NumeroRegistro"), numero, numero, QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("LP.CodigoCliente"), Rangos.DesdeCliente, Rangos.HastaCliente,
                              QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("P.Fecha"), Rangos.DesdeFecha, Rangos.HastaFecha,
                              QStringLiteral("ftDateTime")),
        }
            .join(QStringLiteral("   AND "));
    QList<QVariantMap> lineas;
    try {
        lineas = bd::Filas(sentencia + QStringLiteral(" ORDER BY LP.Linea"));
    } catch (const sql::SqlError &) {
    }
    int contador = 0;
    for (const QVariantMap &linea : std::as_const(lineas)) {
        const auto valor = [&](const char *Campo) { return linea.value(QLatin1String(Campo)); };
        const QString articulo = Texto(valor("CodigoArticulo"));
        const Decimal cantidad = Importe(valor("Cantidad"));
        Detalle.Vaciar();
        PonerColumnaConfirmacion(Detalle, QStringLiteral("NumeroRegistro"), numero.toInt());
        PonerColumnaConfirmacion(Detalle, QStringLiteral("Linea"), ++contador);
        PonerColumnaConfirmacion(Detalle, QStringLiteral("LineaMemo"), 0);
        PonerColumnaConfirmacion(Detalle, QStringLiteral("CodigoArticulo"), articulo);
        PonerColumnaConfirmacion(
            Detalle, QStringLiteral("Descripcion"),
            DescripcionCompuesta(Composicion, Texto(valor("Descripcion")), Texto(valor("DescripcionAmpliada"))));
        PonerColumnaConfirmacion(Detalle, QStringLiteral("DescripcionAmpliada"), valor("DescripcionAmpliada"));
        PonerColumnaConfirmacion(Detalle, QStringLiteral("FechaEntrega"), valor("FechaEntrega"));
        Detalle.Poner(QStringLiteral("Cantidad"), cantidad.ToVariant());
        PonerColumnaConfirmacion(Detalle, QStringLiteral("LineaRegistro"), valor("Linea"));
        Codigos.Poner(Detalle, cliente, articulo);
        if (Valoradas) {
            for (const char *campo : {"Precio", "Dto1", "Dto2", "Dto3", "Importe", "PorcentajeIVA", "PorcentajeRgo"})
                Detalle.Poner(QLatin1String(campo), Importe(valor(campo)).ToVariant());
            // Article and quantity come from the line, but customer, date, exchange rate and
            // currency come from the basket, so all its lines are priced on the same terms.
            if (const std::optional<TPrecioTeorico> teorico =
                    PrecioTeoricoLineaWeb(cliente, articulo, Cesta.value(QStringLiteral("Fecha")).toDateTime(),
                                          cantidad, Importe(Cesta.value(QStringLiteral("Cambio"))),
                                          Cesta.value(QStringLiteral("CodigoMoneda")).toInt())) {
                Detalle.Poner(QStringLiteral("PrecioTeorico"), teorico->Precio.ToVariant());
                Detalle.Poner(QStringLiteral("Dto1Teorico"), teorico->Dto1.ToVariant());
                Detalle.Poner(QStringLiteral("Dto2Teorico"), teorico->Dto2.ToVariant());
                Detalle.Poner(QStringLiteral("Dto3Teorico"), teorico->Dto3.ToVariant());
                Detalle.Poner(QStringLiteral("ImporteTeorico"), teorico->Importe.ToVariant());
            } else {
                // The condition must use the counter and not the stored line number, because it is
                // run against the temporary table, where Linea holds the counter. The emptying
                // waits until Rellenar has written all the rows.
                SinEspecificacion
                    << QStringLiteral("(NumeroRegistro = %1 AND Linea = %2)").arg(numero.toInt()).arg(contador);
            }
        }
        Detalle.Grabar();
    }
}

} // namespace qvn
