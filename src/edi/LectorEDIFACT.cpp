// The EDIFACT reader (DELINS, DELFOR, ORDERS, DELJIT) driven by the
// configuration's mapping, and the fixed header summary of ODETTE DELINS and
// EDIFACT DELFOR files.
#include "FechasEDI.h"
#include "LecturaMensajesEDI.h"
#include "MapeoEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// What the EDIFACT reader holds while it reads a file.
struct TEstadoEDIFACT
{
    TLineaMensajeEDI Linea; // the current article's values and the message's
    // Delivery date from the message header, handed to EmpezarArticuloEDI with each article and
    // emptied when a new message number arrives.
    TDateTime FechaEntregaCabecera;
    QString FinLinea; // the tag whose keys complete an ORDERS line
    // Whether the latest completing key carried the FinLinea tag; looked at only for ORDERS.
    bool Completa = false;
};

} // namespace

// Only picks the reader: LeerMensajes receives LeerEDIFACT as a member pointer, and its text is
// returned unchanged.
QString TMDOdette::ImportarMensajeEDIFACT(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                                          const QString &CodigoCliente)
{
    return LeerMensajes(QStringLiteral("Importendo Mensaje EDIFACT"), AvisoSinCantidadesNiFechasEDI,
                        &TMDOdette::LeerEDIFACT, CodigoConfiguracionEDI, NombreFicheroMensaje, CodigoCliente);
}

// Walks the segments with the configured mapping and gathers values in a single line record that
// lives for the whole file. Message and article values therefore carry over from segment to
// segment, and a delivery is saved as soon as its own values are together.
void TMDOdette::LeerEDIFACT(TLecturaMensajesEDI &lectura)
{
    const QList<TUnidadEDI> segmentos = SegmentosEDIFACT(lectura.Texto());
    const QList<TClaveMapeo> mapeo = lectura.Mapeo();
    TEstadoEDIFACT e;
    TLineaMensajeEDI &l = e.Linea;
    l = lectura.LineaInicial();
    AplicarMapeoEDI(
        segmentos, mapeo, &ValorElementoEDI, [&](const TUnidadEDI &, const TClaveMapeo &k, const QString &v) {
            const QString &clave = k.Clave;
            const TSeccionMapeo s = k.Seccion;
            const bool cabecera = s == TSeccionMapeo::Cabecera;
            const bool lineasCabecera = s == TSeccionMapeo::LineasCabecera;
            const bool pie = s == TSeccionMapeo::LineasPie;
            // These two calls come first: a key they accept skips the branches below but still
            // reaches the footer check at the end.
            if ((cabecera && lectura.ClaveCabecera(l, clave, v)) ||
                ((lineasCabecera || pie) && TLecturaMensajesEDI::ClaveUltimoEnvio(l, clave, v))) {
                // A new message must not inherit the header delivery date of the one before it.
                if (clave == u"NumeroMensaje")
                    e.FechaEntregaCabecera = 0;
            } else if (cabecera && clave == u"FechaEntrega") {
                e.FechaEntregaCabecera = FechaDeTextoEDI(v);
            } else if (cabecera && clave == u"FinLineaArticulo") {
                // The tag of the mapping key is what counts here; the value read from the file is
                // not used.
                e.FinLinea = k.Etiqueta;
            } else if ((cabecera || lineasCabecera) && clave == u"SuPedido") {
                l.SuPedido = v;
            } else if (lineasCabecera && (clave == u"CodigoAlternativo" || clave == u"CodigoEAN")) {
                (clave == u"CodigoEAN" ? l.CodigoEAN : l.CodigoAlternativo) = v;
                // Either code opens a new article, so a mapping that supplies both makes this call
                // twice.
                EmpezarArticuloEDI(l, e.FechaEntregaCabecera);
            } else if (lineasCabecera && clave == u"PuntoDescarga") {
                l.PuntoDescarga = v;
            } else if ((lineasCabecera || pie) && clave == u"CantidadTotalSuministrada") {
                l.CantidadTotalSuministrada = CantidadDeTextoEDI(v).Normalized().ToString();
                // The article code is part of the label, which tells the totals of several
                // articles in one message apart.
                lectura.OtrosDatos(l.NumeroMensaje, QStringLiteral("CantidadTotalSuministrada ") + l.CodigoAlternativo,
                                   l.CantidadTotalSuministrada);
            } else if (s == TSeccionMapeo::LineasLineas) {
                bool completa = false;
                if (clave == u"Cantidad" || clave == u"CantidadAtraso" || clave == u"CantidadUrgente") {
                    l.Cantidad = CantidadDeTextoEDI(v);
                    // Arrears are marked 3 and urgent quantities 4, while a plain quantity has no
                    // mark. Only the plain one counts as a completing key.
                    l.TipoEntrega = clave == u"CantidadAtraso"    ? QStringLiteral("3")
                                    : clave == u"CantidadUrgente" ? QStringLiteral("4")
                                                                  : QString();
                    completa = clave == u"Cantidad";
                } else if (clave == u"FechaEntrega") {
                    const QString texto = TextoFechaEDI(v);
                    // A date of six characters has no day, so the first of the month is added:
                    // 202405 becomes 20240501.
                    l.FechaEntrega = FechaDeTextoEDI(texto.size() == 6 ? texto + QStringLiteral("01") : texto);
                    completa = true;
                } else if (clave == u"SituacionPrograma") {
                    l.SituacionPrograma = v;
                } else if (clave == u"PrecioBruto" || clave == u"PrecioNeto" || clave == u"Dto1") {
                    // Prices and discount are not stored from here; they matter only because their
                    // tag may be the one that ends an ORDERS line.
                    completa = true;
                } else {
                    return;
                }
                // Each completing key decides again, so a later one under another tag turns the
                // mark off. With no FinLineaArticulo key in the mapping FinLinea stays empty and a
                // key with a tag completes nothing.
                if (completa)
                    e.Completa = k.Etiqueta == e.FinLinea;
                // ORDERS needs a quantity other than zero, a date and the closing tag. The other
                // formats are saved as soon as a date is held, even with quantity zero, so the
                // quantity has to come before its date: 100 followed by 20240501 stores 100 for
                // that day.
                const bool grabar = l.FormatoMensaje == u"ORDERS"
                                        ? !l.Cantidad.IsZero() && !l.FechaEntrega.IsEmpty() && e.Completa
                                        : !l.FechaEntrega.IsEmpty();
                if (!grabar)
                    return;
                lectura.Grabar(l);
                // Only the values of the delivery are emptied. The article and message values
                // stay, so one article can yield several dated lines.
                l.Cantidad = 0;
                l.FechaEntrega = 0;
                l.SituacionPrograma.clear();
                l.TipoEntrega.clear();
                e.Completa = false;
            } else {
                return;
            }
            // The article's lines are already stored when the footer is read, so its last delivery
            // has to reach them through an update.
            if (pie && (l.UltimoAlbaran > 0 || !l.FechaUltimoAlbaran.IsEmpty() || l.CantidadUltimoAlbaran > Decimal(0)))
                ActualizarUltimoAlbaranEDI(l);
        });
}

