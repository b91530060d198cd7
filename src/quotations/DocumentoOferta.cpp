/*
 * Fills two temporary tables, one row a quotation in Temporal and numbered detail rows in
 * LTemporal, from which quotations can be printed. SeleccionarOfertas reads the OFERTA rows in the
 * requested ranges, and RellenarCabecerasOferta takes each one through RellenarCabecera and then
 * RellenarLineasOferta. The header step must come first: it sets the current number, the
 * customer's choices on prices and route costs, and the Temporal row from which the line step
 * reads the customer. Lines go out through AgregarLinea, which shares one counter with the
 * operation and component breakdowns, so the printed order is the order of the calls.
 */
#include "DocumentoOferta.h"

#include "Oclimodu.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <sales/DocumentoVentas.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QCoreApplication>

namespace qvn {

using namespace documento;

namespace {

// Each entry gives a column's name, type and size, with 0 for the types that take no size. The
// filling methods address these columns by name in plain strings, so renaming one here means
// renaming it there and in ColumnasTotales as well.
const QList<TColumnaTemporal> ColumnasCabecera = {
    {"NumeroOferta", "ftInteger", 0},
    {"NumeroCopias", "ftSmallint", 0},
    {"CodigoImpreso", "ftString", 20},
    {"FechaOferta", "ftDateTime", 0},
    {"FechaSolicitud", "ftDateTime", 0},
    {"FechaValidez", "ftDateTime", 0},
    {"CodigoCliente", "ftInteger", 0},
    {"Nombre", "ftString", 40},
    {"RazonSocial", "ftString", 100},
    {"Direccion", "ftString", 100},
    {"CodigoPostal", "ftString", 20},
    {"Poblacion", "ftString", 40},
    {"Provincia", "ftString", 40},
    {"Pais", "ftString", 40},
    {"Membrete", "ftMemo", 10},
    {"PersonaContacto", "ftString", 40},
    {"SuReferencia", "ftString", 40},
    {"CIF", "ftString", 30},
    {"FAX", "ftString", 30},
    {"Telefono", "ftString", 30},
    {"RealizadoPor", "ftInteger", 0},
    {"NombreRealizadoPor", "ftString", 40},
    {"FechaRealizacion", "ftDateTime", 0},
    {"AprobadoPor", "ftInteger", 0},
    {"NombreAprobadoPor", "ftString", 40},
    {"FechaAprobacion", "ftDateTime", 0},
    {"CodigoAgente", "ftSmallint", 0},
    {"NombreAgente", "ftString", 40},
    {"CodigoFPago", "ftSmallint", 0},
    {"DescripcionFPago", "ftString", 40},
    {"CodigoMoneda", "ftSmallint", 0},
    {"DescripcionMoneda", "ftString", 40},
    {"AbreviaturaMoneda", "ftString", 5},
    {"Cambio", "ftFloat", 0},
    {"CodigoTransporte", "ftFloat", 0},
    {"NombreTransporte", "ftString", 40},
    {"CodigoReexpedidor", "ftFloat", 0},
    {"NombreReexpedidor", "ftString", 40},
    {"Reexpedidor", "ftString", 40},
    {"PlazoEntrega", "ftString", 30},
    {"TipoPortes", "ftString", 10},
    {"ImportePortes", "ftFloat", 0},
    {"TipoEmbalaje", "ftString", 30},
    {"MarcasEmbalaje", "ftString", 20},
    {"ImporteEmbalaje", "ftFloat", 0},
    {"PesoBruto", "ftFloat", 0},
    {"PesoNeto", "ftFloat", 0},
    {"Volumen", "ftFloat", 0},
    {"NumeroBultos", "ftFloat", 0},
    {"EstadoGlobal", "ftString", 10},
    {"DtoPPago", "ftFloat", 0},
    {"ImporteDtoPPago", "ftFloat", 0},
    {"RgoFinanciacion", "ftFloat", 0},
    {"ImporteRgoFinanciacion", "ftFloat", 0},
    {"DtoComercial", "ftFloat", 0},
    {"ImporteDtoComercial", "ftFloat", 0},
    {"DtoEspecial", "ftFloat", 0},
    {"ImporteDtoEspecial", "ftFloat", 0},
    {"Seguros", "ftFloat", 0},
    {"Fletes", "ftFloat", 0},
    {"Subtotal", "ftFloat", 0},
    {"BaseImponible", "ftFloat", 0},
    {"Impuestos", "ftFloat", 0},
    {"ImporteBruto", "ftFloat", 0},
    {"BaseImponible1", "ftFloat", 0},
    {"BaseImponible2", "ftFloat", 0},
    {"BaseImponible3", "ftFloat", 0},
    {"PorcentajeIVA1", "ftFloat", 0},
    {"PorcentajeIVA2", "ftFloat", 0},
    {"PorcentajeIVA3", "ftFloat", 0},
    {"ImporteIVA1", "ftFloat", 0},
    {"ImporteIVA2", "ftFloat", 0},
    {"ImporteIVA3", "ftFloat", 0},
    {"PorcentajeRgo1", "ftFloat", 0},
    {"PorcentajeRgo2", "ftFloat", 0},
    {"PorcentajeRgo3", "ftFloat", 0},
    {"ImporteRgo1", "ftFloat", 0},
    {"ImporteRgo2", "ftFloat", 0},
    {"ImporteRgo3", "ftFloat", 0},
    {"TotalOferta", "ftFloat", 0},
    {"Incoterms", "ftString", 40},
    {"Observaciones", "ftMemo", 10},
    {"ObservacionesOferta", "ftMemo", 10},
    {"TotalPesoNeto", "ftFloat", 0},
    {"CodigoBanco", "ftSmallint", 0},
    {"CodigoResponsableCuenta", "ftInteger", 0},
    {"NombreResponsableCuenta", "ftString", 40},
    {"FechaEnLetras", "ftString", 50},
};

// Linea is the printed position, counted over breakdown rows too, while LineaOferta and
// LineaRegistro keep the line number stored in LOFERTA. The price columns are written only for
// valued quotations and the cost columns only when the route is to be detailed.
const QList<TColumnaTemporal> ColumnasLineas = {
    {"NumeroOferta", "ftInteger", 0},
    {"Linea", "ftSmallint", 0},
    {"LineaMemo", "ftSmallint", 0},
    {"CodigoArticulo", "ftString", 30},
    {"Descripcion", "ftMemo", 10},
    {"DescripcionAmpliada", "ftMemo", 10},
    {"Cantidad", "ftFloat", 0},
    {"Precio", "ftFloat", 0},
    {"Dto1", "ftFloat", 0},
    {"Dto2", "ftFloat", 0},
    {"Dto3", "ftFloat", 0},
    {"Importe", "ftFloat", 0},
    {"FechaEntrega", "ftDateTime", 0},
    {"PorcentajeIVA", "ftFloat", 0},
    {"PorcentajeRgo", "ftFloat", 0},
    {"Estado", "ftString", 10},
    {"Version", "ftString", 6},
    {"LineaRegistro", "ftSmallint", 0},
    {"PrecioNeto", "ftFloat", 0},
    {"CodigoMercancia", "ftString", 20},
    {"CodigoAlternativo", "ftString", 30},
    {"CodigoAlternativo2", "ftString", 30},
    {"PrecioCosto", "ftFloat", 0},
    {"PrecioOperaciones", "ftFloat", 0},
    {"PrecioComponentes", "ftFloat", 0},
    {"LineaOferta", "ftSmallint", 0},
    {"CodigoEnvase", "ftString", 30},
};

// A total of the quotation under the header column that prints it.
struct TColumnaTotal
{
    // Must match a name in ColumnasCabecera, since it is used as it stands to find the column.
    const char *Columna;
    // A pointer to member, so one loop can read any total from a TTotalesOferta without a branch
    // for each.
    Decimal TTotalesOferta::*Total;
};
// Subtotal feeds two columns, Subtotal and ImporteBruto. The surcharge columns are spelt Rgo while
// the members are spelt RGO, so neither name can be derived from the other. A new printed total
// needs an entry here and a column in ColumnasCabecera.
const TColumnaTotal ColumnasTotales[] = {
    {"ImporteDtoPPago", &TTotalesOferta::ImporteDtoPPago},
    {"ImporteRgoFinanciacion", &TTotalesOferta::ImporteRgoFinanciacion},
    {"ImporteDtoComercial", &TTotalesOferta::ImporteDtoComercial},
    {"ImporteDtoEspecial", &TTotalesOferta::ImporteDtoEspecial},
    {"Subtotal", &TTotalesOferta::Subtotal},
    {"ImporteBruto", &TTotalesOferta::Subtotal},
    {"BaseImponible", &TTotalesOferta::BaseImponible},
    {"Impuestos", &TTotalesOferta::Impuestos},
    {"TotalOferta", &TTotalesOferta::TotalOferta},
    {"BaseImponible1", &TTotalesOferta::BaseImponible1},
    {"BaseImponible2", &TTotalesOferta::BaseImponible2},
    {"BaseImponible3", &TTotalesOferta::BaseImponible3},
    {"PorcentajeIVA1", &TTotalesOferta::PorcentajeIVA1},
    {"PorcentajeIVA2", &TTotalesOferta::PorcentajeIVA2},
    {"PorcentajeIVA3", &TTotalesOferta::PorcentajeIVA3},
    {"ImporteIVA1", &TTotalesOferta::ImporteIVA1},
    {"ImporteIVA2", &TTotalesOferta::ImporteIVA2},
    {"ImporteIVA3", &TTotalesOferta::ImporteIVA3},
    {"PorcentajeRgo1", &TTotalesOferta::PorcentajeRGO1},
    {"PorcentajeRgo2", &TTotalesOferta::PorcentajeRGO2},
    {"PorcentajeRgo3", &TTotalesOferta::PorcentajeRGO3},
    {"ImporteRgo1", &TTotalesOferta::ImporteRGO1},
    {"ImporteRgo2", &TTotalesOferta::ImporteRGO2},
    {"ImporteRgo3", &TTotalesOferta::ImporteRGO3},
    {"TotalPesoNeto", &TTotalesOferta::TotalPesoNeto},
};

// Reads one column of an article. The column name is joined into the statement because a name
// cannot be bound as a parameter, so it must be a literal from the code; the article code is
// bound.
QString Articulo(const char *Columna, const QString &Codigo)
{
    return Texto(
        bd::Fila(QStringLiteral("SELECT ") + QLatin1String(Columna) + QStringLiteral(" FROM ARTICULO WHERE Codigo = ?"),
                 {Codigo})
            .value(QLatin1String(Columna)));
}

} // namespace

// The listing's limits and form live at namespace scope, so values set for one listing stay until
// they are overwritten or InicializaParametrosListadoOfertas is called.
qint64 NumeroOfertaDesde = 0, NumeroOfertaHasta = 0;
QDate FechaOfertaDesde, FechaOfertaHasta;
qint64 ClienteOfertaDesde = 0, ClienteOfertaHasta = 0;
qint64 AgenteOfertaDesde = 0, AgenteOfertaHasta = 0;
qint64 ResponsableOfertaDesde = 0, ResponsableOfertaHasta = 0;
QString CodigoImpresoListadoOferta, TipoDocumentoListadoOferta;

// Puts both ends of each range back to 0 or to a null date and empties the two texts, so nothing
// from an earlier listing carries over.
void InicializaParametrosListadoOfertas()
{
    NumeroOfertaDesde = NumeroOfertaHasta = 0;
    ClienteOfertaDesde = ClienteOfertaHasta = 0;
    AgenteOfertaDesde = AgenteOfertaHasta = 0;
    ResponsableOfertaDesde = ResponsableOfertaHasta = 0;
    FechaOfertaDesde = FechaOfertaHasta = QDate();
    CodigoImpresoListadoOferta.clear();
    TipoDocumentoListadoOferta.clear();
}

// The text is built on the first call and kept for the life of the program, so the returned
// reference stays valid and later calls cost nothing.
const QString &EstructuraCabeceraOferta()
{
    static const QString texto =
        Estructura(QStringLiteral("Tabla Temporal"), ColumnasCabecera, 1, QStringLiteral("NumeroOferta"));
    return texto;
}

// The key has three fields because a quotation has many rows: the number alone does not tell them
// apart, and AgregarLinea writes all three in every row.
const QString &EstructuraLineasOferta()
{
    static const QString texto = Estructura(QStringLiteral("Tabla Temporal 1"), ColumnasLineas, 3,
                                            QStringLiteral("NumeroOferta;Linea;LineaMemo"));
    return texto;
}

// The day has no leading zero and the year is padded to four digits: 5 March 2024 gives "5 de ",
// the name of month 3 and " de 2024". The date must be valid, because a null QDate yields 0 for
// day, month and year.
QString FechaEnLetras(const QDate &Fecha)
{
    return QString::number(Fecha.day()) + QStringLiteral(" de ") + NombreMes(Fecha.month()) + QStringLiteral(" de ") +
           QStringLiteral("%1").arg(Fecha.year(), 4, 10, QLatin1Char('0'));
}

// The parameters hide the members of the same name: in Temporal(Temporal) the outer name is the
// member and the inner one the argument. The filling methods append without opening the tables, so
// the caller must hand them over open and with the columns listed above.
TDocumentoOferta::TDocumentoOferta(TQVNTable &Temporal, TQVNTable &LTemporal, TOpcionesDocumentoOferta Opciones)
    : Temporal(Temporal), LTemporal(LTemporal), Opc(Opciones)
{}

// The five range conditions are joined by AND, so a quotation must meet all of them.
QList<QVariantMap> TDocumentoOferta::SeleccionarOfertas(const TSeleccionOfertas &Seleccion) const
{
    // Nothing is bound to this statement, so each limit has to be in the text CondicionRangoSQL
    // returns, and that text must be a complete condition: an empty one would leave a dangling
    // AND.
    const QString sentencia =
        QStringLiteral("SELECT * FROM OFERTA WHERE ") +
        QStringList{
            CondicionRangoSQL(QStringLiteral("NumeroOferta"), Seleccion.DesdeOferta, Seleccion.HastaOferta,
                              QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("CodigoCliente"), Seleccion.DesdeCliente, Seleccion.HastaCliente,
                              QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("CodigoAgente"), Seleccion.DesdeAgente, Seleccion.HastaAgente,
                              QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("CodigoResponsableCuenta"), Seleccion.DesdeResponsable,
                              Seleccion.HastaResponsable, QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("FechaOferta"), Seleccion.DesdeFecha, Seleccion.HastaFecha,
                              QStringLiteral("ftDateTime")),
        }
            .join(QStringLiteral(" AND ")) +
        QStringLiteral(" ORDER BY NumeroOferta");
    return bd::Filas(sentencia);
}

// Returns how many quotations were written whole. If the user cancels before the third of five,
// the result is 2 and the rows of the first two stay in the tables.
int TDocumentoOferta::RellenarCabecerasOferta(const QList<QVariantMap> &Ofertas)
{
    int escritas = 0;
    for (const QVariantMap &oferta : Ofertas) {
        // Pending events are handled here so that a cancel request can arrive before the test
        // below. Other handlers may run at this point too, so they must not use this object or its
        // tables.
        QCoreApplication::processEvents();
        if (Cancelado && Cancelado())
            break;
        // The header goes first because it sets the number and the choices the lines depend on,
        // and leaves its row current in Temporal.
        RellenarCabecera(oferta);
        RellenarLineasOferta();
        ++escritas;
    }
    return escritas;
}

// Both the option and the customer's value must agree, so a customer can hold prices back but
// cannot obtain them when the option is off. The comparison is exact: "si" in lower case counts as
// no. The answer is meaningful only after RellenarCabecera has settled OfertaValoradaCliente.
bool TDocumentoOferta::Valorada() const
{
    return Opc.Valoradas && OfertaValoradaCliente == u"SI";
}

void TDocumentoOferta::RellenarCabecera(const QVariantMap &Oferta)
{
    // Set before anything else, since the responsibility data, the totals and the line rows are
    // all looked up by this number.
    NumeroOferta = Entero(Oferta.value(QStringLiteral("NumeroOferta")));
    const auto valor = [&Oferta](const char *Campo) { return Oferta.value(QLatin1String(Campo)); };
    const qint64 cliente = Entero(valor("CodigoCliente"));

    // The row stays open from here to the Post at the end, and RellenarCliente and
    // RellenarImportes write into this same row.
    Temporal.Append();
    for (const char *campo :
         {"NumeroOferta", "FechaOferta", "FechaSolicitud", "FechaValidez", "CodigoCliente", "Nombre", "RazonSocial",
          "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "PersonaContacto", "SuReferencia"})
        Poner(Temporal, QLatin1String(campo), valor(campo));
    // One copy is the default. It has to be written before RellenarCliente, which replaces it when
    // the customer asks for a positive number of copies.
    Poner(Temporal, QStringLiteral("NumeroCopias"), 1);
    Poner(Temporal, QStringLiteral("Membrete"), MembreteDocumento(Oferta));

    // Starts from the option for each quotation, so the choice of the previous customer does not
    // carry over; RellenarCliente may then change it.
    DetallarRutaEnOferta = Opc.DetallarOperaciones;
    // Emptied so that the test after RellenarCliente can tell "no answer from the customer" from
    // "SI" or another value.
    OfertaValoradaCliente.clear();
    RellenarCliente(cliente);
    // Still empty when the customer is not found, has no such instruction, or is not to be
    // consulted; the general option then decides.
    if (OfertaValoradaCliente.isEmpty())
        OfertaValoradaCliente = Opc.Valoradas ? QStringLiteral("SI") : QStringLiteral("NO");

    // One lookup of a readable name from a code held in the quotation.
    struct TNombre
    {
        const char *Columna;
        const char *Tabla;
        const char *CampoNombre;
        // Used twice: as the quotation's field holding the code and as the header column that
        // receives it, so both must have the same name.
        const char *Codigo;
    };
    // MONEDA and TRANSPRT appear twice each: the currency gives a description and an abbreviation,
    // and the carrier and the forwarder are both looked up in TRANSPRT by different codes.
    const TNombre nombres[] = {
        {"NombreAgente", "AGENTE", "Nombre", "CodigoAgente"},
        {"NombreResponsableCuenta", "RESPCTA", "Nombre", "CodigoResponsableCuenta"},
        {"DescripcionFPago", "FPAGO", "Descripcion", "CodigoFPago"},
        {"DescripcionMoneda", "MONEDA", "Descripcion", "CodigoMoneda"},
        {"AbreviaturaMoneda", "MONEDA", "Abreviatura", "CodigoMoneda"},
        {"NombreTransporte", "TRANSPRT", "Nombre", "CodigoTransporte"},
        {"NombreReexpedidor", "TRANSPRT", "Nombre", "CodigoReexpedidor"},
    };
    for (const TNombre &n : nombres) {
        Poner(Temporal, QLatin1String(n.Codigo), valor(n.Codigo));
        Poner(Temporal, QLatin1String(n.Columna),
              Nombre(QLatin1String(n.Tabla), QLatin1String(n.CampoNombre), valor(n.Codigo)));
    }
    for (const char *campo : {"Reexpedidor", "PlazoEntrega", "TipoPortes", "TipoEmbalaje", "MarcasEmbalaje",
                              "Incoterms", "EstadoGlobal", "Observaciones"})
        Poner(Temporal, QLatin1String(campo), valor(campo));
    for (const char *campo : {"Cambio", "PesoBruto", "PesoNeto", "Volumen", "NumeroBultos"})
        PonerImporte(Temporal, QLatin1String(campo), ventas::Importe(valor(campo)));
    // Takes out of the free remarks only the value kept under this parameter name, while the full
    // text goes to Observaciones above.
    Poner(Temporal, QStringLiteral("ObservacionesOferta"),
          ValorParametro(QStringLiteral("Observaciones de Oferta"), Texto(valor("Observaciones"))));

    PonerResponsabilidad(Temporal, QStringLiteral("OFERTA"), QString::number(NumeroOferta));
    // The bank comes from the customer's record as it is now, not from the quotation.
    Poner(Temporal, QStringLiteral("CodigoBanco"),
          Entero(bd::Fila(QStringLiteral("SELECT CodigoBancoCobro FROM CLIENTE WHERE Codigo = ?"), {cliente})
                     .value(QStringLiteral("CodigoBancoCobro"))));
    // Must follow RellenarCliente, which may decide whether prices are shown. Without prices the
    // discounts, charges and totals are left unwritten rather than set to 0.
    if (Valorada())
        RellenarImportes(Oferta);
    // This is the day the document is filled, not FechaOferta, so printing the same quotation
    // again on another day changes it.
    Poner(Temporal, QStringLiteral("FechaEnLetras"), FechaEnLetras(Clock::Today()));
    Temporal.Post();
}

void TDocumentoOferta::RellenarCliente(qint64 CodigoCliente)
{
    const QVariantMap datos =
        bd::Fila(QStringLiteral("SELECT Telefono, FAX, CIF, CopiasOferta, Instrucciones FROM CLIENTE WHERE Codigo = ?"),
                 {CodigoCliente});
    // An unknown customer leaves the defaults of RellenarCabecera in force: one copy and the
    // choices given by the options.
    if (datos.isEmpty())
        return;
    for (const char *campo : {"Telefono", "FAX", "CIF"})
        Poner(Temporal, QLatin1String(campo), datos.value(QLatin1String(campo)));
    // A count of 0 or below does not replace the single copy already written.
    if (const qint64 copias = Entero(datos.value(QStringLiteral("CopiasOferta"))); copias > 0)
        Poner(Temporal, QStringLiteral("NumeroCopias"), copias);
    const QString instrucciones = Texto(datos.value(QStringLiteral("Instrucciones")));
    // A PDF takes the customer's e-mail format, none when it has no such instruction.
    Poner(Temporal, QStringLiteral("CodigoImpreso"),
          ValorParametro(Opc.SalidaPDF ? QStringLiteral("ImpresoOfertaClienteEMail")
                                       : QStringLiteral("ImpresoOfertaCliente"),
                         instrucciones));
    // An absent instruction keeps the option's value. When there is one, only an exact "SI" turns
    // the detail on: with the option on and "NO" stored, the result is off.
    const QString detallar = ValorParametro(QStringLiteral("DetallarRutaEnOferta"), instrucciones);
    if (!detallar.isEmpty())
        DetallarRutaEnOferta = detallar == u"SI";
    // When the option is off the text stays empty, and RellenarCabecera falls back to the general
    // setting.
    if (Opc.ValoradasDependiendoCliente)
        OfertaValoradaCliente = ValorParametro(QStringLiteral("OfertasValoradas"), instrucciones);
}

// Writes the stored discounts and charges as they are in the quotation, then the calculated
// totals. It needs the header row still open.
void TDocumentoOferta::RellenarImportes(const QVariantMap &Oferta)
{
    for (const char *campo : {"DtoPPago", "RgoFinanciacion", "DtoComercial", "DtoEspecial", "ImportePortes",
                              "ImporteEmbalaje", "Seguros", "Fletes"})
        PonerImporte(Temporal, QLatin1String(campo), ventas::Importe(Oferta.value(QLatin1String(campo))));
    TTotalesOferta totales;
    // Without the quotations module the totals keep their default values and are still written by
    // the loop below.
    if (MDOfertas)
        MDOfertas->CalculaTotalesOferta(int(NumeroOferta), totales);
    for (const TColumnaTotal &c : ColumnasTotales)
        PonerImporte(Temporal, QLatin1String(c.Columna), totales.*c.Total);
}

// Every detail row passes through here, so numbering has no gaps. A quotation line with two
// operations to detail takes 1 for itself, 2 for the blank row, 3 for the title, 4 and 5 for the
// operations, and the next line gets 6.
void TDocumentoOferta::AgregarLinea(const QVariantMap &Valores)
{
    LTemporal.Append();
    Poner(LTemporal, QStringLiteral("NumeroOferta"), NumeroOferta);
    Poner(LTemporal, QStringLiteral("Linea"), ContadorLineas);
    Poner(LTemporal, QStringLiteral("LineaMemo"), 0);
    // The values are written after the key fields, so an entry named Linea would overwrite the
    // counter; callers pass the stored line number as LineaOferta instead.
    for (auto it = Valores.cbegin(); it != Valores.cend(); ++it)
        Poner(LTemporal, it.key(), it.value());
    LTemporal.Post();
    ++ContadorLineas;
}

// Even an empty row carries the key fields and uses up a number, which keeps it in its place
// between the others.
void TDocumentoOferta::AgregarLineaEnBlanco()
{
    AgregarLinea({});
}

void TDocumentoOferta::RellenarLineasOferta()
{
    // Restarts for each quotation; the numbers can repeat because NumeroOferta is also part of the
    // key.
    ContadorLineas = 1;
    // Read from the current Temporal row, so nothing may move that table between RellenarCabecera
    // and this call.
    const qint64 cliente = Entero(Temporal.FieldByName(QStringLiteral("CodigoCliente"))->Value());
    // The configured composition says how the two descriptions are put together; without the
    // module or the setting, both are used.
    QString composicion = MDOfertas ? MDOfertas->Parametro(QStringLiteral("CfgDescripcionOferta")) : QString();
    if (composicion.isEmpty())
        composicion = QStringLiteral("Descripcion+DescripcionAmpliada");
    // Worked out once, as the choice belongs to the whole quotation and does not change between
    // lines.
    const bool valorada = Valorada();
    for (const QVariantMap &linea :
         bd::Filas(QStringLiteral("SELECT * FROM LOFERTA WHERE NumeroOferta = ? ORDER BY Linea"), {NumeroOferta})) {
        const auto valor = [&linea](const char *Campo) { return linea.value(QLatin1String(Campo)); };
        const QString articulo = Texto(valor("CodigoArticulo"));
        QVariantMap fila{
            {QStringLiteral("LineaOferta"), valor("Linea")},
            {QStringLiteral("LineaRegistro"), valor("Linea")},
            {QStringLiteral("CodigoArticulo"), articulo},
            {QStringLiteral("Descripcion"),
             DescripcionCompuesta(composicion, Texto(valor("Descripcion")), Texto(valor("DescripcionAmpliada")))},
            {QStringLiteral("DescripcionAmpliada"), valor("DescripcionAmpliada")},
            {QStringLiteral("FechaEntrega"), valor("FechaEntrega")},
            {QStringLiteral("Estado"), valor("Estado")},
            {QStringLiteral("Version"), valor("Version")},
        };
        const Decimal cantidad = ventas::Importe(valor("Cantidad"));
        fila.insert(QStringLiteral("Cantidad"), QVariant::fromValue(cantidad));
        // A line without an article code skips the query, and the article columns are then left
        // unwritten, as they are for a code not found in ARTICULO.
        const QVariantMap datosArticulo =
            articulo.isEmpty()
                ? QVariantMap()
                : bd::Fila(QStringLiteral("SELECT CodigoMercancia, CodigoAlternativo, CodigoEnvase FROM ARTICULO WHERE "
                                          "Codigo = ?"),
                           {articulo});
        if (!datosArticulo.isEmpty()) {
            fila.insert(QStringLiteral("CodigoMercancia"), datosArticulo.value(QStringLiteral("CodigoMercancia")));
            QString alternativo;
            // The customer's own code for the article comes first. The answer is read as a list,
            // and value(0) on an empty list gives an invalid value that turns into an empty text,
            // so the article's general code is then tried.
            if (MDAlmacen)
                alternativo =
                    MDAlmacen->MirarEspecificacionCliente(int(cliente), articulo, QStringLiteral("CodigoAlternativo"))
                        .toList()
                        .value(0)
                        .toString();
            if (alternativo.isEmpty())
                alternativo = Texto(datosArticulo.value(QStringLiteral("CodigoAlternativo")));
            fila.insert(QStringLiteral("CodigoAlternativo"), alternativo);
            // CodigoAlternativo may stay empty, but this column falls back to the article's own
            // code: article "A1" with no alternative gives an empty text there and "A1" here.
            fila.insert(QStringLiteral("CodigoAlternativo2"), alternativo.isEmpty() ? articulo : alternativo);
            fila.insert(QStringLiteral("CodigoEnvase"), datosArticulo.value(QStringLiteral("CodigoEnvase")));
        }
        if (valorada) {
            for (const char *campo : {"Precio", "Dto1", "Dto2", "Dto3", "Importe", "PorcentajeIVA", "PorcentajeRgo"})
                fila.insert(QLatin1String(campo), QVariant::fromValue(ventas::Importe(valor(campo))));
            // The net price is the line amount over the quantity: 90 for 4 pieces gives 22.5. A
            // zero quantity would divide by zero, so the column is then left unwritten.
            if (!cantidad.IsZero())
                fila.insert(QStringLiteral("PrecioNeto"),
                            QVariant::fromValue(ventas::Importe(valor("Importe")).Divided(cantidad, 10)));
        }
        // DetallarRutaEnOferta carries the option or the customer's own instruction, as settled in
        // RellenarCliente.
        if (DetallarRutaEnOferta && MDAlmacen) {
            Decimal materiales, internas, externas;
            const Decimal costo =
                MDAlmacen->PrecioCostoUnitario(QString::number(NumeroOferta) + u'/' + Texto(valor("Linea")), Decimal(),
                                               materiales, internas, externas);
            fila.insert(QStringLiteral("PrecioCosto"), QVariant::fromValue(costo));
            fila.insert(QStringLiteral("PrecioComponentes"), QVariant::fromValue(materiales));
            fila.insert(QStringLiteral("PrecioOperaciones"), QVariant::fromValue(internas));
        }
        // Posted before the breakdown so that the operations and components take the numbers right
        // after their line.
        AgregarLinea(fila);
        if (Opc.DetallarOperaciones || Opc.DetallarComponentes)
            DetallarRutaLineaOferta(linea);
    }
}

void TDocumentoOferta::DetallarRutaLineaOferta(const QVariantMap &Linea)
{
    // Built from the stored line number, not from the printed counter, because this is the key the
    // route's tables are searched by.
    const QString documento = QString::number(NumeroOferta) + u'/' + Texto(Linea.value(QStringLiteral("Linea")));
    const QString articulo = Texto(Linea.value(QStringLiteral("CodigoArticulo")));
    const QString ruta =
        MDAlmacen ? MDAlmacen->VersionARuta(articulo, Texto(Linea.value(QStringLiteral("Version"))), {}) : QString();
    // Details are given only if a route is stored for this document with the line's present
    // article and the route its version leads to. If the article was changed after the route was
    // saved, nothing matches and the old breakdown is not printed.
    if (bd::Filas(QStringLiteral("SELECT NumeroDocumento FROM RUTAAUX WHERE NumeroDocumento = ? AND "
                                 "CodigoArticulo = ? AND CodigoRuta = ?"),
                  {documento, articulo, ruta}, bd::SiHayTabla())
            .isEmpty())
        return;
    if (Opc.DetallarOperaciones) {
        const QList<QVariantMap> operaciones =
            bd::Filas(QStringLiteral("SELECT * FROM OPERAUX WHERE NumeroDocumento = ? ORDER BY NumeroOperacion"),
                      {documento}, bd::SiHayTabla());
        // The blank row and the title are added only when there are operations, so no title stands
        // alone.
        if (!operaciones.isEmpty()) {
            AgregarLineaEnBlanco();
            AgregarLinea({{QStringLiteral("Descripcion"), QStringLiteral("Desglose de Operaciones:")}});
            for (const QVariantMap &o : operaciones)
                AgregarLinea({
                    {QStringLiteral("CodigoArticulo"),
                     QStringLiteral("Op:") + Texto(o.value(QStringLiteral("NumeroOperacion")))},
                    {QStringLiteral("Descripcion"), o.value(QStringLiteral("Descripcion"))},
                    {QStringLiteral("DescripcionAmpliada"), o.value(QStringLiteral("DescripcionAmpliada"))},
                });
        }
    }
    if (Opc.DetallarComponentes) {
        const QList<QVariantMap> componentes =
            bd::Filas(QStringLiteral("SELECT * FROM COMPOAUX WHERE NumeroDocumento = ? ORDER BY NumeroSecuencia"),
                      {documento}, bd::SiHayTabla());
        if (!componentes.isEmpty()) {
            // The component quantities are multiplied by this: a line of 10 pieces with 2.5 of a
            // component each shows 25.
            const Decimal cantidad = ventas::Importe(Linea.value(QStringLiteral("Cantidad")));
            AgregarLineaEnBlanco();
            AgregarLinea({{QStringLiteral("Descripcion"), QStringLiteral("Desglose de Componentes:")}});
            // The short description comes from the route's own row, the extended one from the
            // article file, at the cost of one query a component.
            for (const QVariantMap &c : componentes)
                AgregarLinea({
                    {QStringLiteral("Descripcion"), c.value(QStringLiteral("Descripcion"))},
                    {QStringLiteral("DescripcionAmpliada"),
                     Articulo("DescripcionAmpliada", Texto(c.value(QStringLiteral("CodigoComponente"))))},
                    {QStringLiteral("Cantidad"),
                     QVariant::fromValue(cantidad * ventas::Importe(c.value(QStringLiteral("Cantidad"))))},
                });
            // Closes the component list with an empty row, so the next quotation line does not run
            // on from it.
            AgregarLineaEnBlanco();
        }
    }
}

} // namespace qvn
