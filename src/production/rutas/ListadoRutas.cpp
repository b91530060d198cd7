/*
 * Fills a header table and a line table with the routes of a selection, ready for printing.
 * RellenarListadoRutas reads the routes, skips those whose situation is left out, posts one header
 * row each and then lets a THojaRuta write that route's lines. THojaRuta keeps the running line
 * number and turns operations, alternatives and components into rows, using the small calculation
 * functions further down for times, values and the quantity text. The column names it writes have
 * to exist in EstructuraLineasRutas. Header and lines are tied by article and route code, and both
 * tables are written inside one transaction.
 */
#include "ListadoRutas.h"

#include "RutasAuxiliares.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <quality/FilasListadoCalidad.h>
#include <warehouse/MDAlmacen.h>

#include <QCoreApplication>

namespace qvn {

namespace {

// A missing, null or unreadable value becomes zero, so the arithmetic on rows needs no checks of
// its own. Where "absent" must differ from zero, as with the work centre's rate, the caller tests
// the row itself.
Decimal NumeroFila(const QVariantMap &Fila, const char *Campo)
{
    return Decimal::FromVariant(Fila.value(QString::fromLatin1(Campo))).value_or(Decimal());
}

// A column the row lacks gives an empty text.
QString TextoFila(const QVariantMap &Fila, const char *Campo)
{
    return Fila.value(QString::fromLatin1(Campo)).toString();
}

// One route's lines, numbered from 1.
class THojaRuta
{
public:
    // Keeps references to the table and the selection, so both must outlive the object; article
    // and route are copied.
    THojaRuta(TDataSet &Lineas, const TSeleccionRutas &Seleccion, const QString &Articulo, const QString &Ruta)
        : lineas_(Lineas), s_(Seleccion), articulo_(Articulo), ruta_(Ruta)
    {}

    // The order of the calls is the order on the sheet, as each row takes the next number. Two
    // operations, the first with one alternative, and three components give: 1 operation, 2
    // alternative, 3 blank, 4 operation, 5 and 6 blank, 7 heading, 8 to 10 components.
    void Construir()
    {
        for (const QVariantMap &operacion :
             bd::Filas(QStringLiteral("SELECT O.* FROM OPERCION O WHERE O.CodigoArticulo = ? AND O.CodigoRuta = ?"),
                       {articulo_, ruta_})) {
            Operacion(operacion, false);
            for (const QVariantMap &alternativa :
                 bd::Filas(QStringLiteral("SELECT OA.* FROM OPERALT OA WHERE OA.CodigoArticulo = ? AND OA.CodigoRuta "
                                          "= ? AND OA.NumeroOperacion = ?"),
                           {articulo_, ruta_, operacion.value(QStringLiteral("NumeroOperacion"))}))
                Operacion(alternativa, true);
            // A row holding just its keys prints as the blank separator.
            Nueva();
            Grabar();
        }
        Nueva();
        Grabar();
        Nueva();
        Poner("Descripcion", QStringLiteral("M A T E R I A L E S"));
        Poner("Observaciones", QStringLiteral("N.Op. - Cantidad"));
        Grabar();
        for (const QVariantMap &componente :
             bd::Filas(QStringLiteral("SELECT C.* FROM COMPONEN C WHERE C.CodigoArticulo = ? AND C.CodigoRuta = ?"),
                       {articulo_, ruta_}))
            Componente(componente);
    }

private:
    // Opens a row that must be closed with Grabar before the next Nueva. It fills the four key
    // columns; linea_ alone tells the rows of one route apart, as LineaMemo is 0 in each.
    void Nueva()
    {
        lineas_.Append();
        Poner("CodigoArticulo", articulo_);
        Poner("CodigoRuta", ruta_);
        Poner("Linea", linea_);
        Poner("LineaMemo", 0);
    }
    // The number advances only after Post has succeeded, so it stays the number of the next row to
    // write.
    void Grabar()
    {
        lineas_.Post();
        ++linea_;
    }
    // The field is used without a null check, so Campo must name a column of the line table.
    void Poner(const char *Campo, const QVariant &Valor)
    {
        lineas_.FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
    }
    // Hands the Decimal over as it is, without going through a QVariant.
    void Cifra(const char *Campo, const Decimal &Valor)
    {
        lineas_.FieldByName(QString::fromLatin1(Campo))->SetAsBCD(Valor);
    }

