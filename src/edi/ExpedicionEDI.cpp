/*
 * Turns a range of delivery notes into the rows of two despatch documents. Both filling functions
 * take the same path: a query picks the notes in number order, one header row is posted per note,
 * and the note's packing lines, first summed by article in memory, become its line rows. The
 * summing is shared, so a change to it shows in both documents. The structure texts name the
 * fields that the filling assigns, so a field renamed or dropped in one place has to follow in the
 * other. The tables belong to the caller, and the functions keep nothing between calls but the
 * constant texts.
 */
#include "ExpedicionEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Decimal.h>
#include <platform/rtl/Formatting.h>
#include <warehouse/MDAlmacen.h>

#include <map>

namespace qvn {

namespace {

// One article of a delivery note's packing list.
struct TArticuloAviso
{
    // Counts packing lines, one package for each, whatever quantity the line holds.
    int NumeroEnvases = 0;
    // Cantidad and PesoBruto are running sums, while UltimaCantidad is overwritten and ends as the
    // quantity of the last packing line.
    Decimal Cantidad, PesoBruto, UltimaCantidad;
    // These texts are not summed: except for CodigoAlternativo, which is looked up once, the last
    // packing line of the article decides them.
    QString CodigoEnvase, CodigoAlternativo, Descripcion, NumeroLote;
    // Both are kept as ranges that RangoEtiquetasEDI extends by one label per packing line.
    QString EtiquetasContenedor, EtiquetasEnvase;
    QVariant NumeroRegistro, LineaRegistro; // the order line of its first delivery line
};

// Field names here are plain literals, so a wrong one is not noticed when compiling; they must
// match the structure texts.
void AsignarCampoAviso(TDataSet &Tabla, const char *Campo, const QVariant &Valor)
{
    Tabla.FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
}

// A value that gives no decimal counts as a default Decimal, so a null quantity or weight does not
// stop the summing.
Decimal DecimalAviso(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// The packing list of a delivery note summed by article; a packing line of no delivery line is left out.
std::map<QString, TArticuloAviso> ArticulosEmpaqueEDI(int Numero, int Cliente)
{
    // The map is keyed by article code and iterates in key order, which later decides the line
    // numbers of the printed rows.
    std::map<QString, TArticuloAviso> articulos;
    // The inner join drops packing lines without a delivery line. The order by P.Linea matters,
    // because the first packing line of an article supplies its order line and the last one its
    // lot, packaging and final label.
    for (const QVariantMap &p : bd::Filas(
             QStringLiteral("SELECT P.Cantidad, P.PesoBrutoConEnvase, P.CodigoEnvase, P.NumeroEtiquetaContenedor, "
                            "P.NumeroEtiquetaEnvase, L.CodigoArticulo, L.Descripcion, L.NumeroLote, L.NumeroRegistro, "
                            "L.LineaRegistro FROM LPACKING P JOIN LALBARAN L ON L.NumeroAlbaran = P.NumeroAlbaran AND "
                            "L.Linea = P.LineaAlbaran WHERE P.NumeroAlbaran = ? ORDER BY P.Linea"),
             {Numero}, bd::SiHayTabla())) {
        const QString codigo = p.value(QStringLiteral("CodigoArticulo")).toString();
        // This has to be asked before the next statement, since the index operator creates the
        // entry and the article would never look new afterwards.
        const bool nuevo = !articulos.contains(codigo);
        TArticuloAviso &articulo = articulos[codigo];
        articulo.Descripcion = p.value(QStringLiteral("Descripcion")).toString();
        articulo.NumeroLote = p.value(QStringLiteral("NumeroLote")).toString();
        ++articulo.NumeroEnvases;
        // Three packing lines of 100, 100 and 40 leave NumeroEnvases at 3, Cantidad at 240 and
        // UltimaCantidad at 40.
        articulo.UltimaCantidad = DecimalAviso(p.value(QStringLiteral("Cantidad")));
        articulo.Cantidad += articulo.UltimaCantidad;
        articulo.PesoBruto += DecimalAviso(p.value(QStringLiteral("PesoBrutoConEnvase")));
        articulo.CodigoEnvase = p.value(QStringLiteral("CodigoEnvase")).toString();
        // Labels are added in packing line order without comparing them, so 7, 8 and 9 give "7..9"
        // and an empty label leaves the range as it was.
        articulo.EtiquetasContenedor = RangoEtiquetasEDI(
            articulo.EtiquetasContenedor, p.value(QStringLiteral("NumeroEtiquetaContenedor")).toString());
        articulo.EtiquetasEnvase =
            RangoEtiquetasEDI(articulo.EtiquetasEnvase, p.value(QStringLiteral("NumeroEtiquetaEnvase")).toString());
        // What follows is wanted once per article, which keeps the order line of the first packing
        // line and avoids repeating the specification lookup.
        if (!nuevo)
            continue;
        // The two values belong together as the key of an order line, so they must come from the
        // same packing line. They stay variants so that a null can be told apart until it is used.
        articulo.NumeroRegistro = p.value(QStringLiteral("NumeroRegistro"));
        articulo.LineaRegistro = p.value(QStringLiteral("LineaRegistro"));
        // Without the warehouse module the alternative code stays empty and the article is still
        // listed.
        if (MDAlmacen) {
            const QVariant alternativo =
                MDAlmacen->MirarEspecificacionCliente(Cliente, codigo, QStringLiteral("CodigoAlternativo"));
            // The answer may be a list or a single value. The first element is taken from a list;
            // a single value gives an empty list, so value(0, alternativo) falls back to the value
            // itself.
            if (!alternativo.isNull())
                articulo.CodigoAlternativo = alternativo.toList().value(0, alternativo).toString();
        }
    }
    return articulos;
}

// The packaging's description and kind.
QVariantMap EnvaseEDI(const QString &Codigo)
{
    // The description and kind are read by packaging code; a column the row lacks reads as a null
    // variant in the callers.
    return bd::Fila(QStringLiteral("SELECT Descripcion, TipoEnvase FROM ENVASE WHERE Codigo = ?"), {Codigo},
                    bd::SiHayTabla());
}

} // namespace

// The start is cut from the text before the first "..", so the old end is replaced and not
// appended: "7..8" with 9 gives "7..9". The last label given becomes the end even if it is lower,
// and the same label twice gives "7..7". A label must not itself contain "..", or the start would
// be cut short.
QString RangoEtiquetasEDI(const QString &Rango, const QString &Etiqueta)
{
    if (Rango.isEmpty())
        return Etiqueta;
    if (Etiqueta.isEmpty())
        return Rango;
    return Rango.section(QStringLiteral(".."), 0, 0) + QStringLiteral("..") + Etiqueta;
}

const QString &EstructuraCabeceraAvisoTransportista()
{
    static const QString texto =
        QStringLiteral("Tabla Temporal\r\n/C/1/NumeroAlbaran/ftInteger/0/*/\r\n/C/2/NumeroCopias/ftSmallint/0/\r\n"
                       "/C/3/CodigoProveedor/ftString/20/\r\n/C/4/NombreTransportista/ftString/40/\r\n"
                       "/C/5/DireccionTransportista/ftString/100/\r\n/C/6/CodigoPostalTransportista/ftString/20/\r\n"
                       "/C/7/PoblacionTransportista/ftString/40/\r\n/C/8/ProvinciaTransportista/ftString/40/\r\n"
                       "/C/9/TelefonoTransportista/ftString/40/\r\n/C/10/FaxTransportista/ftString/40/\r\n"
                       "/C/11/CodigoCliente/ftInteger/0/\r\n/C/12/NombreCliente/ftString/40/\r\n/C/13/PoblacionCliente/"
                       "ftString/40/\r\n"
                       "/C/14/FechaLlegada/ftDateTime/0/\r\n/C/15/FechaRecogida/ftDateTime/0/\r\n"
                       "/C/16/DesdeHoraRecogida/ftDateTime/0/\r\n/C/17/HastaHoraRecogida/ftDateTime/0/\r\n"
                       "/I/1/<Primary>/NumeroAlbaran");
    return texto;
}

// The primary index joins NumeroAlbaran and Linea, which is why the filling may restart Linea at 1
// for every note. CodigoDireccionEnvio is numeric here, so the filling has to convert the note's
// address code first.
const QString &EstructuraLineasAvisoTransportista()
{
    static const QString texto = QStringLiteral(
        "Tabla Temporal 1\r\n/C/1/NumeroAlbaran/ftInteger/0/*/\r\n/C/2/Linea/ftSmallint/0/*\r\n"
        "/C/3/CodigoEnvase/ftString/30/\r\n/C/4/DescripcionEnvase/ftString/40/\r\n/C/5/TipoEnvase/ftString/20/\r\n"
        "/C/6/CodigoArticulo/ftString/30/\r\n/C/7/Descripcion/ftString/40/\r\n/C/8/CodigoAlternativo/ftString/40/\r\n"
        "/C/9/CantidadArticulo/ftFloat/0/\r\n/C/10/NumeroEnvases/ftInteger/0/\r\n/C/11/PesoBruto/ftFloat/0/\r\n"
        "/C/12/CodigoDireccionEnvio/ftSmallint/0/\r\n/I/1/<Primary>/NumeroAlbaran;Linea");
    return texto;
}

// For each note the header is posted before the packing list is read, so a note without packing
// lines still gets its header and counts in the answer, but has no line rows.
int RellenarAvisoTransportista(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionAvisoTransportista &Seleccion)
{
    int albaranes = 0;
    // The left joins keep a note whose customer or carrier is not on file, with nulls in those
    // columns. The carrier's name and town get aliases because the note has a Nombre and a
    // Poblacion of its own, which are the customer's here. Both limits of the range are included.
    for (const QVariantMap &a : bd::Filas(
             QStringLiteral("SELECT A.NumeroAlbaran, A.CodigoCliente, A.Nombre, A.Poblacion, A.CodigoTransporte, "
                            "A.CodigoDireccionEnvio, C.CodigoProveedor, T.Nombre AS NombreTransportista, T.Direccion, "
                            "T.CodigoPostal, T.Poblacion AS PoblacionTransportista, T.Provincia, T.Telefono, T.Fax "
                            "FROM ALBARAN A LEFT JOIN CLIENTE C ON C.Codigo = A.CodigoCliente LEFT JOIN TRANSPRT T ON "
                            "T.Codigo = A.CodigoTransporte WHERE A.NumeroAlbaran >= ? AND A.NumeroAlbaran <= ? ORDER "
                            "BY A.NumeroAlbaran"),
             {Seleccion.Desde, Seleccion.Hasta}, bd::SiHayTabla())) {
        const int numero = a.value(QStringLiteral("NumeroAlbaran")).toInt();
        const int cliente = a.value(QStringLiteral("CodigoCliente")).toInt();
        Temporal.Append();
        AsignarCampoAviso(Temporal, "NumeroAlbaran", numero);
        AsignarCampoAviso(Temporal, "NumeroCopias", 1);
        AsignarCampoAviso(Temporal, "CodigoProveedor", a.value(QStringLiteral("CodigoProveedor")));
        // Pairs of header field and query column; they differ because the carrier's columns mostly
        // keep their own names in the query.
        const std::pair<const char *, const char *> transportista[] = {
            {"NombreTransportista", "NombreTransportista"},
            {"DireccionTransportista", "Direccion"},
            {"CodigoPostalTransportista", "CodigoPostal"},
            {"PoblacionTransportista", "PoblacionTransportista"},
            {"ProvinciaTransportista", "Provincia"},
            {"TelefonoTransportista", "Telefono"},
            {"FaxTransportista", "Fax"}};
        for (const auto &[campo, columna] : transportista)
            AsignarCampoAviso(Temporal, campo, a.value(QString::fromLatin1(columna)));
        AsignarCampoAviso(Temporal, "CodigoCliente", cliente);
        AsignarCampoAviso(Temporal, "NombreCliente", a.value(QStringLiteral("Nombre")));
        AsignarCampoAviso(Temporal, "PoblacionCliente", a.value(QStringLiteral("Poblacion")));
        // Pointers to the dates of the selection, which outlives the loop, so nothing is copied.
        const std::pair<const char *, const QDateTime *> fechas[] = {
            {"FechaLlegada", &Seleccion.FechaLlegada},
            {"FechaRecogida", &Seleccion.FechaRecogida},
            {"DesdeHoraRecogida", &Seleccion.DesdeHoraRecogida},
            {"HastaHoraRecogida", &Seleccion.HastaHoraRecogida}};
        // A date that was not given is skipped, which leaves its field as Append made it instead
        // of writing an invalid date.
        for (const auto &[campo, fecha] : fechas)
            if (fecha->isValid())
                AsignarCampoAviso(Temporal, campo, *fecha);
        Temporal.Post();
        // Counts header rows, whether or not the note turns out to have articles.
        ++albaranes;

        const std::map<QString, TArticuloAviso> articulos = ArticulosEmpaqueEDI(numero, cliente);
        // Stays false when the address code is empty or not a whole number: " 12 " gives 12 after
        // trimming, while "A1" and an empty code fail. The result is tested once per line row
        // below.
        bool ok = false;
        const int direccion = a.value(QStringLiteral("CodigoDireccionEnvio")).toString().trimmed().toInt(&ok);
        // Numbering starts again for each note, as the key of the line table includes the note.
        int linea = 1;
        for (const auto &[codigo, articulo] : articulos) {
            // The packaging is the one on the article's last packing line, even if earlier lines
            // used another.
            const QVariantMap envase = EnvaseEDI(articulo.CodigoEnvase);
            LTemporal.Append();
            AsignarCampoAviso(LTemporal, "NumeroAlbaran", numero);
            AsignarCampoAviso(LTemporal, "Linea", linea++);
            AsignarCampoAviso(LTemporal, "CodigoEnvase", articulo.CodigoEnvase);
            AsignarCampoAviso(LTemporal, "DescripcionEnvase", envase.value(QStringLiteral("Descripcion")));
            AsignarCampoAviso(LTemporal, "TipoEnvase", envase.value(QStringLiteral("TipoEnvase")));
            AsignarCampoAviso(LTemporal, "CodigoArticulo", codigo);
            AsignarCampoAviso(LTemporal, "Descripcion", articulo.Descripcion);
            AsignarCampoAviso(LTemporal, "CodigoAlternativo", articulo.CodigoAlternativo);
            AsignarCampoAviso(LTemporal, "CantidadArticulo", articulo.Cantidad.ToVariant());
            AsignarCampoAviso(LTemporal, "NumeroEnvases", articulo.NumeroEnvases);
            AsignarCampoAviso(LTemporal, "PesoBruto", articulo.PesoBruto.ToVariant());
            // The row is posted in either case, and only the address field is missing. The message
            // sits inside the article loop, so a note with three articles shows it three times and
            // one without articles not at all.
            if (ok)
                AsignarCampoAviso(LTemporal, "CodigoDireccionEnvio", direccion);
            else
                MensajeAviso(QStringLiteral("¡ El código de dirección de envio debe ser numerico !"));
            LTemporal.Post();
        }
    }
    return albaranes;
}

// Same record format as the pickup notice, with one header row per note under the primary index.
// CodigoTransporte and NumeroBultos are integers, while PuntoDescarga is a string and so takes
// address codes that are not numbers.
const QString &EstructuraCabeceraDocumentoExpedicion()
{
    static const QString texto = QStringLiteral(
        "Tabla Temporal\r\n/C/1/NumeroAlbaran/ftInteger/0/*/\r\n/C/2/NumeroCopias/ftSmallint/0/\r\n"
        "/C/3/CodigoDestinatario/ftString/20/\r\n/C/4/PuntoDescarga/ftString/20/\r\n"
        "/C/5/CodigoProveedorOdette/ftString/20/\r\n/C/6/Matricula/ftString/20/\r\n"
        "/C/7/NombreTransportista/ftString/40/\r\n/C/8/CodigoCliente/ftInteger/0/\r\n"
        "/C/9/CodigoTransporte/ftSmallint/0/\r\n/C/10/NumeroBultos/ftInteger/0/\r\n"
        "/C/11/FechaLlegada/ftDateTime/0/\r\n/C/12/HoraLlegada/ftDateTime/0/\r\n/I/1/<Primary>/NumeroAlbaran");
    return texto;
}

// Cantidad and CantidadTotal are separate fields, filled with the last packing line's quantity and
// the article's sum. The two label fields are memos, and NumeroRegistro with LineaRegistro lead
// back to the order line.
const QString &EstructuraLineasDocumentoExpedicion()
{
    static const QString texto = QStringLiteral(
        "Tabla Temporal 1\r\n/C/1/NumeroAlbaran/ftInteger/0/*/\r\n/C/2/Linea/ftSmallint/0/*\r\n"
        "/C/3/LineaAlbaran/ftSmallint/0/\r\n/C/4/CodigoEnvase/ftString/30/\r\n/C/5/DescripcionEnvase/ftString/40/\r\n"
        "/C/6/TipoEnvase/ftString/20/\r\n/C/7/CodigoArticulo/ftString/30/\r\n/C/8/Descripcion/ftString/40/\r\n"
        "/C/9/CantidadPorEnvase/ftFloat/0/\r\n/C/10/NumeroEtiquetaMaestra/ftMemo/10/\r\n"
        "/C/11/NumeroEtiquetaEnvase/ftMemo/10/\r\n/C/12/CodigoAlternativo/ftString/30/\r\n"
        "/C/13/NumeroLote/ftString/20/\r\n/C/14/Cantidad/ftFloat/0/\r\n/C/15/UnidadMedida/ftString/5/\r\n"
        "/C/16/SuPedido/ftString/30/\r\n/C/17/NumeroOrden/ftString/30/\r\n/C/18/Pais/ftString/2/\r\n"
        "/C/19/CantidadTotal/ftFloat/0/\r\n/C/20/NumeroEnvases/ftInteger/0/\r\n/C/21/NumeroRegistro/ftInteger/0/\r\n"
        "/C/22/LineaRegistro/ftSmallint/0/\r\n/I/1/<Primary>/NumeroAlbaran;Linea");
    return texto;
}

// Works like RellenarAvisoTransportista, but looks up more per article: the quantity per package,
// the unit, the customer's order and the schedule date. These are separate queries for each
// article row, so long ranges cost many round trips.
int RellenarDocumentoExpedicion(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionDocumentoExpedicion &Seleccion)
{
    int albaranes = 0;
    // NumeroBultos counts the note's packing lines directly, without the join to the delivery
    // lines. It can therefore exceed the sum of NumeroEnvases over the line rows when a packing
    // line has no delivery line.
    for (const QVariantMap &a : bd::Filas(
             QStringLiteral("SELECT A.NumeroAlbaran, A.CodigoCliente, A.CodigoTransporte, A.CodigoDireccionEnvio, "
                            "A.SuPedido, T.Nombre AS NombreTransportista, (SELECT COUNT(*) FROM LPACKING P WHERE "
                            "P.NumeroAlbaran = A.NumeroAlbaran) AS NumeroBultos FROM ALBARAN A LEFT JOIN TRANSPRT "
                            "T ON T.Codigo = A.CodigoTransporte WHERE A.NumeroAlbaran >= ? AND A.NumeroAlbaran "
                            "<= ? ORDER BY A.NumeroAlbaran"),
             {Seleccion.Desde, Seleccion.Hasta}, bd::SiHayTabla())) {
        const int numero = a.value(QStringLiteral("NumeroAlbaran")).toInt();
        const int cliente = a.value(QStringLiteral("CodigoCliente")).toInt();
        Temporal.Append();
        AsignarCampoAviso(Temporal, "NumeroAlbaran", numero);
        AsignarCampoAviso(Temporal, "NumeroCopias", 1);
        // The address code is passed on as text, so unlike in the pickup notice it needs no number
        // check.
        AsignarCampoAviso(Temporal, "PuntoDescarga", a.value(QStringLiteral("CodigoDireccionEnvio")).toString());
        AsignarCampoAviso(Temporal, "Matricula", Seleccion.Matricula);
        AsignarCampoAviso(Temporal, "NombreTransportista", a.value(QStringLiteral("NombreTransportista")));
        AsignarCampoAviso(Temporal, "CodigoCliente", cliente);
        AsignarCampoAviso(Temporal, "CodigoTransporte", a.value(QStringLiteral("CodigoTransporte")));
        AsignarCampoAviso(Temporal, "NumeroBultos", a.value(QStringLiteral("NumeroBultos")).toInt());
        // Arrival date and hour are tested separately, so one may be filled while the other stays
        // as Append left it.
        if (Seleccion.FechaLlegada.isValid())
            AsignarCampoAviso(Temporal, "FechaLlegada", Seleccion.FechaLlegada);
        if (Seleccion.HoraLlegada.isValid())
            AsignarCampoAviso(Temporal, "HoraLlegada", Seleccion.HoraLlegada);
        Temporal.Post();
        ++albaranes;

        int linea = 1;
        // The map returned by the call lives until the loop ends, so the references to code and
        // article stay valid in the body.
        for (const auto &[codigo, articulo] : ArticulosEmpaqueEDI(numero, cliente)) {
            const QVariantMap envase = EnvaseEDI(articulo.CodigoEnvase);
            // Without the warehouse module this is a null variant, which DecimalAviso later turns
            // into its default.
            const QVariant porEnvase =
                MDAlmacen ? MDAlmacen->MirarEspecificacionCliente(cliente, codigo, QStringLiteral("CantidadPorEnvase"))
                          : QVariant();
            const QString unidad = bd::Valor(QStringLiteral("SELECT UnidadMedida FROM ARTICULO WHERE Codigo = ?"),
                                             {codigo}, bd::SiHayTabla())
                                       .toString();
            // A null or zero NumeroRegistro means the article has no order, and the order and
            // schedule queries are skipped.
            const bool conPedido = articulo.NumeroRegistro.toInt() != 0;
            QString suPedido = conPedido ? bd::Valor(QStringLiteral("SELECT SuPedido FROM PEDIDO WHERE "
                                                                    "NumeroRegistro = ?"),
                                                     {articulo.NumeroRegistro}, bd::SiHayTabla())
                                               .toString()
                                         : QString();
            // The order's own reference goes first; the note's is used when there is no order or
            // the order has none.
            if (suPedido.isEmpty())
                suPedido = a.value(QStringLiteral("SuPedido")).toString();
            // Takes the newest message date among the delivery schedules that name this order
            // line. MAX over no rows gives null, which ends as an empty text below.
            const QVariant programa =
                conPedido ? bd::Valor(QStringLiteral("SELECT MAX(D.FechaMensaje) FROM LDELINS L JOIN DELINS D ON "
                                                     "L.NumeroMensaje = D.NumeroMensaje WHERE L.NumeroRegistro = ? AND "
                                                     "L.LineaRegistro = ?"),
                                      {articulo.NumeroRegistro, articulo.LineaRegistro}, bd::SiHayTabla())
                          : QVariant();
            LTemporal.Append();
            AsignarCampoAviso(LTemporal, "NumeroAlbaran", numero);
            AsignarCampoAviso(LTemporal, "Linea", linea++);
            AsignarCampoAviso(LTemporal, "CodigoEnvase", articulo.CodigoEnvase);
            AsignarCampoAviso(LTemporal, "DescripcionEnvase", envase.value(QStringLiteral("Descripcion")));
            AsignarCampoAviso(LTemporal, "TipoEnvase", envase.value(QStringLiteral("TipoEnvase")));
            AsignarCampoAviso(LTemporal, "CodigoArticulo", codigo);
            AsignarCampoAviso(LTemporal, "Descripcion", articulo.Descripcion);
            // As with the alternative code, a list gives its first element and a single value is
            // taken as it is.
            AsignarCampoAviso(LTemporal, "CantidadPorEnvase",
                              DecimalAviso(porEnvase.toList().value(0, porEnvase)).ToVariant());
            AsignarCampoAviso(LTemporal, "NumeroEtiquetaMaestra", articulo.EtiquetasContenedor);
            AsignarCampoAviso(LTemporal, "NumeroEtiquetaEnvase", articulo.EtiquetasEnvase);
            AsignarCampoAviso(LTemporal, "CodigoAlternativo", articulo.CodigoAlternativo);
            AsignarCampoAviso(LTemporal, "NumeroLote", articulo.NumeroLote);
            // This is the quantity of the last packing line, not the sum: with packages of 100,
            // 100 and 40 it is 40, while CantidadTotal gets 240.
            AsignarCampoAviso(LTemporal, "Cantidad", articulo.UltimaCantidad.ToVariant());
            // An article without a unit, or not found, is reported in pieces.
            AsignarCampoAviso(LTemporal, "UnidadMedida", unidad.isEmpty() ? QStringLiteral("PCE") : unidad);
            AsignarCampoAviso(LTemporal, "SuPedido", suPedido);
            // The field holds the schedule's date as text; the validity test keeps an absent date
            // from being formatted.
            AsignarCampoAviso(LTemporal, "NumeroOrden",
                              programa.toDateTime().isValid()
                                  ? DateToStr(TDateTime::FromQDateTime(programa.toDateTime()))
                                  : QString());
            AsignarCampoAviso(LTemporal, "Pais", QStringLiteral("ES"));
            AsignarCampoAviso(LTemporal, "CantidadTotal", articulo.Cantidad.ToVariant());
            AsignarCampoAviso(LTemporal, "NumeroEnvases", articulo.NumeroEnvases);
            // Without an order both key fields are left untouched, so no row points to order 0.
            if (conPedido) {
                AsignarCampoAviso(LTemporal, "NumeroRegistro", articulo.NumeroRegistro);
                AsignarCampoAviso(LTemporal, "LineaRegistro", articulo.LineaRegistro);
            }
            LTemporal.Post();
        }
    }
    return albaranes;
}

} // namespace qvn
