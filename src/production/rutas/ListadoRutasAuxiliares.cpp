/*
 * Fills two temporary tables, one header record per auxiliary route and its numbered detail lines,
 * from the route, operation, alternative and component tables. RellenarListadoRutasAuxiliares
 * empties both tables, posts each route's header and then hands the same three-part key to
 * THojaRutaAuxiliar, which appends that route's lines. The quotation line found through the
 * document reference supplies the quantity that scales times and unit prices. Both tables are
 * filled inside one transaction, finished after the last route. The two structure texts name the
 * fields written here, so a field added to the filling must be added there too.
 */
#include "ListadoRutasAuxiliares.h"

#include "ListadoRutas.h"
#include "RutasAuxiliares.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/servicios/RutinasServicio.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <quality/FilasListadoCalidad.h>

namespace qvn {

namespace {

// A value that does not convert to a number becomes the default Decimal, which the sums here take
// as zero, so a calculation never has to handle a missing figure. The optional results of the time
// conversions are treated differently: those stay absent and leave their field unset.
Decimal NumeroAux(const QVariantMap &Fila, const char *Campo)
{
    return Decimal::FromVariant(Fila.value(QString::fromLatin1(Campo))).value_or(Decimal());
}

// A column that is absent from the row gives an empty string, as QVariantMap::value answers an
// invalid variant and its toString is empty.
QString TextoAux(const QVariantMap &Fila, const char *Campo)
{
    return Fila.value(QString::fromLatin1(Campo)).toString();
}

// One auxiliary route's lines, numbered from 1; Q the quotation line's quantity.
class THojaRutaAuxiliar
{
public:
    // Clave holds document, article and route code in that order: Nueva reads them by index and
    // the queries bind them by position. The selection is kept by reference and must outlive this
    // object, as must the table.
    THojaRutaAuxiliar(TDataSet &Lineas, const TSeleccionRutasAuxiliares &Seleccion, const QVariantList &Clave,
                      const Decimal &Cantidad)
        : lineas_(Lineas), s_(Seleccion), clave_(Clave), q_(Cantidad)
    {}

    // Writes the whole sheet in printing order, since the line number is simply the order of
    // posting. A route with one operation, one alternative and two components gives 1 operation, 2
    // alternative, 3 and 4 blank separators, 5 materials heading, 6 and 7 components. A route with
    // neither operations nor components still gets one separator and the heading.
    void Construir()
    {
        for (const QVariantMap &operacion :
             bd::Filas(QStringLiteral("SELECT * FROM OPERAUX WHERE NumeroDocumento = ? AND CodigoArticulo = ? AND "
                                      "CodigoRuta = ?"),
                       clave_)) {
            Operacion(operacion, false);
            // The alternatives hang from the operation's number, added as a fourth value to the
            // route key. They are posted straight after their operation and before its separator,
            // so they print together.
            for (const QVariantMap &alternativa :
                 bd::Filas(QStringLiteral("SELECT * FROM OPALTAUX WHERE NumeroDocumento = ? AND CodigoArticulo = ? AND "
                                          "CodigoRuta = ? AND NumeroOperacion = ?"),
                           clave_ + QVariantList{operacion.value(QStringLiteral("NumeroOperacion"))}))
                Operacion(alternativa, true);
            Nueva();
            Grabar();
        }
        // A record with just the key fields set is a blank line; this one separates the last
        // operation from the materials heading.
        Nueva();
        Grabar();
        Nueva();
        Poner("Descripcion", QStringLiteral("M A T E R I A L E S"));
        // Heads the column that Componente fills through OperacionCantidadComponente with the
        // operation number and the quantity.
        Poner("Observaciones", QStringLiteral("N.Op. - Cantidad"));
        Grabar();
        for (const QVariantMap &componente :
             bd::Filas(QStringLiteral("SELECT * FROM COMPOAUX WHERE NumeroDocumento = ? AND CodigoArticulo = ? AND "
                                      "CodigoRuta = ?"),
                       clave_))
            Componente(componente);
    }

private:
    // Leaves the record open for the caller to fill; Grabar must follow before the next call.
    // Linea completes the route's key within the table, and LineaMemo stays 0 for the lines
    // written here.
    void Nueva()
    {
        lineas_.Append();
        Poner("NumeroDocumento", clave_[0]);
        Poner("CodigoArticulo", clave_[1]);
        Poner("CodigoRuta", clave_[2]);
        Poner("Linea", linea_);
        Poner("LineaMemo", 0);
    }
    // The number advances after Post, so it is the number of the next line and a post that throws
    // does not use one up.
    void Grabar()
    {
        lineas_.Post();
        ++linea_;
    }
    void Poner(const char *Campo, const QVariant &Valor)
    {
        lineas_.FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
    }
    // An absent value leaves the field unset instead of writing 0, so a time that could not be
    // worked out is not shown as a real zero.
    void Cifra(const char *Campo, const std::optional<Decimal> &Valor)
    {
        if (Valor)
            lineas_.FieldByName(QString::fromLatin1(Campo))->SetAsBCD(*Valor);
    }