    // Writes one row for an operation or one of its alternatives. An alternative leaves Cantidad,
    // CodigoOperacion and ProduccionHoraPrev unset, which tells its row apart along with the "Alt"
    // in place of the number.
    void Operacion(const QVariantMap &Fila, bool Alternativa)
    {
        Nueva();
        const QString numero = TextoFila(Fila, "NumeroOperacion");
        const QString tipo = TextoFila(Fila, "TipoOperacion");
        const QString proceso = TextoFila(Fila, "CodigoProceso").trimmed();
        Poner("NumeroOperacion", Alternativa ? QStringLiteral("Alt") : numero);
        // An alternative keeps here the operation number it shares with the main row. Number 10
        // gives "*10*"; with the two asterisks, the 8 characters of the column leave room for 6 of
        // the number.
        Poner("NumeroOperacionBar", u'*' + numero + u'*');
        for (const char *campo : {"CodigoProceso", "TipoOperacion", "UnidadTiempo", "CodigoGama", "CodigoUtillaje",
                                  "OperacionCronometrada", "CodigoOperario", "TextoAviso"})
            Poner(campo, Fila.value(QString::fromLatin1(campo)));
        Cifra("TiempoPreparacionPrev", NumeroFila(Fila, "TiempoPreparacionPrev"));
        Cifra("PorcentajeDefectuosas", NumeroFila(Fila, "PorcentajeDefectuosas"));
        if (!Alternativa) {
            Cifra("Cantidad", Decimal(1));
            Poner("CodigoOperacion", Fila.value(QStringLiteral("CodigoOperacion")));
        }
        // The work centre (inside) or the supplier (outside) named before the description.
        const QString descripcion =
            TextoFila(Fila, "Descripcion") + QStringLiteral("\r\n") + TextoFila(Fila, "DescripcionAmpliada");
        // When the centre has no text, the whole description is left empty, not just its first
        // line.
        if (s_.DescripcionProceso) {
            const std::optional<QString> centro = TextoCentroOperacion(tipo, proceso);
            Poner("Descripcion", centro ? *centro + QStringLiteral("\r\n") + descripcion : QString());
        } else
            Poner("Descripcion", descripcion);
        // The row's time is converted first because its meaning depends on the unit; the column
        // then holds hours a piece for every operation, and the valuation below uses the same
        // result.
        const TTiempoOperacion tiempo =
            TiempoOperacion(TextoFila(Fila, "UnidadTiempo"), NumeroFila(Fila, "TiempoEjecucionPrev"));
        Cifra("TiempoEjecucionPrev", tiempo.HorasPieza);
        if (!Alternativa)
            Cifra("ProduccionHoraPrev", tiempo.PiezasHora);
        Poner("ModalidadGama", ModalidadesGama(TextoFila(Fila, "CodigoGama")));
        // A centre that is not found passes no rate, and an internal operation then gets no value.
        // A centre found with a null rate passes 0, and the value is 0.
        if (s_.Valorado) {
            const QVariantMap centro =
                bd::Fila(QStringLiteral("SELECT TarifaCTS FROM PROCESO WHERE Codigo = ?"), {proceso});
            const std::optional<Decimal> valor = ValoracionOperacion(
                tipo, NumeroFila(Fila, "Precio"), NumeroFila(Fila, "TiempoPreparacionPrev"), tiempo,
                centro.isEmpty() ? std::nullopt : std::optional<Decimal>(NumeroFila(centro, "TarifaCTS")));
            if (valor)
                Cifra("Valoracion", *valor);
        }
        Grabar();
    }

    // Reuses the operations' columns: TiempoEjecucionPrev carries the component's average price,
    // and Valoracion the quantity times that price. A quantity of 2.5 at 4 gives 10.
    void Componente(const QVariantMap &Fila)
    {
        Nueva();
        const QString codigo = TextoFila(Fila, "CodigoComponente");
        Poner("Descripcion", TextoComponente(codigo, TextoFila(Fila, "CodigoRutaComponente")));
        const Decimal cantidad = NumeroFila(Fila, "Cantidad");
        Cifra("Cantidad", cantidad);
        Poner("NumeroOperacionDescuento", Fila.value(QStringLiteral("NumeroOperacion")).toInt());
        Poner("DescuentoManual", Fila.value(QStringLiteral("DescuentoManual")));
        // MDAlmacen is a global pointer that may be null; the component is then listed without
        // price or value.
        if (s_.Valorado && MDAlmacen) {
            const Decimal precio = MDAlmacen->PrecioMedio(codigo);
            Cifra("TiempoEjecucionPrev", precio);
            Cifra("Valoracion", cantidad * precio);
        }
        // The unit is looked up by article; when none is found the text simply ends after the
        // quantity.
        Poner(
            "Observaciones",
            OperacionCantidadComponente(
                Fila.value(QStringLiteral("NumeroOperacion")).toInt(), FloatToStr(cantidad),
                bd::Valor(QStringLiteral("SELECT UnidadMedida FROM ARTICULO WHERE Codigo = ?"), {codigo}).toString()));
        Grabar();
    }

