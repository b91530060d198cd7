// Locations: the entry and exit location a movement takes when the document
// does not name one (the warehouse's, the process centre's, the production
// and work orders' warehouses', or the parameters' when warehouses are not
// kept), and where an article's stock lies.
#include "MDAlmacen.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

#include <algorithm>

namespace qvn {

using namespace Qt::StringLiterals;

namespace {

// Finds the default location for goods coming in or going out and lists where an article's stock
// lies. The public lookups choose a warehouse or process centre and a column, then pass through
// UbicacionAlmacen or UbicacionProceso, which weigh the control settings and read a table row
// through UbicacionDe or fall back to a parameter. CalculaUbicacionesArticulo works apart from
// them: it collects the values found in the ledger and asks StockArticulo for the stock of their
// combinations.
const QString Entrada = u"UbicacionEntrada"_s;
// Both spellings serve as column names in NALMACEN and PROCESO and also as parameter names, so a
// change must fit all of these.
const QString Salida = u"UbicacionSalida"_s;

} // namespace

// Tabla and Columna go into the statement text and must be fixed names from the code; Codigo is
// bound. Columna is also the key under which the value is read back.
QString TMDAlmacen::UbicacionDe(const QString &Tabla, const QString &Codigo, const QString &Columna) const
{
    return bd::Fila(u"SELECT "_s + Columna + u" FROM "_s + Tabla + u" WHERE Codigo = ?"_s, {Codigo}, bd::SiHayTabla())
        .value(Columna)
        .toString();
}

// Without location control the answer is empty whatever the warehouse. With it, the warehouse's
// row answers if warehouses are kept, otherwise the parameter named like the column, and
// CodigoAlmacen is then ignored.
QString TMDAlmacen::UbicacionAlmacen(const QString &CodigoAlmacen, const QString &Columna)
{
    if (!ControlUbicaciones())
        return {};
    return ControlAlmacenes() ? UbicacionDe(u"NALMACEN"_s, CodigoAlmacen, Columna) : Parametro(Columna);
}

QString TMDAlmacen::UbicacionProceso(const QString &CodigoProceso, const QString &Columna)
{
    // The centre's own location only under location control; the production
    // warehouse's (or the parameters') answer even without it.
    if (ControlUbicaciones())
        if (QString propia = UbicacionDe(u"PROCESO"_s, CodigoProceso, Columna); !propia.isEmpty())
            return propia;
    return ControlAlmacenes() ? UbicacionDe(u"NALMACEN"_s, Parametro(u"AlmacenProduccion"_s), Columna)
                              : Parametro(Columna);
}

QString TMDAlmacen::UbicacionEntradaAlmacen(const QString &CodigoAlmacen)
{
    return UbicacionAlmacen(CodigoAlmacen, Entrada);
}

QString TMDAlmacen::UbicacionSalidaAlmacen(const QString &CodigoAlmacen)
{
    return UbicacionAlmacen(CodigoAlmacen, Salida);
}

QString TMDAlmacen::UbicacionEntradaProceso(const QString &CodigoProceso)
{
    return UbicacionProceso(CodigoProceso, Entrada);
}

QString TMDAlmacen::UbicacionSalidaProceso(const QString &CodigoProceso)
{
    return UbicacionProceso(CodigoProceso, Salida);
}

QString TMDAlmacen::UbicacionSalidaOF(const QString &NumeroOrden)
{
    // Text that is not a number converts to 0 and is looked up as order 0. An order without a
    // warehouse falls back to the one in parameter AlmacenProduccion.
    QString almacen = bd::Fila(u"SELECT CodigoAlmacen FROM ORDEN WHERE Numero = ?"_s,
                               {NumeroOrden.trimmed().toLongLong()}, bd::SiHayTabla())
                          .value(u"CodigoAlmacen"_s)
                          .toString();
    return UbicacionAlmacen(almacen.isEmpty() ? Parametro(u"AlmacenProduccion"_s) : almacen, Salida);
}

// The order number plays no part: all work orders share the warehouse in parameter
// AlmacenFabricacion.
QString TMDAlmacen::UbicacionSalidaOT(const QString &)
{
    return UbicacionAlmacen(Parametro(u"AlmacenFabricacion"_s), Salida);
}

// Reads the warehouse's row directly, so it can answer even when location control is off, where
// UbicacionEntradaAlmacen returns empty.
QString TMDAlmacen::UbicacionEntrada(const QString &CodigoAlmacen)
{
    return UbicacionDe(u"NALMACEN"_s, CodigoAlmacen, Entrada);
}

QString TMDAlmacen::UbicacionSalida(const QString &)
{
    return {};
}

// Returns one line per combination with stock other than zero, or an empty text if the article has
// no located movements in the range. The dates in Parametros decide which locations, warehouses,
// versions and batches are tried; the quantities are current stock, because StockArticulo is
// called without a date.
QString TMDAlmacen::CalculaUbicacionesArticulo(const QString &CodigoArticulo, const QString &Parametros)
{
    const auto fecha = [&Parametros](const QString &Nombre, const QDate &Defecto) {
        const QString texto = ValorParametro(Nombre, Parametros);
        const QDate d = texto.isEmpty() ? QDate() : TextoAFechaHora(texto).ToQDateTime().date();
        // A missing date and one that does not parse to a valid day both take the default.
        return d.isValid() ? d : Defecto;
    };
    // A start before 1900 is 1/1/1900: every movement the ledger can hold counts.
    const QDate desde = std::max(fecha(u"DesdeFecha"_s, QDate(1900, 1, 1)), QDate(1900, 1, 1));
    const QDate hasta = fecha(u"HastaFecha"_s, QDate(9940, 12, 31));
    // The order matches the three question marks in valores. The upper limit is the start of the
    // next day and is excluded: HastaFecha 31 January gives Fecha < 1 February 00:00, which keeps
    // movements at any hour of the 31st.
    const QVariantList rango{CodigoArticulo, QDateTime(desde, QTime(0, 0)), QDateTime(hasta.addDays(1), QTime(0, 0))};
    // The distinct non-empty values of a column among the movements of the range.
    const auto valores = [&](const QString &Columna) {
        QStringList lista;
        bd::Recorrer(
            u"SELECT DISTINCT "_s + Columna +
                u" FROM MOVIMTO WHERE CodigoArticulo = ? AND Fecha >= ? AND "
                "Fecha < ? AND "_s +
                Columna + u" <> '' ORDER BY "_s + Columna,
            rango, [&](const sql::Statement &Fila) { lista << Fila.Value(0).toString(); }, bd::SiHayTabla());
        return lista;
    };
    const auto dimension = [&](bool Controlada, const QString &Columna) {
        const QStringList lista = Controlada ? valores(Columna) : QStringList();
        // A dimension that is not controlled, or has no values, yields one empty string and not an
        // empty list; otherwise its loop below would run zero times and the result would be lost.
        return lista.isEmpty() ? QStringList{QString()} : lista;
    };
    const QStringList ubicaciones = valores(u"Ubicacion"_s);
    if (ubicaciones.isEmpty())
        return {};
    const QStringList almacenes = dimension(ControlAlmacenes(), u"CodigoAlmacen"_s);
    const QStringList versiones = dimension(ControlVersion(), u"Version"_s);
    const QStringList lotes = dimension(ControlNumeroLote(), u"NumeroLote"_s);
    QString resultado;
    // The number of stock queries is the product of the lists: 3 locations, 2 warehouses, no
    // versions and 4 batches make 3 x 2 x 1 x 4 = 24.
    for (const QString &ubicacion : ubicaciones)
        for (const QString &almacen : almacenes)
            for (const QString &version : versiones)
                for (const QString &lote : lotes)
                    if (const Decimal stock = StockArticulo(CodigoArticulo, almacen, version, lote, ubicacion);
                        !stock.IsZero())
                        resultado += ubicacion + u'|' + almacen + u'|' + lote + u'|' + version + u'|' +
                                     FloatToStr(stock.ToDouble()) + u"|\r\n"_s;
    return resultado;
}

} // namespace qvn