    // Writes one line for an operation or for one of its alternatives. An alternative shows "Alt"
    // in place of its number and carries no price, hourly production, total time or unit price,
    // since those describe the operation really planned; its times and valuation are still
    // written.
    void Operacion(const QVariantMap &Fila, bool Alternativa)
    {
        Nueva();
        const QString numero = TextoAux(Fila, "NumeroOperacion");
        const QString tipo = TextoAux(Fila, "TipoOperacion"), proceso = TextoAux(Fila, "CodigoProceso");
        const QString unidad = TextoAux(Fila, "UnidadTiempo");
        Poner("NumeroOperacion", Alternativa ? QStringLiteral("Alt") : numero);
        // The number goes between asterisks, so 10 becomes *10*. The field is 8 wide for this: 6
        // characters of the number plus the two marks.
        Poner("NumeroOperacionBar", u'*' + numero + u'*');
        for (const char *campo : {"CodigoProceso", "TipoOperacion", "UnidadTiempo", "CodigoGama", "CodigoUtillaje",
                                  "OperacionCronometrada", "CodigoOperario", "CodigoOperacion"})
            Poner(campo, Fila.value(QString::fromLatin1(campo)));
        Cifra("PorcentajeDefectuosas", NumeroAux(Fila, "PorcentajeDefectuosas"));
        const QString descripcion =
            TextoAux(Fila, "Descripcion") + QStringLiteral("\r\n") + TextoAux(Fila, "DescripcionAmpliada");
        // With the process description asked for, the centre's text goes on a line above the
        // operation's own. When no centre text is found the whole description is left empty.
        if (s_.DescripcionProceso) {
            const std::optional<QString> centro = TextoCentroOperacion(tipo, proceso);
            Poner("Descripcion", centro ? *centro + QStringLiteral("\r\n") + descripcion : QString());
        } else
            Poner("Descripcion", descripcion);
        const Decimal preparacion = NumeroAux(Fila, "TiempoPreparacionPrev");
        const Decimal ejecucion = NumeroAux(Fila, "TiempoEjecucionPrev");
        const Decimal precio = NumeroAux(Fila, "Precio");
        // Depends on the operation's time unit and may come back empty; each later use must allow
        // for that.
        const std::optional<Decimal> horasPieza = HorasPorPieza(unidad, ejecucion);
        Cifra("TiempoPreparacionPrev", preparacion);
        Cifra("TiempoEjecucionPrev", horasPieza);
        if (!Alternativa) {
            Cifra("Precio", precio);
            Cifra("ProduccionHoraPrev", PiezasPorHora(unidad, ejecucion));
            // Preparation counts once and execution once per piece: 1 hour of preparation and 0.2
            // hours per piece for 10 pieces give 1 + 0.2 * 10 = 3. Without hours per piece just
            // the preparation remains.
            const Decimal total = preparacion + horasPieza.value_or(Decimal()) * q_;
            Cifra("TiempoTotal", total);
            // An external operation takes its price as it stands. An internal one spreads the
            // price over the quantity and multiplies by the total time: price 20, quantity 10 and
            // total 3 give 20 / 10 * 3 = 6. With quantity zero the field stays unset, which also
            // avoids the division by zero.
            if (!EsOperacionInterna(tipo))
                Cifra("PrecioUnitario", precio);
            else if (!q_.IsZero())
                Cifra("PrecioUnitario", precio.Divided(q_, 10) * total);
        }
        Poner("ModalidadGama", ModalidadesGama(TextoAux(Fila, "CodigoGama")));
        // External work is valued at its rounded price. Internal work is valued at preparation
        // plus one piece's hours times the process rate, without the quantity: (1 + 0.2) * 30 =
        // 36. If the process has no row or the hours per piece are absent, no valuation is
        // written.
        if (s_.Valorado) {
            if (!EsOperacionInterna(tipo))
                Cifra("Valoracion", RedondearImporte(precio));
            else if (const QVariantMap centro = bd::Fila(
                         QStringLiteral("SELECT TarifaCTS FROM PROCESO WHERE Codigo = ?"), {proceso.trimmed()});
                     !centro.isEmpty() && horasPieza)
                Cifra("Valoracion", RedondearImporte((preparacion + *horasPieza) * NumeroAux(centro, "TarifaCTS")));
        }
        Grabar();
    }