    TDataSet &lineas_;
    const TSeleccionRutas &s_;
    // Copied once and written into each row, so all the lines carry the same keys as their header.
    const QString articulo_, ruta_;
    // Starts again at 1 for each route, since a new object is made for each.
    int linea_ = 1;
};

} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid.
// RellenarListadoRutas does not set the columns on who made and approved the route itself; it
// passes the open row to ResponsabilidadListadoCalidad.
const QString &EstructuraCabeceraRutas()
{
    static const QString texto = EstructuraListadoCalidad(QStringLiteral("Tabla Temporal"),
                                                          {{"CodigoArticulo", "ftString", 30},
                                                           {"CodigoRuta", "ftString", 10},
                                                           {"NumeroCopias", "ftSmallint", 0},
                                                           {"DescripcionArticulo", "ftString", 40},
                                                           {"Descripcion", "ftString", 100},
                                                           {"Version", "ftString", 20},
                                                           {"RealizadoPor", "ftInteger", 0},
                                                           {"NombreRealizadoPor", "ftString", 40},
                                                           {"FechaRealizacion", "ftString", 10},
                                                           {"AprobadoPor", "ftInteger", 0},
                                                           {"NombreAprobadoPor", "ftString", 40},
                                                           {"FechaAprobacion", "ftString", 10},
                                                           {"Cantidad", "ftFloat", 0},
                                                           {"CodigoCliente", "ftInteger", 0}},
                                                          2, QStringLiteral("CodigoArticulo;CodigoRuta"));
    return texto;
}

// NumeroOperacion is text because it can hold "Alt"; the numeric operation of a component goes to
// NumeroOperacionDescuento. Linea is part of the key, so the rows of one route need different
// numbers.
const QString &EstructuraLineasRutas()
{
    static const QString texto =
        EstructuraListadoCalidad(QStringLiteral("Tabla Temporal 1"),
                                 {{"CodigoArticulo", "ftString", 30},
                                  {"CodigoRuta", "ftString", 10},
                                  {"Linea", "ftSmallint", 0},
                                  {"LineaMemo", "ftSmallint", 0},
                                  {"NumeroOperacion", "ftString", 6},
                                  {"NumeroOperacionDescuento", "ftInteger", 0},
                                  {"NumeroOperacionBar", "ftString", 8},
                                  {"CodigoProceso", "ftString", 8},
                                  {"Descripcion", "ftMemo", 10},
                                  {"Cantidad", "ftFloat", 0},
                                  {"TiempoPreparacionPrev", "ftFloat", 0},
                                  {"TiempoEjecucionPrev", "ftFloat", 0},
                                  {"ProduccionHoraPrev", "ftFloat", 0},
                                  {"TipoOperacion", "ftString", 10},
                                  {"UnidadTiempo", "ftString", 10},
                                  {"PorcentajeDefectuosas", "ftFloat", 0},
                                  {"CodigoGama", "ftMemo", 10},
                                  {"ModalidadGama", "ftMemo", 10},
                                  {"CodigoUtillaje", "ftMemo", 10},
                                  {"OperacionCronometrada", "ftString", 2},
                                  {"CodigoOperario", "ftSmallint", 0},
                                  {"Valoracion", "ftFloat", 0},
                                  {"Observaciones", "ftMemo", 10},
                                  {"DescuentoManual", "ftString", 2},
                                  {"CodigoOperacion", "ftString", 8},
                                  {"TextoAviso", "ftMemo", 10}},
                                 4, QStringLiteral("CodigoArticulo;CodigoRuta;Linea;LineaMemo"));
    return texto;
}

// Either conversion may answer nothing, and that becomes zero here, so callers always get two
// usable figures.
TTiempoOperacion TiempoOperacion(const QString &UnidadTiempo, const Decimal &TiempoEjecucion)
{
    return {HorasPorPieza(UnidadTiempo, TiempoEjecucion).value_or(Decimal()),
            PiezasPorHora(UnidadTiempo, TiempoEjecucion).value_or(Decimal())};
}

// The kind is tested before the rate, so an operation that is not internal gets its price even
// without a known centre. Internal: set-up 0.5 and 0.02 hours a piece at a rate of 30 give 0.52 *
// 30 = 15.6, with the whole set-up charged to the one unit.
std::optional<Decimal> ValoracionOperacion(const QString &TipoOperacion, const Decimal &Precio,
                                           const Decimal &Preparacion, const TTiempoOperacion &Tiempo,
                                           const std::optional<Decimal> &Tarifa)
{
    if (!EsOperacionInterna(TipoOperacion))
        return Precio;
    if (!Tarifa)
        return std::nullopt;
    return (Preparacion + Tiempo.HorasPieza) * *Tarifa;
}

// Number 10, quantity "2.5" and unit "kg" give two blanks and "10", four blanks, five blanks and
// "2.5", then "kg". The unit thus starts after 16 characters in each row. Cutting keeps the left
// end: 12345 becomes "1234".
QString OperacionCantidadComponente(int NumeroOperacion, const QString &Cantidad, const QString &Unidad)
{
    return QString::number(NumeroOperacion).left(4).rightJustified(4) + QString(4, u' ') +
           Cantidad.left(8).rightJustified(8) + Unidad;
}

// Cancelling is not an error: the routes finished so far stay in the tables and are the ones
// counted.
int RellenarListadoRutas(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionRutas &Seleccion,
                         const bool *Cancelado)
{
    // The print tables are written as one unit of work, not a commit per row.
    TTransaccion transaccion(ConexionServicio(ConexionDatabaseGeneral));
    VaciarTemporalCalidad(LTemporal);
    VaciarTemporalCalidad(Temporal);
    QString union_, condicion;
    // The call fills a piece of text to go after the FROM table and a condition for the WHERE.
    // Both refer to the route as R, so the alias in the query below must not change. Without
    // groups or data module both stay empty and the range alone decides.
    if (ModuloDatos && !Seleccion.GruposAnalisis.isEmpty())
        ModuloDatos->AsignaCondicionesSQLGA(Seleccion.GruposAnalisis, QStringLiteral("ARTICULO=R.CodigoArticulo"),
                                            union_, condicion);
    int rutas = 0;
    for (const QVariantMap &ruta :
         bd::Filas(QStringLiteral("SELECT R.* FROM RUTA R ") + union_ +
                       QStringLiteral(" WHERE R.CodigoArticulo >= ? AND R.CodigoArticulo <= ? AND R.CodigoRuta >= ? "
                                      "AND R.CodigoRuta <= ?") +
                       (condicion.isEmpty() ? QString() : QStringLiteral(" AND ") + condicion),
                   {Seleccion.DesdeArticulo, Seleccion.HastaArticulo, Seleccion.DesdeRuta, Seleccion.HastaRuta})) {
        // Pending events run before the flag is read, so a cancel request waiting in the queue can
        // take effect at once. Stopping here, between routes, leaves no header without its lines.
        QCoreApplication::processEvents();
        if (Cancelado && *Cancelado)
            break;
        const QString situacion = TextoFila(ruta, "Situacion").trimmed();
        // A blank situation counts as "En Vigor". With EnVigor off and Discontinuadas on, blank
        // and "En Vigor" routes are skipped and "Discontinuada" ones listed; any other situation
        // passes both tests.
        if ((!Seleccion.EnVigor && (situacion.isEmpty() || situacion == u"En Vigor")) ||
            (!Seleccion.Discontinuadas && situacion == u"Discontinuada"))
            continue;
        const QString articulo = TextoFila(ruta, "CodigoArticulo"), codigo = TextoFila(ruta, "CodigoRuta");
        Temporal.Append();
        Temporal.FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(articulo);
        Temporal.FieldByName(QStringLiteral("CodigoRuta"))->SetAsString(codigo);
        Temporal.FieldByName(QStringLiteral("NumeroCopias"))->SetAsInteger(1);
        Temporal.FieldByName(QStringLiteral("Cantidad"))->SetAsInteger(1);
        Temporal.FieldByName(QStringLiteral("Descripcion"))->SetValue(ruta.value(QStringLiteral("Descripcion")));
        Temporal.FieldByName(QStringLiteral("Version"))->SetValue(ruta.value(QStringLiteral("Version")));
        const QVariantMap fila =
            bd::Fila(QStringLiteral("SELECT Descripcion, CodigoCliente FROM ARTICULO WHERE Codigo = ?"), {articulo});
        // An article that is not found leaves its description and customer unset, and the route is
        // still listed.
        if (!fila.isEmpty()) {
            Temporal.FieldByName(QStringLiteral("DescripcionArticulo"))
                ->SetValue(fila.value(QStringLiteral("Descripcion")));
            Temporal.FieldByName(QStringLiteral("CodigoCliente"))
                ->SetValue(fila.value(QStringLiteral("CodigoCliente")));
        }
        // Has to come between Append and Post, while the header row is still open for writing. The
        // route is identified by both codes joined with a bar, as in "A100|1".
        ResponsabilidadListadoCalidad(Temporal, QStringLiteral("RUTA"), articulo + u'|' + codigo, QString());
        Temporal.Post();
        THojaRuta(LTemporal, Seleccion, articulo, codigo).Construir();
        ++rutas;
    }
    // Reached after a cancel as well, because the break only leaves the loop.
    transaccion.Finalizar();
    return rutas;
}

} // namespace qvn
