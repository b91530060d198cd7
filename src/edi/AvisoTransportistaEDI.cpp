/*
 * Fills the two temporary tables behind a printed carrier notice: one header row per delivery note
 * of a number range, and for each note numbered rows that sum its packing list by article. The
 * structure texts name the columns and the filler reaches them by those same names, so both must
 * change together. For each note the filler posts the header, gathers the packing lines in a map
 * keyed by article code, then writes the map out as line rows. Nothing is kept between calls
 * except the two constant texts.
 */
#include "AvisoTransportistaEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Decimal.h>
#include <warehouse/MDAlmacen.h>

#include <map>

namespace qvn {

namespace {

// One article of a delivery note's packing list.
struct TArticuloAviso
{
    // Counts packing lines, not a figure read from the database: each packing line of the article
    // adds one.
    int NumeroEnvases = 0;
    // Running totals over the article's packing lines, starting from a default Decimal.
    Decimal Cantidad, PesoBruto;
    // The container code and description are overwritten by each packing line, so the last one
    // read stays. The alternative code is looked up once, when the article first appears.
    QString CodigoEnvase, CodigoAlternativo, Descripcion;
};

// The name has to match a column of the structure texts in this file; it is passed as Latin-1, so
// plain ASCII literals are expected.
void AsignarCampoAviso(TDataSet &Tabla, const char *Campo, const QVariant &Valor)
{
    Tabla.FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
}

// When the conversion yields no value, a default Decimal is used, so one unreadable amount does
// not stop the summing.
Decimal DecimalAviso(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

} // namespace

// Each /C/ line gives a column's position, name, type and size; the /I/ line gives the primary
// index, whose column carries the asterisk. One note number can therefore appear only once in the
// header table.
const QString &EstructuraCabeceraAvisoTransportista()
{
    // Built on the first call and kept for the life of the program, which is what makes returning
    // a reference valid.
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

// The index joins NumeroAlbaran and Linea, so line numbers may start again at 1 for each delivery
// note.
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

// Appends to the tables it is given without emptying them first. The result counts header rows, so
// a note without packing lines still adds one.
int RellenarAvisoTransportista(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionAvisoTransportista &Seleccion)
{
    int albaranes = 0;
    // Both ends of the range are included: Desde and Hasta both 500 select just note 500. The left
    // joins keep a note whose customer or carrier has no record; its columns from that table then
    // come back null.
    for (const QVariantMap &a : bd::Filas(
             QStringLiteral("SELECT A.NumeroAlbaran, A.CodigoCliente, A.Nombre, A.Poblacion, A.CodigoTransporte, "
                            "A.CodigoDireccionEnvio, C.CodigoProveedor, T.Nombre AS NombreTransportista, T.Direccion, "
                            "T.CodigoPostal, T.Poblacion AS PoblacionTransportista, T.Provincia, T.Telefono, T.Fax "
                            "FROM ALBARAN A LEFT JOIN CLIENTE C ON C.Codigo = A.CodigoCliente LEFT JOIN TRANSPRT T ON "
                            "T.Codigo = A.CodigoTransporte WHERE A.NumeroAlbaran >= ? AND A.NumeroAlbaran <= ? ORDER "
                            "BY A.NumeroAlbaran"),
             {Seleccion.Desde, Seleccion.Hasta}, bd::SiHayTabla())) {
        const int numero = a.value(QStringLiteral("NumeroAlbaran")).toInt();
        // A null customer code becomes 0 here, and that 0 goes both to the header and to the
        // alternative code lookup below.
        const int cliente = a.value(QStringLiteral("CodigoCliente")).toInt();
        Temporal.Append();
        AsignarCampoAviso(Temporal, "NumeroAlbaran", numero);
        AsignarCampoAviso(Temporal, "NumeroCopias", 1);
        AsignarCampoAviso(Temporal, "CodigoProveedor", a.value(QStringLiteral("CodigoProveedor")));
        // Pairs of target column and query column. The carrier's town needs an alias in the query
        // because the delivery note has a Poblacion too, which is used further down for the
        // customer.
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
        // These come from the selection, not from the note, so all headers of one run carry the
        // same dates and hours. One that was not filled in is invalid and leaves its field
        // unassigned.
        const std::pair<const char *, const QDateTime *> fechas[] = {
            {"FechaLlegada", &Seleccion.FechaLlegada},
            {"FechaRecogida", &Seleccion.FechaRecogida},
            {"DesdeHoraRecogida", &Seleccion.DesdeHoraRecogida},
            {"HastaHoraRecogida", &Seleccion.HastaHoraRecogida}};
        for (const auto &[campo, fecha] : fechas)
            if (fecha->isValid())
                AsignarCampoAviso(Temporal, campo, *fecha);
        Temporal.Post();
        ++albaranes;

        // The packing list summed by article; a packing line of no delivery line is left out.
        std::map<QString, TArticuloAviso> articulos;
        // The join through LineaAlbaran supplies the article code. Packing lines of A with 10, B
        // with 5 and A with 20 end as A with 2 containers and 30 units, and B with 1 and 5. The
        // order by packing line decides which container code and description remain.
        for (const QVariantMap &p :
             bd::Filas(QStringLiteral("SELECT P.Cantidad, P.PesoBrutoConEnvase, P.CodigoEnvase, L.CodigoArticulo, "
                                      "L.Descripcion FROM LPACKING P JOIN LALBARAN L ON L.NumeroAlbaran = "
                                      "P.NumeroAlbaran AND L.Linea = P.LineaAlbaran WHERE P.NumeroAlbaran = ? ORDER BY "
                                      "P.Linea"),
                       {numero}, bd::SiHayTabla())) {
            const QString codigo = p.value(QStringLiteral("CodigoArticulo")).toString();
            // Must be taken before the next line, since indexing the map inserts the missing entry
            // and the article would never look new.
            const bool nuevo = !articulos.contains(codigo);
            TArticuloAviso &articulo = articulos[codigo];
            articulo.Descripcion = p.value(QStringLiteral("Descripcion")).toString();
            ++articulo.NumeroEnvases;
            articulo.Cantidad += DecimalAviso(p.value(QStringLiteral("Cantidad")));
            articulo.PesoBruto += DecimalAviso(p.value(QStringLiteral("PesoBrutoConEnvase")));
            articulo.CodigoEnvase = p.value(QStringLiteral("CodigoEnvase")).toString();
            // Asked once per article and note, not once per packing line. Without the warehouse
            // module the alternative code stays empty and the row is still written.
            if (nuevo && MDAlmacen) {
                const QVariant alternativo =
                    MDAlmacen->MirarEspecificacionCliente(cliente, codigo, QStringLiteral("CodigoAlternativo"));
                // The answer may be a list or a single value: the first element of a list is
                // taken, otherwise the value itself is the default.
                if (!alternativo.isNull())
                    articulo.CodigoAlternativo = alternativo.toList().value(0, alternativo).toString();
            }
        }
        // Read as text so that blanks around it are dropped and a bad code can be told from a real
        // 0. An empty or null code fails the conversion just as letters do.
        bool ok = false;
        const int direccion = a.value(QStringLiteral("CodigoDireccionEnvio")).toString().trimmed().toInt(&ok);
        int linea = 1;
        // The map runs in text order of the article code, so article "10" gets a lower line number
        // than article "9".
        for (const auto &[codigo, articulo] : articulos) {
            // Uses the container code of the article's last packing line. If no row is found,
            // description and type are assigned empty variants and the line is still posted.
            const QVariantMap envase =
                bd::Fila(QStringLiteral("SELECT Descripcion, TipoEnvase FROM ENVASE WHERE Codigo = ?"),
                         {articulo.CodigoEnvase}, bd::SiHayTabla());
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
            // A failed conversion only leaves this field unassigned; the row is posted either way.
            if (ok)
                AsignarCampoAviso(LTemporal, "CodigoDireccionEnvio", direccion);
            else
                MensajeAviso(QStringLiteral("¡ El código de dirección de envio debe ser numerico !"));
            LTemporal.Post();
        }
    }
    return albaranes;
}

} // namespace qvn