    // A component's line leaves NumeroOperacion unset; the operation that consumes it goes to
    // NumeroOperacionDescuento and into the observations.
    void Componente(const QVariantMap &Fila)
    {
        Nueva();
        Poner("Descripcion",
              TextoComponente(TextoAux(Fila, "CodigoComponente"), TextoAux(Fila, "CodigoRutaComponente")));
        const Decimal cantidad = NumeroAux(Fila, "Cantidad");
        Cifra("Cantidad", cantidad);
        Poner("NumeroOperacionDescuento", Fila.value(QStringLiteral("NumeroOperacion")).toInt());
        Poner("DescuentoManual", Fila.value(QStringLiteral("DescuentoManual")));
        if (s_.Valorado) {
            Cifra("Precio", NumeroAux(Fila, "Precio"));
            // The component's amount serves as amount, unit price and valuation alike, so those
            // columns carry a figure on component lines too. In a listing without values all of
            // them stay unset.
            for (const char *campo : {"Importe", "PrecioUnitario", "Valoracion"})
                Cifra(campo, NumeroAux(Fila, "Importe"));
        }
        Poner("Observaciones", OperacionCantidadComponente(Fila.value(QStringLiteral("NumeroOperacion")).toInt(),
                                                           FloatToStr(cantidad), QString()));
        Grabar();
    }

