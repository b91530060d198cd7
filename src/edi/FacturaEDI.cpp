// The invoice message (INVOIC, X12 810) of one invoice: one line section per
// invoiced delivery line with an article, and its field values; also as the
// invoice export form writes it.
#include "MDOdette.h"
#include "PlantillaEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNComponents.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <tax/MDTicketBAI.h>
#include <warehouse/MDAlmacen.h>

#include <optional>

namespace qvn {

namespace {

// Short names for the origins, so that the table below reads as field, source row and column.
constexpr auto FacturaINVOIC = TOrigenCampoEDI::Documento;
constexpr auto ClienteINVOIC = TOrigenCampoEDI::Cliente;
constexpr auto AlbaranINVOIC = TOrigenCampoEDI::Albaran;

// The fields that copy one column of the invoice, the customer or the note.
const TCampoTextoEDI CamposTextoINVOIC[] = {
    {"NombreCliente", ClienteINVOIC, "Nombre", true},
    {"TelefonoCliente", ClienteINVOIC, "Telefono", false},
    {"CIFCliente", ClienteINVOIC, "CIF", false},
    {"CodigoPostalCliente", ClienteINVOIC, "CodigoPostal", false},
    {"DireccionCliente", ClienteINVOIC, "Direccion", true},
    {"PoblacionCliente", ClienteINVOIC, "Poblacion", true},
    {"ProvinciaCliente", ClienteINVOIC, "Provincia", true},
    {"PaisCliente", ClienteINVOIC, "Pais", true},
    {"CodigoPaisCliente", ClienteINVOIC, "CodigoPais", false},
    {"NombreFactura", FacturaINVOIC, "Nombre", true},
    {"CIFFactura", FacturaINVOIC, "CIF", false},
    {"CodigoPostalFactura", FacturaINVOIC, "CodigoPostal", false},
    {"DireccionFactura", FacturaINVOIC, "Direccion", true},
    {"PoblacionFactura", FacturaINVOIC, "Poblacion", true},
    {"ProvinciaFactura", FacturaINVOIC, "Provincia", true},
    {"PaisFactura", FacturaINVOIC, "Pais", true},
    {"CodigoDireccionEnvio", AlbaranINVOIC, "CodigoDireccionEnvio", false},
    {"NombreEnvio", AlbaranINVOIC, "Nombre", true},
    {"CodigoPostalEnvio", AlbaranINVOIC, "CodigoPostal", false},
    {"DireccionEnvio", AlbaranINVOIC, "Direccion", true},
    {"PoblacionEnvio", AlbaranINVOIC, "Poblacion", true},
    {"ProvinciaEnvio", AlbaranINVOIC, "Provincia", true},
    {"PaisEnvio", AlbaranINVOIC, "Pais", true},
    {"CodigoPaisEnvio", AlbaranINVOIC, "CodigoPais", false},
};

// The fields the invoice export form leaves unanswered (written as their names).
const char *const SinValorFormularioINVOIC[] = {"CodigoPaisCliente", "CodigoPaisEnvio",  "BuzonPedido",
                                                "BuzonFactura",      "SuPedidoCabecera", "LineaRegistroPedido"};

// The invoice's totals, each a column or the sum of the three tax columns.
const std::pair<const char *, const char *> TotalesINVOIC[] = {
    {"BaseImponible", "BaseImponible"},
    {"ImporteIVA", "ImporteIVA"},
    {"PorcentajeIVA", "PorcentajeIVA1"},
    {"ImporteBruto", "ImporteBruto"},
    {"ImporteDtoPPago", "ImporteDtoPPago"},
    {"ImporteDtoComercial", "ImporteDtoComercial"},
    {"ImporteDtoEspecial", "ImporteDtoEspecial"},
    {"ImporteEmbalaje", "ImporteEmbalaje"},
    {"ImportePortes", "ImportePortes"},
    {"ImporteAnticipo", "ImporteAnticipo"},
    {"TotalFactura", "TotalFactura"},
};

// The business name, or the name when there is none.
QString RazonSocialINVOIC(const QVariantMap &Fila)
{
    // A null and an empty RazonSocial are treated alike, as both give an empty string.
    const QString razon = Fila.value(QStringLiteral("RazonSocial")).toString();
    return razon.isEmpty() ? Fila.value(QStringLiteral("Nombre")).toString() : razon;
}

// A whole number under an integer mask, in decimal without one.
QString NumeroMascaraINVOIC(const QVariant &Valor, const QString &Opcion)
{
    // A null or non-numeric value becomes 0, so the field is written as a number and not left
    // empty.
    const qint64 numero = Valor.toLongLong();
    return Opcion.isEmpty() ? QString::number(numero) : Format(Opcion, numero);
}

// Answers the fields that depend on one delivery line, and nullopt for any other name so that
// ValorCampoFacturaEDI goes on looking. An empty string is a real answer and ends the search.
// Names found here take precedence over the same names at message level, as with NumeroAlbaran.
std::optional<QString> ValorLineaINVOIC(const QString &NombreCampo, const QString &Plantilla, const QVariantMap &Linea,
                                        const QVariantMap &Albaran, const QVariantMap &Cliente)
{
    // Reads a column of the line; one that is missing gives a null variant.
    const auto linea = [&](const char *Columna) { return Linea.value(QString::fromLatin1(Columna)); };
    const QString articulo = linea("CodigoArticulo").toString();
    if (NombreCampo == QLatin1String("NumeroAlbaran"))
        return NumeroMascaraINVOIC(linea("NumeroAlbaran"), Plantilla);
    if (NombreCampo == QLatin1String("LineaAlbaran"))
        return linea("Linea").toString();
    if (NombreCampo == QLatin1String("LineaRegistroPedido"))
        return linea("LineaRegistro").toString();
    if (NombreCampo == QLatin1String("CodigoArticulo"))
        return articulo;
    // The specification is the customer's, so it is asked with the customer's code and the
    // article. The first element of the answered list is used, and without the warehouse module
    // the field is empty.
    if (NombreCampo == QLatin1String("CodigoAlternativo"))
        return MDAlmacen ? MDAlmacen
                               ->MirarEspecificacionCliente(Cliente.value(QStringLiteral("Codigo")).toInt(), articulo,
                                                            QStringLiteral("CodigoAlternativo"))
                               .toList()
                               .value(0)
                               .toString()
                         : QString();
    // Cut to 35 characters, so longer descriptions lose their end.
    if (NombreCampo == QLatin1String("DescripcionArticulo"))
        return linea("Descripcion").toString().left(35);
    if (NombreCampo == QLatin1String("CodigoEAN"))
        return bd::Valor(QStringLiteral("SELECT CodigoEAN FROM ARTICULO WHERE Codigo = ?"), {articulo}).toString();
    // The order behind the line is asked first and the note's reference stands in when it has
    // none. This differs from SuPedidoCabecera, which starts from the notes.
    if (NombreCampo == QLatin1String("SuPedido")) {
        const QString suPedido = bd::Valor(QStringLiteral("SELECT SuPedido FROM PEDIDO WHERE NumeroRegistro = ?"),
                                           {linea("NumeroRegistro")}, bd::SiHayTabla())
                                     .toString();
        return suPedido.isEmpty() ? Albaran.value(QStringLiteral("SuPedido")).toString() : suPedido;
    }
    // Both names share one helper; the flag is true for UnidadMedida and false for UnidadMedida2.
    if (NombreCampo == QLatin1String("UnidadMedida") || NombreCampo == QLatin1String("UnidadMedida2"))
        return UnidadMedidaEDI(articulo, NombreCampo == QLatin1String("UnidadMedida"));
    if (NombreCampo == QLatin1String("PesoNetoArticulo")) {
        // A null mass is written as a bare 0, without the number mask that a known mass goes
        // through.
        const QVariant masa = bd::Valor(QStringLiteral("SELECT MasaNeta FROM ARTICULO WHERE Codigo = ?"), {articulo});
        return masa.isNull() ? QStringLiteral("0") : NumeroPuntoEDI(masa, Plantilla);
    }
    // Fields that are a plain number column of the line. Dto1 and DtoLinea are two names for the
    // same column.
    const std::pair<const char *, const char *> columnas[] = {
        {"CantidadLinea", "Cantidad"},
        {"CantidadLinea2", "Cantidad2"},
        {"PrecioLinea", "Precio"},
        {"Dto1", "Dto1"},
        {"DtoLinea", "Dto1"},
        {"ImporteLinea", "Importe"},
        {"PorcentajeIVALinea", "PorcentajeIVA"},
    };
    for (const auto &[campo, columna] : columnas)
        if (NombreCampo == QLatin1String(campo))
            return NumeroPuntoEDI(linea(columna), Plantilla);
    // From here on the fields are calculated, so the decimals are read after the plain columns
    // have been dealt with.
    const Decimal cantidad = DecimalEDI(linea("Cantidad")), precio = DecimalEDI(linea("Precio"));
    const Decimal importe = DecimalEDI(linea("Importe")), iva = DecimalEDI(linea("PorcentajeIVA"));
    // The message needs a point as decimal mark, so a comma produced by the formatting is
    // replaced.
    const auto numero = [&](const Decimal &Valor) { return FormatFloat(Plantilla, Valor).replace(u',', u'.'); };
    // The discount is the gap between the gross value and the line amount: 10 units at 5 with an
    // amount of 45 give 5. With no positive Dto1 or a zero amount it is 0, so a line without an
    // amount does not show its whole value as discount.
    if (NombreCampo == QLatin1String("ImporteDtoLinea"))
        return numero(DecimalEDI(linea("Dto1")).Sign() > 0 && !importe.IsZero() ? cantidad * precio - importe
                                                                                : Decimal(0));
    // Amount divided by quantity, 45 over 10 giving 4.5. A zero quantity would divide by zero and
    // a zero amount would give a price of 0, so both fall back to the line's price.
    if (NombreCampo == QLatin1String("PrecioNetoLinea"))
        return cantidad.IsZero() || importe.IsZero() ? numero(precio) : numero(importe.Divided(cantidad, 10));
    // The rate is a percentage: 21 on an amount of 45 gives 9.45.
    if (NombreCampo == QLatin1String("ImporteIVALinea"))
        return numero(iva.IsZero() || importe.IsZero() ? Decimal(0) : (iva * importe).Divided(Decimal(100), 10));
    // Not a line field; the caller tries the message fields next.
    return std::nullopt;
}

} // namespace

// Finds the text for one template field, and the order of the tests is the rule: fields the form
// leaves open, copied columns, line fields when there is a line, then message fields and totals.
// FacturaEDI must already hold the invoice, which GenerarFacturaEDI sees to. A name that nothing
// matches is answered with the name itself.
QString TMDOdette::ValorCampoFacturaEDI(const QString &NombreCampo, const QString &Plantilla, int NumeroLineas,
                                        int NumeroSegmentos, const QVariantMap *Linea, const QVariantMap &Albaran,
                                        const QVariantMap &Cliente, TMotorEDI Motor)
{
    if (NombreCampo.isEmpty())
        return {};
    // Has to come before the other lookups, because some of these names, such as
    // CodigoPaisCliente, are also in the column table and would be answered there.
    if (Motor == TMotorEDI::FormularioFacturas)
        for (const char *campo : SinValorFormularioINVOIC)
            if (NombreCampo == QLatin1String(campo))
                return NombreCampo;
    const QVariantMap &factura = FacturaEDI;
    const auto deFactura = [&](const char *Columna) { return factura.value(QString::fromLatin1(Columna)); };
    // The copied columns come before the line fields, so a name in that table can never be taken
    // over by a line.
    if (const auto texto = ValorTextoEDI(NombreCampo, CamposTextoINVOIC, {factura, Cliente, Albaran}))
        return *texto;
    // Without a line these names fall through: NumeroAlbaran is then read from the current note,
    // while a name known only to lines comes back unchanged.
    if (Linea) {
        // The counter is raised before each line section, so it equals the number of the line
        // being written.
        if (NombreCampo == QLatin1String("NumeroLinea"))
            return QString::number(NumeroLineas);
        if (const auto valor = ValorLineaINVOIC(NombreCampo, Plantilla, *Linea, Albaran, Cliente))
            return *valor;
    }
    // Read from the clock at each call, so date and hour fields can differ slightly within one
    // message.
    if (NombreCampo == QLatin1String("FechaMensaje") || NombreCampo == QLatin1String("HoraMensaje"))
        return FormatDateTime(Plantilla, Now());
    if (NombreCampo == QLatin1String("BuzonEmisor"))
        return bd::Valor(QStringLiteral("SELECT TOP 1 NumeroBuzonPVA FROM PARAODET"), {}, bd::SiHayTabla()).toString();
    // The mailbox is picked by its parameter name out of the customer's connection text.
    if (NombreCampo == QLatin1String("BuzonReceptor"))
        return ValorParametro(QStringLiteral("NumeroBuzonPVA"),
                              Cliente.value(QStringLiteral("CadenaConexionEDI")).toString());
    // The sender's name is limited to 35 characters like the article description.
    if (NombreCampo == QLatin1String("NombreEmisor"))
        return bd::Valor(QStringLiteral("SELECT TOP 1 DireccionRemitente FROM PARAODET"), {}, bd::SiHayTabla())
            .toString()
            .left(35);
    if (NombreCampo == QLatin1String("NumeroFactura"))
        return NumeroMascaraINVOIC(deFactura("NumeroFactura"), Plantilla);
    // Reached when there is no current line; with one, the line's own number has already been
    // answered.
    if (NombreCampo == QLatin1String("NumeroAlbaran"))
        return NumeroMascaraINVOIC(Albaran.value(QStringLiteral("NumeroAlbaran")), Plantilla);
    if (NombreCampo == QLatin1String("FechaFactura"))
        return FechaOpcionEDI(deFactura("Fecha"), Plantilla);
    if (NombreCampo == QLatin1String("FechaAlbaran"))
        return FechaOpcionEDI(Albaran.value(QStringLiteral("Fecha")), Plantilla);
    if (NombreCampo == QLatin1String("HoraAlbaran"))
        return FechaOpcionEDI(Albaran.value(QStringLiteral("Hora")), Plantilla);
    if (NombreCampo == QLatin1String("PesoBrutoAlbaran"))
        return NumeroPuntoEDI(Albaran.value(QStringLiteral("PesoBruto")), Plantilla);
    if (NombreCampo == QLatin1String("PesoNetoAlbaran"))
        return NumeroPuntoEDI(Albaran.value(QStringLiteral("PesoNeto")), Plantilla);
    if (NombreCampo == QLatin1String("CodigoProveedor"))
        return CodigoProveedorEDI(Cliente.value(QStringLiteral("CodigoProveedor")).toString(), Plantilla, true);
    if (NombreCampo == QLatin1String("RazonSocialCliente"))
        return RazonSocialINVOIC(Cliente);
    if (NombreCampo == QLatin1String("RazonSocialFactura"))
        return RazonSocialINVOIC(factura);
    if (NombreCampo == QLatin1String("RazonSocialEnvio"))
        return RazonSocialINVOIC(Albaran);
    // The call fills both strings by reference. The second is needed for the call and not used
    // here; without the module the identifier is empty.
    if (NombreCampo == QLatin1String("IdTicketBAI")) {
        QString id, qr;
        if (MDTicketBAI)
            MDTicketBAI->SetTicketBAIValues(deFactura("NumeroFactura").toInt(), id, qr);
        return id;
    }
    if (NombreCampo == QLatin1String("BuzonEnvio"))
        return BuzonEnvioEDI(Albaran, Cliente);
    // Dropping the five letters of "Buzon" leaves Pedido or Factura, which completes the column
    // name, for example PuntoOperacionalPedido. The test above admits just these two names, so the
    // SQL text has two possible forms. The row is the delivery address of the current note.
    if (NombreCampo == QLatin1String("BuzonPedido") || NombreCampo == QLatin1String("BuzonFactura"))
        return bd::Valor(QStringLiteral("SELECT PuntoOperacional%1 FROM DIRCCION WHERE CodigoCliente = ? "
                                        "AND Tipo = 'Envio' AND CodigoDireccion = ?")
                             .arg(NombreCampo.mid(5)),
                         {Albaran.value(QStringLiteral("CodigoCliente")),
                          Albaran.value(QStringLiteral("CodigoDireccionEnvio"))})
            .toString();
    if (NombreCampo == QLatin1String("NombreTransportista"))
        return bd::Valor(QStringLiteral("SELECT Nombre FROM TRANSPRT WHERE Codigo = ?"),
                         {Albaran.value(QStringLiteral("CodigoTransporte"))}, bd::SiHayTabla())
            .toString();
    if (NombreCampo == QLatin1String("AbreviaturaMoneda"))
        return bd::Valor(QStringLiteral("SELECT Abreviatura FROM MONEDA WHERE Codigo = ?"), {deFactura("CodigoMoneda")},
                         bd::SiHayTabla())
            .toString();
    // One reference for the whole invoice: first from a note behind one of its lines, and when
    // that is empty from an order behind one of its lines.
    if (NombreCampo == QLatin1String("SuPedidoCabecera")) {
        const QVariant numero = deFactura("NumeroFactura");
        const QString deAlbaran =
            bd::Valor(QStringLiteral("SELECT TOP 1 A.SuPedido FROM ALBARAN A JOIN LALBARAN L "
                                     "ON A.NumeroAlbaran = L.NumeroAlbaran AND L.NumeroFactura = ?"),
                      {numero})
                .toString();
        if (!deAlbaran.isEmpty())
            return deAlbaran;
        return bd::Valor(QStringLiteral("SELECT TOP 1 P.SuPedido FROM PEDIDO P JOIN LALBARAN L "
                                        "ON P.NumeroRegistro = L.NumeroRegistro AND L.NumeroFactura = ?"),
                         {numero}, bd::SiHayTabla())
            .toString();
    }
    // The count runs with the line sections, so it is the total only once the last line has been
    // written, as in the PIE section.
    if (NombreCampo == QLatin1String("NumeroLineas"))
        return QString::number(NumeroLineas);
    if (NombreCampo == QLatin1String("NumeroSegmentos"))
        return QString::number(NumeroSegmentos);
    // The earliest due date among the invoice's receivables, found by the year of the invoice date
    // and its number. MIN over no rows gives null, and then the invoice date itself is used.
    if (NombreCampo == QLatin1String("FechaVencimiento")) {
        const QVariant fecha = deFactura("Fecha");
        const QVariant vencimiento = bd::Valor(
            QStringLiteral("SELECT MIN(FechaVencimiento) FROM COBRO WHERE Ejercicio = ? AND NumeroEfecto = ?"),
            {FechaEDI(fecha).ToQDateTime().date().year(), deFactura("NumeroFactura")}, bd::SiHayTabla());
        return FechaOpcionEDI(vencimiento.isNull() ? fecha : vencimiento, Plantilla);
    }
    // A total whose column exists in the invoice row is used directly. Otherwise the columns
    // ending in 1, 2 and 3 are summed: BaseImponible1 to 3 of 100, 50 and 0 give 150.
    // PorcentajeIVA is mapped straight to PorcentajeIVA1, so that rates are not added together.
    for (const auto &[campo, columna] : TotalesINVOIC) {
        if (NombreCampo != QLatin1String(campo))
            continue;
        const QString nombre = QString::fromLatin1(columna);
        if (factura.contains(nombre))
            return NumeroPuntoEDI(factura.value(nombre), Plantilla);
        Decimal suma;
        // A tax column that is missing or null should not stop the others from counting, so each
        // is read on its own.
        for (const char *tramo : {"1", "2", "3"})
            suma += DecimalEDI(factura.value(nombre + QLatin1String(tramo)));
        return FormatFloat(Plantilla, suma).replace(u',', u'.');
    }
    // The unmatched name ends up in the message, which shows where a template uses a field that is
    // not known here.
    return NombreCampo;
}

// Loads the invoice, customer, lines and notes, then runs the template's sections in the order
// SISTEMA, CABECERA, LINEAS per line and PIE, and writes the file. Failures come back as a text
// that starts with "Error: " and not as exceptions. FacturaEDI is a member and keeps this invoice
// after the call, and the next call replaces it.
QString TMDOdette::GenerarFacturaEDI(int NumeroFactura, const QString &PathArchivo, const QString &CodigoCfgEDI,
                                     const QString & /*TipoMensaje*/, bool IncluirCRLF, TMotorEDI Motor,
                                     const std::function<void(const QString &)> &Estado)
{
    try {
        FacturaEDI =
            bd::Fila(QStringLiteral("SELECT A.* FROM FACTURA AS A WHERE A.NumeroFactura = ?"), {NumeroFactura});
    } catch (const std::exception &) {
        // Clearing drops the invoice of an earlier call, so a failed read ends in the not found
        // answer instead of a message with old data.
        FacturaEDI.clear();
    }
    if (FacturaEDI.isEmpty())
        return QStringLiteral("Error: No se ha encontrado la factura");
    try {
        const bool formulario = Motor == TMotorEDI::FormularioFacturas;
        const QVariantMap cliente = bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"),
                                             {FacturaEDI.value(QStringLiteral("CodigoCliente"))});
        // Notes already read, by number, since several lines usually share one. A note without a
        // row is remembered as well and is not asked for again.
        QHash<qint64, QVariantMap> albaranes;
        const auto albaranDe = [&](const QVariant &Numero) {
            const qint64 numero = Numero.toLongLong();
            if (!albaranes.contains(numero))
                albaranes.insert(numero,
                                 bd::Fila(QStringLiteral("SELECT * FROM ALBARAN WHERE NumeroAlbaran = ?"), {numero}));
            return albaranes.value(numero);
        };
        // The invoiced lines in their notes' order; the first note heads the message.
        const QList<QVariantMap> lineas =
            bd::Filas(QStringLiteral("SELECT * FROM LALBARAN WHERE NumeroFactura = ? ORDER BY NumeroAlbaran, Linea"),
                      {NumeroFactura});
        // Without lines the note is empty, and its fields in the header section are empty too.
        QVariantMap albaran =
            lineas.isEmpty() ? QVariantMap() : albaranDe(lineas.first().value(QStringLiteral("NumeroAlbaran")));
        // The form's engine already has the first line while SISTEMA and CABECERA are processed,
        // so line fields there get its values. The other engines have no line until the loop.
        const QVariantMap *linea = formulario && !lineas.isEmpty() ? &lineas.first() : nullptr;
        // The callback holds linea and albaran by reference, so changing them in the loop changes
        // what the next section writes. It also reads the counters of plantilla, the object being
        // built, and so may run only once construction is finished.
        TPlantillaEDI plantilla(Motor, [&](const QString &Nombre, const QString &Opcion) {
            return ValorCampoFacturaEDI(Nombre, Opcion, plantilla.NumeroLineas, plantilla.NumeroSegmentos, linea,
                                        albaran, cliente, Motor);
        });
        // The instructions have to be loaded before a section can be processed.
        plantilla.CargarPlantillaEDI(InstruccionesCFGEDI(CodigoCfgEDI));
        plantilla.PonerContadoresACero();
        plantilla.ProcesarSeccionEDI(QStringLiteral("SISTEMA"));
        // Set back to zero after SISTEMA, so the first line section is numbered 1.
        plantilla.NumeroLineas = 0;
        // The form writes no header when the first note cannot be found; the other engines write
        // it regardless.
        if (!formulario || !albaran.isEmpty())
            plantilla.ProcesarSeccionEDI(QStringLiteral("CABECERA"));
        for (const QVariantMap &l : lineas) {
            const QString articulo = l.value(QStringLiteral("CodigoArticulo")).toString();
            // Lines without an article get no section and do not count in NumeroLineas.
            if (articulo.isEmpty())
                continue;
            // The progress callback is optional, and calling an empty std::function would throw.
            if (Estado)
                Estado(QStringLiteral("Procesando Factura %1 de %2 Artículo: %3")
                           .arg(QString::number(NumeroFactura),
                                DateToStr(
                                    TDateTime::FromQDateTime(FacturaEDI.value(QStringLiteral("Fecha")).toDateTime())),
                                articulo));
            const QVariantMap suyo = albaranDe(l.value(QStringLiteral("NumeroAlbaran")));
            // The form leaves out a line whose note is gone.
            if (formulario && suyo.isEmpty())
                continue;
            // Note, line and counter must be set before the section runs, since the callback reads
            // them while it is processed.
            albaran = suyo;
            linea = &l;
            ++plantilla.NumeroLineas;
            plantilla.ProcesarSeccionEDI(QStringLiteral("LINEAS"));
        }
        // After the loop linea and albaran still point to the last line written, so note fields in
        // the closing section are that line's and not the first note's.
        plantilla.ProcesarSeccionEDI(QStringLiteral("PIE"));
        return plantilla.GrabarFicheroEDI(PathArchivo, IncluirCRLF, QStringLiteral("Factura"), NumeroFactura);
    } catch (const std::exception &e) {
        // Also catches failures of the queries and of the template, so the caller needs to test
        // just the returned text.
        return QStringLiteral("Error: ") + TextoExcepcion(e);
    }
}

} // namespace qvn
