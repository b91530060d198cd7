// The order response (ORDRSP) of one customer order and its field values.
#include "MDOdette.h"
#include "PlantillaEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Formatting.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// Short names for the two sources, to keep the rows of the table below on one line each.
constexpr auto PedidoORDRSP = TOrigenCampoEDI::Documento;
constexpr auto ClienteORDRSP = TOrigenCampoEDI::Cliente;

// The fields that copy one column of the order or the customer.
const TCampoTextoEDI CamposTextoORDRSP[] = {
    {"CodigoMonedaISO", PedidoORDRSP, "AbreviaturaInternacional", false},
    {"SuPedido", PedidoORDRSP, "SuPedido", false},
    {"NombreCliente", ClienteORDRSP, "Nombre", true},
    {"TelefonoCliente", ClienteORDRSP, "Telefono", false},
    {"CIFCliente", ClienteORDRSP, "CIF", false},
    {"CodigoPostalCliente", ClienteORDRSP, "CodigoPostal", false},
    {"DireccionCliente", ClienteORDRSP, "Direccion", true},
    {"PoblacionCliente", ClienteORDRSP, "Poblacion", true},
    {"ProvinciaCliente", ClienteORDRSP, "Provincia", true},
    {"PaisCliente", ClienteORDRSP, "Pais", true},
    {"NombrePedido", PedidoORDRSP, "Nombre", true},
    {"CIFPedido", PedidoORDRSP, "CIF", false},
    {"CodigoPostalPedido", PedidoORDRSP, "CodigoPostal", false},
    {"DireccionPedido", PedidoORDRSP, "Direccion", true},
    {"PoblacionPedido", PedidoORDRSP, "Poblacion", true},
    {"ProvinciaPedido", PedidoORDRSP, "Provincia", true},
    {"PaisPedido", PedidoORDRSP, "Pais", true},
    {"CodigoDireccionEnvio", PedidoORDRSP, "CodigoDireccionEnvio", false},
    {"NombreEnvio", PedidoORDRSP, "Nombre", true},
    {"CodigoPostalEnvio", PedidoORDRSP, "CodigoPostal", false},
    {"DireccionEnvio", PedidoORDRSP, "Direccion", true},
    {"PoblacionEnvio", PedidoORDRSP, "Poblacion", true},
    {"ProvinciaEnvio", PedidoORDRSP, "Provincia", true},
    {"PaisEnvio", PedidoORDRSP, "Pais", true},
};

// The business name, or the name whole when there is none.
QString RazonSocialORDRSP(const QVariantMap &Fila)
{
    // An absent column and an empty one are treated alike, since both give an empty string.
    const QString razon = Fila.value(QStringLiteral("RazonSocial")).toString();
    return razon.isEmpty() ? Fila.value(QStringLiteral("Nombre")).toString() : razon;
}

// Reads one column of the article. The column name goes into the SQL text because a parameter
// cannot stand for an identifier, so callers must pass fixed names; the article code travels as a
// parameter.
QString ValorArticuloORDRSP(const QString &Columna, const QString &Articulo)
{
    return bd::Valor(QStringLiteral("SELECT %1 FROM ARTICULO WHERE Codigo = ?").arg(Columna), {Articulo}).toString();
}

// Reads one column of the company's own exchange parameters, a table read as a single row. The
// column name is spliced into the text here too, so it must be a literal of the code.
QString ParametroODETTE(const QString &Columna)
{
    return bd::Valor(QStringLiteral("SELECT TOP 1 %1 FROM PARAODET").arg(Columna), {}, bd::SiHayTabla()).toString();
}

} // namespace