    TDataSet &lineas_;
    const TSeleccionRutasAuxiliares &s_;
    const QVariantList clave_;
    // Zero when the route has no quotation line; total times then hold just the preparation.
    const Decimal q_;
    int linea_ = 1;
};

} // namespace

// The text is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const QString &EstructuraCabeceraRutasAuxiliares()
{
    static const QString texto =
        EstructuraListadoCalidad(QStringLiteral("Tabla Temporal"),
                                 {{"NumeroDocumento", "ftString", 20},
                                  {"CodigoArticulo", "ftString", 30},
                                  {"CodigoRuta", "ftString", 10},
                                  {"NumeroDocumentoOrg", "ftInteger", 0},
                                  {"LineaDocumentoOrg", "ftSmallint", 0},
                                  {"NumeroCopias", "ftSmallint", 0},
                                  {"DescripcionArticulo", "ftString", 40},
                                  {"Descripcion", "ftString", 40},
                                  {"Version", "ftString", 20},
                                  {"RealizadoPor", "ftInteger", 0},
                                  {"NombreRealizadoPor", "ftString", 40},
                                  {"FechaRealizacion", "ftDateTime", 0},
                                  {"AprobadoPor", "ftInteger", 0},
                                  {"NombreAprobadoPor", "ftString", 40},
                                  {"FechaAprobacion", "ftDateTime", 0},
                                  {"Cantidad", "ftFloat", 0},
                                  {"CodigoCliente", "ftInteger", 0},
                                  {"PrecioCosto", "ftFloat", 0},
                                  {"PrecioOperaciones", "ftFloat", 0},
                                  {"PrecioComponentes", "ftFloat", 0},
                                  {"PorcentajeBeneficio", "ftFloat", 0},
                                  {"ImporteBeneficio", "ftFloat", 0},
                                  {"PrecioNeto", "ftFloat", 0}},
                                 3, QStringLiteral("NumeroDocumento;CodigoArticulo;CodigoRuta"));
    return texto;
}

// NumeroOperacion is a string because alternatives write "Alt" in it. The key adds Linea and
// LineaMemo to the header's three fields, which tie the lines to their header.
const QString &EstructuraLineasRutasAuxiliares()
{
    static const QString texto =
        EstructuraListadoCalidad(QStringLiteral("Tabla Temporal 2"),
                                 {{"NumeroDocumento", "ftString", 20},
                                  {"CodigoArticulo", "ftString", 30},
                                  {"CodigoRuta", "ftString", 10},
                                  {"Linea", "ftSmallint", 0},
                                  {"LineaMemo", "ftSmallint", 0},
                                  {"NumeroOperacion", "ftString", 6},
                                  {"NumeroOperacionDescuento", "ftInteger", 0},
                                  {"NumeroOperacionBar", "ftString", 8},
                                  {"CodigoProceso", "ftString", 8},
                                  {"Descripcion", "ftMemo", 10},
                                  {"Cantidad", "ftFloat", 0},
                                  {"Precio", "ftFloat", 0},
                                  {"Importe", "ftFloat", 0},
                                  {"TiempoPreparacionPrev", "ftFloat", 0},
                                  {"TiempoEjecucionPrev", "ftFloat", 0},
                                  {"ProduccionHoraPrev", "ftFloat", 0},
                                  {"TiempoTotal", "ftFloat", 0},
                                  {"PrecioUnitario", "ftFloat", 0},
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
                                  {"CodigoOperacion", "ftString", 8}},
                                 5, QStringLiteral("NumeroDocumento;CodigoArticulo;CodigoRuta;Linea;LineaMemo"));
    return texto;
}

// Looks for the section names anywhere in the text, respecting case, and one of them is enough.
// Instructions with just "[LINEAS]", or empty ones, answer false.
bool EsFormatoHojaRutaAuxiliar(const QString &Instrucciones)
{
    for (const char *seccion : {"[LINEAS2]", "[LINEAS3]", "[LINEAS4]", "[LINEAS5]"})
        if (Instrucciones.contains(QLatin1String(seccion)))
            return true;
    return false;
}

// The bounds are inclusive and must be given in full: an empty upper bound would match just empty
// codes, which is why the selection starts with a run of z there.
int RellenarListadoRutasAuxiliares(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionRutasAuxiliares &Seleccion)
{
    TTransaccion transaccion(ConexionServicio(ConexionDatabaseGeneral));
    VaciarTemporalCalidad(LTemporal);
    VaciarTemporalCalidad(Temporal);
    int rutas = 0;
    for (const QVariantMap &ruta : bd::Filas(
             QStringLiteral("SELECT * FROM RUTAAUX WHERE NumeroDocumento >= ? AND NumeroDocumento <= ? AND "
                            "CodigoArticulo >= ? AND CodigoArticulo <= ? AND CodigoRuta >= ? AND CodigoRuta <= ?"),
             {Seleccion.DesdeDocumento, Seleccion.HastaDocumento, Seleccion.DesdeArticulo, Seleccion.HastaArticulo,
              Seleccion.DesdeRuta, Seleccion.HastaRuta})) {
        const QString documento = TextoAux(ruta, "NumeroDocumento"), articulo = TextoAux(ruta, "CodigoArticulo"),
                      codigo = TextoAux(ruta, "CodigoRuta");
        const TReferenciaOferta referencia = PartesReferenciaOferta(documento);
        // The reference's two parts are judged apart: a numeric quotation with a non-numeric line
        // still gives its number and customer, but no quotation line values.
        bool ofertaNumerica = false, lineaNumerica = false;
        const qint64 oferta = referencia.Oferta.toLongLong(&ofertaNumerica);
        const int linea = referencia.Linea.toInt(&lineaNumerica);
        // An empty map means there is no quotation line, whether the reference was not numeric or
        // no row matched; the code below tests just for that.
        const QVariantMap lineaOferta =
            ofertaNumerica && lineaNumerica
                ? bd::Fila(QStringLiteral("SELECT Cantidad, PorcentajeBeneficio, Precio FROM LOFERTA WHERE "
                                          "NumeroOferta = ? AND Linea = ?"),
                           {oferta, linea})
                : QVariantMap();
        const auto poner = [&Temporal](const char *Campo, const QVariant &Valor) {
            Temporal.FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
        };
        const auto cifra = [&Temporal](const char *Campo, const Decimal &Valor) {
            Temporal.FieldByName(QString::fromLatin1(Campo))->SetAsBCD(Valor);
        };
        Temporal.Append();
        poner("NumeroDocumento", documento);
        poner("CodigoArticulo", articulo);
        poner("CodigoRuta", codigo);
        if (ofertaNumerica)
            poner("NumeroDocumentoOrg", oferta);
        if (lineaNumerica)
            poner("LineaDocumentoOrg", linea);
        poner("NumeroCopias", 1);
        // Cut to the 40 characters that the header structure gives this field.
        poner("Descripcion", TextoAux(ruta, "Descripcion").left(40));
        poner("Version", ruta.value(QStringLiteral("Version")));
        if (const QVariant descripcion =
                bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {articulo});
            descripcion.isValid())
            poner("DescripcionArticulo", descripcion);
        if (ofertaNumerica)
            if (const QVariant cliente =
                    bd::Valor(QStringLiteral("SELECT CodigoCliente FROM OFERTA WHERE NumeroOferta = ?"), {oferta});
                cliente.isValid())
                poner("CodigoCliente", cliente);
        // Works on the header record while it is still open, so it has to stay between Append and
        // Post. The key joins article and route, as in "A1|R2".
        ResponsabilidadListadoCalidad(Temporal, QStringLiteral("RUTA"), articulo + u'|' + codigo, QString());
        if (!lineaOferta.isEmpty())
            cifra("Cantidad", NumeroAux(lineaOferta, "Cantidad"));
        if (Seleccion.Valorado) {
            const TCosteRutaAuxiliar coste = CosteRutaAuxiliar(documento);
            cifra("PrecioCosto", coste.Costo);
            cifra("PrecioOperaciones", coste.OperacionesInternas);
            cifra("PrecioComponentes", coste.Componentes);
            if (!lineaOferta.isEmpty()) {
                const Decimal beneficio = NumeroAux(lineaOferta, "PorcentajeBeneficio");
                cifra("PorcentajeBeneficio", beneficio);
                cifra("PrecioNeto", NumeroAux(lineaOferta, "Precio"));
                // The margin is a percentage of the cost: a cost of 200 at 15 gives 200 * 15 / 100
                // = 30.
                cifra("ImporteBeneficio", (coste.Costo * beneficio).Divided(Decimal(100), 10));
            }
        }
        Temporal.Post();
        // The header is posted before its lines are begun. With an empty lineaOferta the quantity
        // passed is zero, which Operacion allows for.
        THojaRutaAuxiliar(LTemporal, Seleccion, {documento, articulo, codigo}, NumeroAux(lineaOferta, "Cantidad"))
            .Construir();
        ++rutas;
    }
    // Reached after all routes are written; an exception on the way leaves the function before
    // this call.
    transaccion.Finalizar();
    return rutas;
}

} // namespace qvn