// Changes only rows of the same message and alternative code whose stored delivery number is
// lower: a row with 120 takes 125 but not 118. An empty date is written as null.
void ActualizarUltimoAlbaranEDI(const TLineaMensajeEDI &l)
{
    try {
        // Only the lines of the message being read take the footer's last delivery.
        bd::Ejecutar(QStringLiteral("UPDATE LDELINS SET UltimoAlbaran = ?, FechaUltimoAlbaran = ?, "
                                    "CantidadUltimoAlbaran = ? WHERE NumeroMensaje = ? AND CodigoAlternativo = ? "
                                    "AND UltimoAlbaran < ?"),
                     {l.UltimoAlbaran,
                      l.FechaUltimoAlbaran.IsEmpty() ? QVariant() : QVariant(l.FechaUltimoAlbaran.ToQDateTime()),
                      l.CantidadUltimoAlbaran.ToVariant(), l.NumeroMensaje, l.CodigoAlternativo, l.UltimoAlbaran});
    } catch (const sql::SqlError &) {
        // The figures of the footer are an aid: the message stands without them.
    }
}

// Reads the file once and fills the outputs without storing anything. Numbers and dates gather one
// entry per message, while the other outputs keep the last value assigned to them.
void TMDOdette::DatosCabeceraDELINSDELFOR(const QString &NombreFicheroTexto, QString &NumerosMensaje,
                                          QString &FechasMensaje, QString &FormatoMensaje, QString &SuProveedorMensaje,
                                          QString &CodigoCliente, QString &NombreCliente, QString &ClienteMensaje,
                                          QString &NumeroBuzonOrigen)
{
    // Emptied before the file is opened, so a failed read leaves no values from an earlier call.
    for (QString *salida : {&NumerosMensaje, &FechasMensaje, &FormatoMensaje, &SuProveedorMensaje, &CodigoCliente,
                            &NombreCliente, &ClienteMensaje, &NumeroBuzonOrigen})
        salida->clear();
    QString texto;
    try {
        texto = LeerArchivoMensajeEDI(NombreFicheroTexto);
    } catch (const EInOutError &) {
        MensajeAviso(QStringLiteral("No se ha podido abrir el fichero ") + NombreFicheroTexto);
        return;
    }
    QStringList numeros, fechas;
    // Set once a supplier code leads to exactly one customer; in DELFOR it decides which NAD
    // segments are still considered.
    bool asentado = false;
    // The customer that gives the company the supplier code; true when exactly one does.
    const auto buscarCliente = [&](const QString &Codigo) {
        // MAX yields one row even without a match, and then the code is empty and the name is
        // looked up with 0. With several matches the highest code stays in the outputs although
        // the result is false.
        CodigoCliente =
            bd::Valor(QStringLiteral("SELECT MAX(Codigo) FROM CLIENTE WHERE CodigoProveedor = ?"), {Codigo}).toString();
        NombreCliente =
            bd::Valor(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente.toInt()})
                .toString();
        const int cuantos =
            bd::Valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE WHERE CodigoProveedor = ?"), {Codigo}).toInt();
        if (cuantos == 0)
            MensajeAviso(QStringLiteral("No existe el Cliente ") + Codigo);
        else if (cuantos > 1)
            MensajeAviso(QStringLiteral("Existe mas de un Cliente ") + Codigo);
        return cuantos == 1;
    };
    // Elements count from 1 with the tag as the first, so in NAD+BY+123 element 2 is BY. A missing
    // element gives an empty text, and components are joined again with colons.
    const auto elemento = [](const TUnidadEDI &s, int e) { return s.Elementos.value(e - 1).join(u':'); };
    for (const TUnidadEDI &s : SegmentosEDIFACT(texto)) {
        const QString nombre = s.Texto.left(3);
        // The format stays in force until the next UNH, and segments read before the first one
        // match neither branch below. UNH+1+DELFOR:D:96A:UN gives DELFOR.
        if (nombre == u"UNH")
            FormatoMensaje = s.Valor(3, 1);
        else if (nombre == u"UNB")
            NumeroBuzonOrigen = elemento(s, 3);
        if (FormatoMensaje == u"DELINS") {
            if (nombre == u"MID") {
                numeros << elemento(s, 2);
                fechas << DateToStr(FechaDeTextoEDI(s.Valor(3, 1)));
            } else if (nombre == u"SDT") {
                // The seventh component is preferred as supplier code, and the first serves when
                // that one is empty.
                SuProveedorMensaje = s.Valor(2, 7).isEmpty() ? s.Valor(2, 1) : s.Valor(2, 7);
                buscarCliente(SuProveedorMensaje);
            } else if (nombre == u"BDT") {
                ClienteMensaje = s.Valor(2, 1);
            }
        } else if (FormatoMensaje == u"DELFOR") {
            if (nombre == u"BGM") {
                numeros << elemento(s, 3);
            } else if (s.Texto.startsWith(QLatin1String("DTM+137"))) {
                // DTM+137:20240501:102 yields 20240501, the second component of element 2.
                fechas << DateToStr(FechaDeTextoEDI(s.Valor(2, 2)));
            } else if (s.Texto.startsWith(QLatin1String("RFF+ADE"))) {
                SuProveedorMensaje = s.Valor(2, 2);
                // This reference is looked up even when a customer is already settled, so it can
                // replace one found through NAD.
                asentado = buscarCliente(SuProveedorMensaje);
            } else if (nombre == u"NAD" && !asentado &&
                       (s.Valor(2, 1) == u"SE" || s.Valor(2, 1) == u"SU" || s.Valor(2, 1) == u"SF")) {
                SuProveedorMensaje = s.Valor(3, 1);
                // A party segment is tried only while no customer is settled; after a single match
                // the remaining SE, SU and SF parties are skipped.
                asentado = buscarCliente(SuProveedorMensaje);
            } else if (nombre == u"NAD" && asentado && s.Valor(2, 1) == u"CN" && elemento(s, 3) == u"157") {
                // Needs a settled customer, so this CN segment has an effect only after the
                // supplier code has been resolved.
                ClienteMensaje = elemento(s, 5);
            } else if (!asentado && elemento(s, 2) == u"BY") {
                ClienteMensaje = s.Valor(3, 1);
            }
        }
    }
    // One entry per line, in file order.
    NumerosMensaje = numeros.join(QStringLiteral("\r\n"));
    FechasMensaje = fechas.join(QStringLiteral("\r\n"));
}

} // namespace qvn