// Resolves a template field in stages, and the first match returns: the table of copied columns,
// then the values of the message and the order, then those of the current line. It reads the order
// from PedidoEDI, which GenerarRespuestaPedidoEDI must have loaded. A name that no stage knows
// comes back unchanged.
QString TMDOdette::ValorCampoRespuestaPedidoEDI(const QString &NombreCampo, const QString &Plantilla, int NumeroLineas,
                                                int NumeroSegmentos, const QVariantMap *Linea,
                                                const QVariantMap &Cliente)
{
    if (NombreCampo.isEmpty())
        return {};
    const QVariantMap &pedido = PedidoEDI;
    // The copied columns are tried first, so a name listed in the table never reaches the tests
    // below.
    if (const auto texto = ValorTextoEDI(NombreCampo, CamposTextoORDRSP, {pedido, Cliente, pedido}))
        return *texto;
    // Both fields take the current moment; the option alone decides whether the date or the time
    // is shown.
    if (NombreCampo == QLatin1String("FechaMensaje") || NombreCampo == QLatin1String("HoraMensaje"))
        return FormatDateTime(Plantilla, Now());
    if (NombreCampo == QLatin1String("BuzonEmisor"))
        return ParametroODETTE(QStringLiteral("NumeroBuzonPVA"));
    // The receiver's mailbox is looked up through the connection text of the customer, while the
    // sender's comes from the company's own parameters.
    if (NombreCampo == QLatin1String("BuzonReceptor"))
        return ValorParametro(QStringLiteral("NumeroBuzonPVA"),
                              Cliente.value(QStringLiteral("CadenaConexionEDI")).toString());
    if (NombreCampo == QLatin1String("NumeroRegistro")) {
        const qint64 numero = pedido.value(QStringLiteral("NumeroRegistro")).toLongLong();
        // Without an option the number is written plainly, so 1234 gives "1234".
        return Plantilla.isEmpty() ? QString::number(numero) : Format(Plantilla, numero);
    }
    // Two field names for the same date of the order.
    if (NombreCampo == QLatin1String("FechaPedido") || NombreCampo == QLatin1String("FechaRegistro"))
        return FechaOpcionEDI(pedido.value(QStringLiteral("Fecha")), Plantilla);
    if (NombreCampo == QLatin1String("NombreEmisor"))
        return ParametroODETTE(QStringLiteral("DireccionRemitente")).left(35);
    if (NombreCampo == QLatin1String("CodigoProveedor"))
        return CodigoProveedorEDI(Cliente.value(QStringLiteral("CodigoProveedor")).toString(), Plantilla, false);
    if (NombreCampo == QLatin1String("RazonSocialCliente"))
        return RazonSocialORDRSP(Cliente);
    // The ordering party and the delivery party both come from the order row, not from the
    // customer, so an address changed on the order is the one sent.
    if (NombreCampo == QLatin1String("RazonSocialPedido") || NombreCampo == QLatin1String("RazonSocialEnvio"))
        return RazonSocialORDRSP(pedido);
    if (NombreCampo == QLatin1String("BuzonEnvio"))
        return BuzonEnvioEDI(pedido, Cliente);
    if (NombreCampo == QLatin1String("NombreTransportista"))
        return bd::Valor(QStringLiteral("SELECT Nombre FROM TRANSPRT WHERE Codigo = ?"),
                         {pedido.value(QStringLiteral("CodigoTransporte")).toString()}, bd::SiHayTabla())
            .toString();
    if (NombreCampo == QLatin1String("AbreviaturaMoneda"))
        return bd::Valor(QStringLiteral("SELECT Abreviatura FROM MONEDA WHERE Codigo = ?"),
                         {pedido.value(QStringLiteral("CodigoMoneda")).toString()})
            .toString();
    // The running counter: it holds the number of the current line inside LINEAS and the total of
    // lines by the time PIE is processed.
    if (NombreCampo == QLatin1String("NumeroLineas"))
        return QString::number(NumeroLineas);
    if (NombreCampo == QLatin1String("NumeroSegmentos"))
        return QString::number(NumeroSegmentos);
    // Everything below needs a line. In the sections before the first line there is none, so a
    // line field used there gives its own name instead of reading through a null pointer.
    if (!Linea)
        return NombreCampo;

    // Reads a column of the current line; a column the row lacks gives a null value, which becomes
    // empty text.
    const auto linea = [&](const char *Columna) { return Linea->value(QString::fromLatin1(Columna)); };
    const QString articulo = linea("CodigoArticulo").toString();
    if (NombreCampo == QLatin1String("NumeroLinea"))
        return QString::number(NumeroLineas);
    if (NombreCampo == QLatin1String("LineaPedido"))
        return linea("Linea").toString();
    if (NombreCampo == QLatin1String("CodigoArticulo"))
        return articulo;
    if (NombreCampo == QLatin1String("CodigoAlternativo")) {
        // The customer's own code for the article needs the warehouse module; when it is not
        // loaded the value stays null and the field ends up empty.
        const QVariant especificacion =
            MDAlmacen ? MDAlmacen->MirarEspecificacionCliente(Cliente.value(QStringLiteral("Codigo")).toInt(), articulo,
                                                              QStringLiteral("CodigoAlternativo"))
                      : QVariant();
        // The answer is read as a list with the code first. A null value or an empty list gives
        // empty text, because value(0) tolerates a missing element.
        return especificacion.toList().value(0).toString();
    }
    if (NombreCampo == QLatin1String("DescripcionArticulo"))
        return linea("Descripcion").toString().left(35);
    if (NombreCampo == QLatin1String("CodigoEAN"))
        return ValorArticuloORDRSP(QStringLiteral("CodigoEAN"), articulo);
    if (NombreCampo == QLatin1String("CantidadLinea"))
        return NumeroPuntoEDI(linea("Cantidad"), Plantilla);
    if (NombreCampo == QLatin1String("UnidadMedida"))
        return UnidadMedidaEDI(articulo, true);
    if (NombreCampo == QLatin1String("PesoNetoArticulo")) {
        // Read as text to tell an absent weight from a stored one before converting it.
        const QString masa = ValorArticuloORDRSP(QStringLiteral("MasaNeta"), articulo);
        // An absent weight gives a bare "0" that ignores the option. Otherwise the comma the
        // formatting may produce becomes the decimal point.
        return masa.isEmpty() ? QStringLiteral("0") : FormatFloat(Plantilla, TextoAFloat(masa)).replace(u',', u'.');
    }
    if (NombreCampo == QLatin1String("PrecioLinea"))
        return NumeroPuntoEDI(linea("Precio"), Plantilla);
    // The net price is derived from the line amount, so whatever discounts the amount carries are
    // reflected in it: an amount of 90 for a quantity of 4 gives 22.5, whatever Precio says.
    if (NombreCampo == QLatin1String("PrecioNetoLinea")) {
        const Decimal cantidad = DecimalEDI(linea("Cantidad")), importe = DecimalEDI(linea("Importe"));
        // A zero quantity cannot divide, and a zero amount would give a price of nothing, so both
        // cases fall back to the price of the line.
        if (cantidad.IsZero() || importe.IsZero())
            return NumeroPuntoEDI(linea("Precio"), Plantilla);
        return FormatFloat(Plantilla, importe.Divided(cantidad, 10)).replace(u',', u'.');
    }
    // Both names give the first discount only.
    if (NombreCampo == QLatin1String("Dto1") || NombreCampo == QLatin1String("DtoLinea"))
        return NumeroPuntoEDI(linea("Dto1"), Plantilla);
    if (NombreCampo == QLatin1String("ImporteLinea"))
        return NumeroPuntoEDI(linea("Importe"), Plantilla);
    if (NombreCampo == QLatin1String("PorcentajeIVA"))
        return NumeroPuntoEDI(linea("PorcentajeIVA"), Plantilla);
    if (NombreCampo == QLatin1String("FechaEntregaLinea"))
        return FechaOpcionEDI(linea("FechaEntrega"), Plantilla);
    if (NombreCampo == QLatin1String("FechaEntregaJIT"))
        return FechaOpcionEDI(linea("FechaEntregaJIT"), Plantilla);
    if (NombreCampo == QLatin1String("SuLineaPedido"))
        return linea("SuLineaPedido").toString();
    // An unknown name is returned as it stands, which leaves it visible in the output.
    return NombreCampo;
}

// Loads the order and its customer, runs the sections SISTEMA, CABECERA, LINEAS once per line, and
// PIE, then writes the file. The result is the text GrabarFicheroEDI returns, or one starting with
// "Error: " when the order is not found or an Exception stops the work.
QString TMDOdette::GenerarRespuestaPedidoEDI(int NumeroRegistro, const QString &PathArchivo,
                                             const QString &CodigoCfgEDI, const QString & /*TipoMensaje*/,
                                             bool IncluirCRLF)
{
    try {
        // The join adds the currency abbreviation that CodigoMonedaISO copies. Being an inner
        // join, it also gives no row for an order whose currency is not in MONEDA, which is then
        // reported as an order not found.
        PedidoEDI = bd::Fila(QStringLiteral("SELECT P.*, M.AbreviaturaInternacional FROM PEDIDO P INNER JOIN MONEDA M "
                                            "ON M.Codigo = P.CodigoMoneda WHERE P.NumeroRegistro = ?"),
                             {NumeroRegistro});
    } catch (const std::exception &) {
        // PedidoEDI is a member and may hold the order of an earlier call; clearing it sends a
        // failed read down the same path as a missing order.
        PedidoEDI.clear();
    }
    if (PedidoEDI.isEmpty())
        return QStringLiteral("Error: No se ha encontrado el pedido");
    try {
        QVariantMap cliente;
        try {
            cliente = bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"),
                               {PedidoEDI.value(QStringLiteral("CodigoCliente"))});
        } catch (const std::exception &) {
            // Without the customer its fields are empty; the response goes on.
        }
        // The callback captures this pointer by reference, so moving it below changes the line
        // that the fields see. It stays null during SISTEMA and CABECERA.
        const QVariantMap *linea = nullptr;
        // The callback refers to plantilla itself and reads its counters at each call, so every
        // field gets the values of that moment. For the same reason it must not run before the
        // object is constructed.
        TPlantillaEDI plantilla(TMotorEDI::RespuestaPedido, [&](const QString &Nombre, const QString &Opcion) {
            return ValorCampoRespuestaPedidoEDI(Nombre, Opcion, plantilla.NumeroLineas, plantilla.NumeroSegmentos,
                                                linea, cliente);
        });
        plantilla.CargarPlantillaEDI(InstruccionesCFGEDI(CodigoCfgEDI));
        plantilla.ProcesarSeccionEDI(QStringLiteral("SISTEMA"));
        // Whatever SISTEMA has counted is dropped here, so the totals start from CABECERA.
        plantilla.PonerContadoresACero();
        plantilla.ProcesarSeccionEDI(QStringLiteral("CABECERA"));
        // Lines without an article, such as pure text lines, are left out and not counted; a null
        // code fails the comparison too. The order of the lines fixes their numbers in the
        // message.
        const QList<QVariantMap> lineas =
            bd::Filas(QStringLiteral("SELECT * FROM LPEDIDO WHERE NumeroRegistro = ? AND CodigoArticulo <> '' "
                                     "ORDER BY Linea"),
                      {NumeroRegistro});
        for (const QVariantMap &l : lineas) {
            // Points into the list, which is not modified and outlives the PIE section, so the
            // pointer stays valid.
            linea = &l;
            // Raised before the section is processed, so that the first line is number 1.
            ++plantilla.NumeroLineas;
            plantilla.ProcesarSeccionEDI(QStringLiteral("LINEAS"));
        }
        // The footer sees the final count, and its line fields, if it has any, still read the last
        // line. With no lines at all the pointer is still null.
        plantilla.ProcesarSeccionEDI(QStringLiteral("PIE"));
        return plantilla.GrabarFicheroEDI(PathArchivo, IncluirCRLF, QStringLiteral("Respuesta Pedido"), NumeroRegistro);
    } catch (const Exception &e) {
        // The caller gets the failure as text with the same prefix as a missing order, and no
        // exception of this type leaves the method.
        return QStringLiteral("Error: ") + e.Message();
    }
}

} // namespace qvn
