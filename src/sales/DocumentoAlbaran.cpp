/*
 * Builds the two temporary tables a delivery note is printed from, one with a header row per note
 * and one with its printed lines. SeleccionarAlbaranes reads the notes, RellenarCabeceraAlbaranes
 * leaves out those the options exclude, and each remaining one goes through RellenarCabecera,
 * which posts the header and then fills the lines. The current note, the customer's settings, the
 * line counter and the lines written so far live in members that are reset for each note, so the
 * steps depend on that order. Customer settings come first, because they decide whether prices
 * appear, which form is used and how order references and components are printed.
 */
#include "DocumentoAlbaran.h"

#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

#include <QCoreApplication>
#include <algorithm>

namespace qvn {

using namespace documento;

namespace {

// The third value is the length, given for ftString and ftMemo and 0 for the other types. Many
// columns share their name with a field of ALBARAN, and RellenarCabecera copies those with one
// name for both sides, so renaming a column here also breaks the copy.
const QList<TColumnaTemporal> ColumnasCabecera =
    QList<TColumnaTemporal>{
        {"NumeroAlbaran", "ftInteger", 0},
        {"NumeroCopias", "ftSmallint", 0},
        {"CodigoImpreso", "ftString", 20},
        {"FechaAlbaran", "ftDateTime", 0},
    } +
    ColumnasDireccion() +
    QList<TColumnaTemporal>{
        {"PlazoEntrega", "ftString", 30},
        {"CodigoAgente", "ftSmallint", 0},
        {"NombreAgente", "ftString", 40},
        {"CodigoFPago", "ftSmallint", 0},
        {"DescripcionFPago", "ftString", 40},
        {"CodigoMoneda", "ftSmallint", 0},
        {"DescripcionMoneda", "ftString", 40},
        {"AbreviaturaMoneda", "ftString", 5},
        {"Cambio", "ftFloat", 0},
        {"CodigoTransporte", "ftSmallint", 0},
        {"NombreTransporte", "ftString", 40},
        {"CodigoReexpedidor", "ftSmallint", 0},
        {"NombreReexpedidor", "ftString", 40},
        {"Reexpedidor", "ftString", 40},
        {"SuPedido", "ftString", 30},
        {"CodigoProveedor", "ftString", 20},
        {"TipoEmbalaje", "ftString", 30},
        {"MarcasEmbalaje", "ftString", 20},
        {"NumeroBultos", "ftFloat", 0},
        {"PesoNeto", "ftFloat", 0},
        {"PesoBruto", "ftFloat", 0},
        {"Volumen", "ftFloat", 0},
    } +
    ColumnasDescuentos() +
    QList<TColumnaTemporal>{
        {"ImporteAnticipo", "ftFloat", 0},
        {"Subtotal", "ftFloat", 0},
        {"BaseImponible", "ftFloat", 0},
        {"Impuestos", "ftFloat", 0},
        {"TotalAlbaran", "ftFloat", 0},
        {"Observaciones", "ftMemo", 10},
        {"ObservacionesAlbaran", "ftMemo", 10},
        {"Incoterms", "ftString", 40},
        {"Seguros", "ftFloat", 0},
        {"Fletes", "ftFloat", 0},
        {"ImporteBruto", "ftFloat", 0},
    } +
    ColumnasImpuestos() +
    QList<TColumnaTemporal>{
        {"CodigoMercancia", "ftMemo", 10},
        {"PrimerNumeroRegistro", "ftInteger", 0},
        {"RealizadoPor", "ftInteger", 0},
        {"NombreRealizadoPor", "ftString", 40},
        {"FechaRealizacion", "ftDateTime", 0},
        {"AprobadoPor", "ftInteger", 0},
        {"NombreAprobadoPor", "ftString", 40},
        {"FechaAprobacion", "ftDateTime", 0},
        {"TotalImpuestoEco", "ftFloat", 0},
        {"CodigoDireccionEnvio", "ftString", 10},
        {"CodigoResponsableCuenta", "ftInteger", 0},
        {"NombreResponsableCuenta", "ftString", 40},
        {"CodigoAduana", "ftString", 100},
        {"CodigoClienteCCompra", "ftInteger", 0},
        {"NombreCCompra", "ftString", 40},
        {"RazonSocialCCompra", "ftString", 40},
        {"DireccionCCompra", "ftString", 100},
        {"CodigoPostalCCompra", "ftString", 20},
        {"PoblacionCCompra", "ftString", 40},
        {"ProvinciaCCompra", "ftString", 40},
        {"PaisCCompra", "ftString", 40},
        {"MembreteCCompra", "ftMemo", 10},
        {"CIFCCompra", "ftString", 30},
        {"PorcentajeRetencionIRPF", "ftFloat", 0},
        {"CodigoAgrupacion", "ftString", 2},
        {"UrlDeCA", "ftString", 255},
    };

// Linea is the printed position counted while filling, and LineaAlbaran keeps the line number
// stored in LALBARAN. The two drift apart as soon as a reference, separator or component row is
// inserted.
const QList<TColumnaTemporal> ColumnasLineas =
    QList<TColumnaTemporal>{
        {"NumeroAlbaran", "ftInteger", 0},
        {"Linea", "ftSmallint", 0},
        {"LineaMemo", "ftSmallint", 0},
    } +
    ColumnasArticulo() +
    QList<TColumnaTemporal>{
        {"CantidadPdteEnviar", "ftFloat", 0},
        {"Precio", "ftFloat", 0},
        {"Dto1", "ftFloat", 0},
        {"Dto2", "ftFloat", 0},
        {"Dto3", "ftFloat", 0},
        {"Importe", "ftFloat", 0},
        {"PrecioNeto", "ftFloat", 0},
        {"LineaAlbaran", "ftSmallint", 0},
        {"SuPedido", "ftString", 100},
    } +
    ColumnasCodigosLinea() +
    QList<TColumnaTemporal>{
        {"CambioLinea", "ftFloat", 0},         {"NumeroOrden", "ftInteger", 0},     {"UbicacionLote", "ftString", 20},
        {"NumeroRegistroWeb", "ftInteger", 0}, {"FechaCaducidad", "ftDateTime", 0},
    };

// The totals of the note as the header columns name them.
struct TColumnaTotal
{
    const char *Columna;
    // Position of the value inside the TTotalesAlbaran that CalculaTotalesAlbaran fills.
    TTotalAlbaran Total;
};
// Written as amounts by PonerTotalesAlbaran. Subtotal and ImporteBruto take the same total, so
// both columns carry one value.
const TColumnaTotal ColumnasTotales[] = {
    {"ImporteDtoPPago", taImporteDtoPPago},
    {"ImporteRgoFinanciacion", taImporteRgoFinanciacion},
    {"ImporteDtoComercial", taImporteDtoComercial},
    {"ImporteDtoEspecial", taImporteDtoEspecial},
    {"Subtotal", taSubtotal},
    {"ImporteBruto", taSubtotal},
    {"BaseImponible", taBaseImponible},
    {"Impuestos", taImpuestos},
    {"TotalAlbaran", taTotalAlbaran},
    {"BaseImponible1", taBaseImponible1},
    {"BaseImponible2", taBaseImponible2},
    {"BaseImponible3", taBaseImponible3},
    {"ImporteIVA1", taImporteIVA1},
    {"ImporteIVA2", taImporteIVA2},
    {"ImporteIVA3", taImporteIVA3},
    {"ImporteRgo1", taImporteRGO1},
    {"ImporteRgo2", taImporteRGO2},
    {"ImporteRgo3", taImporteRGO3},
};
// Kept apart from the amounts because these rates are written as text through TextoPorcentaje.
const TColumnaTotal ColumnasTipos[] = {
    {"PorcentajeIVA1", taPorcentajeIVA1}, {"PorcentajeIVA2", taPorcentajeIVA2}, {"PorcentajeIVA3", taPorcentajeIVA3},
    {"PorcentajeRgo1", taPorcentajeRGO1}, {"PorcentajeRgo2", taPorcentajeRGO2}, {"PorcentajeRgo3", taPorcentajeRGO3},
};

} // namespace

// Listing parameters shared by the whole program. They keep their last values until
// InicializaParametrosListadoAlbaranes resets them.
qint64 NumeroAlbaranDesde = 0, NumeroAlbaranHasta = 0;
qint64 ClienteAlbaranDesde = 0, ClienteAlbaranHasta = 0;
QDate FechaAlbaranDesde, FechaAlbaranHasta;
QString ImpresoraListadoAlbaran, FormatoImpresoAlbaran, TipoListadoAlbaran;
bool ListadoAlbaranAduana = false;

// Numbers and customers go back to 0 and texts to empty, while both ends of the date range become
// today, so a listing started without further input covers a single day.
void InicializaParametrosListadoAlbaranes()
{
    NumeroAlbaranDesde = NumeroAlbaranHasta = 0;
    ClienteAlbaranDesde = ClienteAlbaranHasta = 0;
    FechaAlbaranDesde = FechaAlbaranHasta = Clock::Today();
    ImpresoraListadoAlbaran.clear();
    FormatoImpresoAlbaran.clear();
    TipoListadoAlbaran.clear();
    ListadoAlbaranAduana = false;
}

// The text is built on the first call and the same object is returned afterwards, so the reference
// stays valid until the program ends.
const QString &EstructuraCabeceraAlbaran()
{
    static const QString texto =
        Estructura(QStringLiteral("Tabla Temporal 1"), ColumnasCabecera, 1, QStringLiteral("NumeroAlbaran"));
    return texto;
}

// The key is NumeroAlbaran, Linea, LineaMemo. The FindKey call in RellenarLineasAlbaran passes its
// three values in this same order, so a change to the key has to be made in both places.
const QString &EstructuraLineasAlbaran()
{
    static const QString texto = Estructura(QStringLiteral("Tabla Temporal 2"), ColumnasLineas, 3,
                                            QStringLiteral("NumeroAlbaran;Linea;LineaMemo"));
    return texto;
}

TDocumentoAlbaran::TDocumentoAlbaran(TQVNTable &Temporal, TQVNTable &LTemporal, TOpcionesDocumentoAlbaran Opciones)
    : Temporal(Temporal), LTemporal(LTemporal), Opc(std::move(Opciones))
{}

// A print list that isn't blank takes precedence, and the number, customer and date ranges are
// then ignored. Without a list the three ranges apply together.
QList<QVariantMap> TDocumentoAlbaran::SeleccionarAlbaranes(const TSeleccionAlbaranes &Seleccion) const
{
    QString sentencia = QStringLiteral("SELECT * FROM ALBARAN WHERE ");
    QVariantList valores;
    if (!Seleccion.ListaImpresion.trimmed().isEmpty()) {
        // Each number once, bound: a line that is no number selects nothing.
        QList<qint64> numeros = NumerosListaImpresion(Seleccion.ListaImpresion);
        // std::unique only drops equal neighbours, so the sort has to come first. The numbers 7,
        // 3, 7 become 3, 7 and give NumeroAlbaran IN (?,?) with two bound values.
        std::sort(numeros.begin(), numeros.end());
        numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
        // An empty IN () is not valid SQL, and falling back to the ranges would print notes nobody
        // listed.
        if (numeros.isEmpty())
            return {};
        QStringList marcas;
        for (qint64 numero : std::as_const(numeros)) {
            marcas << QStringLiteral("?");
            valores << numero;
        }
        sentencia += QStringLiteral("NumeroAlbaran IN (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        // Here the limits are part of the sentence and valores stays empty. WHERE and both ANDs
        // are written whatever the limits are, so each condition must be a complete SQL expression
        // even when a range is open.
        sentencia +=
            QStringList{
                CondicionRangoSQL(QStringLiteral("NumeroAlbaran"), Seleccion.DesdeAlbaran, Seleccion.HastaAlbaran,
                                  QStringLiteral("ftInteger")),
                CondicionRangoSQL(QStringLiteral("CodigoCliente"), Seleccion.DesdeCliente, Seleccion.HastaCliente,
                                  QStringLiteral("ftInteger")),
                CondicionRangoSQL(QStringLiteral("Fecha"), Seleccion.DesdeFecha, Seleccion.HastaFecha,
                                  QStringLiteral("ftDateTime")),
            }
                .join(QStringLiteral(" AND "));
    }
    return bd::Filas(sentencia, valores);
}

// Returns how many notes were written, not how many were read. Cancelling keeps the notes already
// finished and counts them.
int TDocumentoAlbaran::RellenarCabeceraAlbaranes(const QList<QVariantMap> &Albaranes)
{
    int escritos = 0;
    for (const QVariantMap &albaran : Albaranes) {
        // Lets pending events run, so that a cancel request from the user can arrive before it is
        // tested. The test sits between notes, so cancelling doesn't leave a header without its
        // lines.
        QCoreApplication::processEvents();
        if (Cancelado && Cancelado())
            break;
        // Without the invoicing module every note counts as not invoiced.
        const bool facturado = MDFacturacion && MDFacturacion->EsAlbaranFacturado(
                                                    int(Entero(albaran.value(QStringLiteral("NumeroAlbaran")))), 0);
        // Each state has its own option: an invoiced note needs Facturados and the rest need
        // NoFacturados. With both off nothing is written.
        if (facturado ? !Opc.Facturados : !Opc.NoFacturados)
            continue;
        RellenarCabecera(albaran);
        ++escritos;
    }
    return escritos;
}

// Both the print option and the customer's setting must agree, and the setting must be exactly SI.
// The answer only holds once RellenarCabecera has settled AlbaranValoradoCliente for the current
// note.
bool TDocumentoAlbaran::Valorado() const
{
    return Opc.Valorados && AlbaranValoradoCliente == u"SI";
}

// Keeps the header row open from Append to Post, and RellenarCliente, RellenarCentralCompra and
// RellenarImportes write into that open row, so they can only be called in between. The lines
// follow after the Post.
void TDocumentoAlbaran::RellenarCabecera(const QVariantMap &AlbaranLeido)
{
    Albaran = AlbaranLeido;
    NumeroAlbaran = Entero(Albaran.value(QStringLiteral("NumeroAlbaran")));
    const auto valor = [this](const char *Campo) { return Albaran.value(QLatin1String(Campo)); };
    const qint64 cliente = Entero(valor("CodigoCliente"));
    // These three settings may be changed by the customer's instructions. Resetting them here
    // keeps one customer's choices from reaching the next note.
    DetallarRutaEnAlbaran = false;
    AlbaranValoradoCliente.clear();
    CfgLineasAlternativas = ParametroFacturacion(QStringLiteral("LineasAlternativas"));

    Temporal.Append();
    Poner(Temporal, QStringLiteral("NumeroAlbaran"), NumeroAlbaran);
    // A number typed in the option is used as it is, so " 3 " gives 3. Any other text, such as
    // "Por Cliente", gives 1 for now, and RellenarCliente replaces it with the customer's own
    // count if the customer is found.
    bool copiasOk = false;
    const int copias = Opc.NumeroCopias.trimmed().toInt(&copiasOk);
    Poner(Temporal, QStringLiteral("NumeroCopias"), copiasOk ? copias : 1);
    Poner(Temporal, QStringLiteral("FechaAlbaran"), valor("Fecha"));
    // The note's own address and CIF are used, not those in the customer's file. CIF has to be
    // written before RellenarCliente, which only fills it in when it is still empty.
    for (const char *campo : {"CodigoCliente", "Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion",
                              "Provincia", "Pais", "CodigoDireccionEnvio", "CIF"})
        Poner(Temporal, QLatin1String(campo), valor(campo));
    Poner(Temporal, QStringLiteral("Membrete"), MembreteDocumento(Albaran));

    bool formatoAduana = false;
    // Must run before the first call to Valorado, since it may set AlbaranValoradoCliente.
    RellenarCliente(cliente, formatoAduana);
    // Still empty when the options don't ask for the customer's choice, when the customer wasn't
    // found or when the instructions say nothing about it. The print option then decides. With
    // Valorados on, a customer whose setting is NO gets no prices, and one without a setting gets
    // SI.
    if (AlbaranValoradoCliente.isEmpty())
        AlbaranValoradoCliente = Opc.Valorados ? QStringLiteral("SI") : QStringLiteral("NO");

    // One row per name to look up: the code is copied from the note, and CampoNombre of the row of
    // Tabla with that code goes into Columna.
    struct TNombre
    {
        const char *Columna;
        const char *Tabla;
        const char *CampoNombre;
        const char *Codigo;
    };
    // MONEDA appears twice because one code feeds two columns, and TRANSPRT serves both the
    // carrier and the forwarding agent.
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
    for (const char *campo : {"PlazoEntrega", "SuPedido", "TipoEmbalaje", "MarcasEmbalaje", "TipoPortes", "Incoterms",
                              "Reexpedidor", "CodigoAgrupacion", "Observaciones"})
        Poner(Temporal, QLatin1String(campo), valor(campo));
    for (const char *campo : {"Cambio", "NumeroBultos", "PesoNeto", "PesoBruto", "Volumen"})
        PonerImporte(Temporal, QLatin1String(campo), ventas::Importe(valor(campo)));
    // Observaciones has already gone in whole. This column takes only what ExtraerAviso finds in
    // that text for the label.
    Poner(Temporal, QStringLiteral("ObservacionesAlbaran"),
          ExtraerAviso(QStringLiteral("Observaciones de Albarán="), Texto(valor("Observaciones"))));

    PonerResponsabilidad(Temporal, QStringLiteral("ALBARAN"), QString::number(NumeroAlbaran));

    // On a note without prices the discount, charge and total columns are left as Append created
    // them.
    if (Valorado())
        RellenarImportes();

    // Only the line with the lowest Linea decides this number, even if later lines come from other
    // orders.
    const QVariantMap primera = bd::Fila(
        QStringLiteral(
            "SELECT TOP 1 NumeroRegistro FROM LALBARAN  WHERE NumeroAlbaran = ? ORDER BY NumeroAlbaran, Linea"),
        {NumeroAlbaran});
    Poner(Temporal, QStringLiteral("PrimerNumeroRegistro"), Entero(primera.value(QStringLiteral("NumeroRegistro"))));
    if (ParametroFacturacion(QStringLiteral("TieneImpuestoEcologico")) == u"SI")
        PonerImporte(Temporal, QStringLiteral("TotalImpuestoEco"),
                     ventas::Importe(bd::Fila(QStringLiteral("SELECT SUM(Importe) AS Total FROM LALBARAN   WHERE "
                                                             "NumeroAlbaran = ?    AND Linea >= 9000"),
                                              {NumeroAlbaran})
                                         .value(QStringLiteral("Total"))));
    // Two steps: LDECA links the note to a document number, and DOCUTRON holds the location of the
    // PDF stored for that number.
    const QVariantMap deca = bd::Fila(QStringLiteral("SELECT TOP 1 NumeroDocumento FROM LDECA  WHERE "
                                                     "TipoDocumentoAux = 'Albaran'   AND NumeroDocumentoAux = ?"),
                                      {QString::number(NumeroAlbaran)}, bd::SiHayTabla());
    // A note without an LDECA row gets the literal text null, not an empty field, so whatever
    // reads this column has to compare against that word.
    QString url = QStringLiteral("null");
    if (!deca.isEmpty())
        url = Texto(bd::Fila(QStringLiteral("SELECT Ubicacion FROM DOCUTRON  WHERE NombreTabla = 'DECA'   AND "
                                            "Nombre = 'pdfURL'   AND ClaveTabla = ?"),
                             {Texto(deca.value(QStringLiteral("NumeroDocumento")))}, bd::SiHayTabla())
                        .value(QStringLiteral("Ubicacion")));
    Poner(Temporal, QStringLiteral("UrlDeCA"), url);
    // The header is posted before any line exists. RellenarLineasAlbaran hands Temporal on once
    // more at its end to add the merchandise codes, so Temporal should stay on this row until
    // then.
    Temporal.Post();

    RellenarLineasAlbaran();
}

// Applies the customer's file and the parameters held in its Instrucciones text to the open header
// row. A customer that isn't found changes nothing, so the defaults from RellenarCabecera remain,
// and neither the purchasing centre nor a customs form is looked up.
void TDocumentoAlbaran::RellenarCliente(qint64 CodigoCliente, bool &FormatoAduana)
{
    const QVariantMap datos = bd::Fila(
        QStringLiteral("SELECT CIF, CopiasAlbaran, CodigoProveedor, Instrucciones FROM CLIENTE WHERE Codigo = ?"),
        {CodigoCliente});
    if (datos.isEmpty())
        return;
    const QString instrucciones = Texto(datos.value(QStringLiteral("Instrucciones")));
    const auto instruccion = [&](const char *Nombre) { return ValorParametro(QLatin1String(Nombre), instrucciones); };
    if (Opc.NumeroCopias == u"Por Cliente")
        Poner(Temporal, QStringLiteral("NumeroCopias"), Entero(datos.value(QStringLiteral("CopiasAlbaran"))));
    Poner(Temporal, QStringLiteral("CodigoProveedor"), datos.value(QStringLiteral("CodigoProveedor")));
    // The CIF stored in the note wins, and the customer's file only fills a gap.
    if (Temporal.FieldByName(QStringLiteral("CIF"))->AsString().isEmpty())
        Poner(Temporal, QStringLiteral("CIF"), datos.value(QStringLiteral("CIF")));
    // May store an empty text when the instructions don't mention it. RellenarCabecera then falls
    // back on the print option.
    if (Opc.ValoradosDependiendoCliente)
        AlbaranValoradoCliente = instruccion("AlbaranesValorados");
    Poner(Temporal, QStringLiteral("CodigoImpreso"),
          instruccion(Opc.SalidaPDF ? "ImpresoAlbaranEMail" : "ImpresoAlbaran"));
    // The customer's value replaces the general invoicing parameter. Empty and "Por Defecto" both
    // leave the general one in force.
    const QString lineas = instruccion("LineasAlternativas");
    if (!lineas.isEmpty() && lineas != u"Por Defecto")
        CfgLineasAlternativas = lineas;
    const QString ruta = instruccion("DetallarRutaEnAlbaran");
    if (!ruta.isEmpty())
        DetallarRutaEnAlbaran = ruta == u"SI";
    Poner(Temporal, QStringLiteral("CodigoAduana"), instruccion("CodigoAduana"));
    // The customs form is chosen in three steps: the customer's own, then that of the purchasing
    // centre, then the first IMPRESO of type Albaran Aduana by code. FormatoAduana becomes true at
    // the first hit and stops the later steps. Each hit overwrites the CodigoImpreso set above, so
    // this must come after it.
    const QString aduana = instruccion("FormatoImpresoAduana");
    if (Opc.Aduana && !aduana.isEmpty()) {
        Poner(Temporal, QStringLiteral("CodigoImpreso"), aduana);
        FormatoAduana = true;
    }
    RellenarCentralCompra(CodigoCliente, FormatoAduana);
    if (Opc.Aduana && !FormatoAduana)
        Poner(Temporal, QStringLiteral("CodigoImpreso"),
              bd::Fila(
                  QStringLiteral("SELECT TOP 1 Codigo   FROM IMPRESO WHERE TipoDocumento = 'Albaran Aduana' ORDER BY "
                                 "Codigo"))
                  .value(QStringLiteral("Codigo")));
}

// Finds the main customer of the purchasing centre this customer belongs to and copies its data
// into the CCompra columns. A customer without a centre, or a centre whose main customer isn't
// found, leaves the header as it was.
void TDocumentoAlbaran::RellenarCentralCompra(qint64 CodigoCliente, bool &FormatoAduana)
{
    const qint64 principal = Entero(
        bd::Fila(QStringLiteral("SELECT TOP 1 CENTRAL.CodigoClientePrincipal  FROM LCENTRAL LEFT OUTER JOIN "
                                "CENTRAL ON LCENTRAL.Codigo = CENTRAL.Codigo   WHERE LCENTRAL.CodigoCliente = ?"),
                 {CodigoCliente}, bd::SiHayTabla())
            .value(QStringLiteral("CodigoClientePrincipal")));
    if (principal == 0)
        return;
    const QVariantMap datos =
        bd::Fila(QStringLiteral("SELECT Codigo, Nombre, RazonSocial, Direccion, CodigoPostal, "
                                "Poblacion, Provincia, Pais, CIF, Instrucciones FROM CLIENTE WHERE "
                                "Codigo = ?"),
                 {principal});
    if (datos.isEmpty())
        return;
    const QString instrucciones = Texto(datos.value(QStringLiteral("Instrucciones")));
    // The customer's own customs code was written before this call and takes precedence over the
    // centre's.
    if (Temporal.FieldByName(QStringLiteral("CodigoAduana"))->AsString().isEmpty())
        Poner(Temporal, QStringLiteral("CodigoAduana"), ValorParametro(QStringLiteral("CodigoAduana"), instrucciones));
    const QString aduana = ValorParametro(QStringLiteral("FormatoImpresoAduana"), instrucciones);
    // Only when the customer brought no customs form of its own. Setting FormatoAduana tells
    // RellenarCliente not to look for the general form.
    if (Opc.Aduana && !FormatoAduana && !aduana.isEmpty()) {
        Poner(Temporal, QStringLiteral("CodigoImpreso"), aduana);
        FormatoAduana = true;
    }
    Poner(Temporal, QStringLiteral("CodigoClienteCCompra"), datos.value(QStringLiteral("Codigo")));
    // The column name is the field name plus the suffix, so Nombre goes to NombreCCompra. A field
    // added here needs a column with that exact name in ColumnasCabecera.
    for (const char *campo :
         {"Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "CIF"})
        Poner(Temporal, QLatin1String(campo) + QStringLiteral("CCompra"), datos.value(QLatin1String(campo)));
    Poner(Temporal, QStringLiteral("MembreteCCompra"), MembreteDocumento(datos));
}

// Discounts, charges and the advance are copied as stored in the note, while bases, taxes and
// totals are calculated afresh by the invoicing module.
void TDocumentoAlbaran::RellenarImportes()
{
    for (const char *campo : {"DtoPPago", "RgoFinanciacion", "DtoComercial", "DtoEspecial", "ImporteEmbalaje",
                              "ImportePortes", "ImporteAnticipo", "Seguros", "Fletes", "PorcentajeRetencionIRPF"})
        PonerImporte(Temporal, QLatin1String(campo), ventas::Importe(Albaran.value(QLatin1String(campo))));
    PonerTotalesAlbaran(Temporal, NumeroAlbaran);
}

// Cabecera must already be in insert or edit state, because this neither opens nor posts the row.
// Without the invoicing module the total columns are left untouched.
void PonerTotalesAlbaran(TQVNTable &Cabecera, qint64 NumeroAlbaran)
{
    if (!MDFacturacion)
        return;
    TTotalesAlbaran totales{};
    MDFacturacion->CalculaTotalesAlbaran(int(NumeroAlbaran), QStringLiteral("Todo"), false, totales);
    for (const TColumnaTotal &c : ColumnasTotales)
        PonerImporte(Cabecera, QLatin1String(c.Columna), totales[c.Total]);
    for (const TColumnaTotal &c : ColumnasTipos)
        Poner(Cabecera, QLatin1String(c.Columna), TextoPorcentaje(totales[c.Total]));
}

// An empty map means there is no order, either because the line has no order number, in which case
// nothing is queried, or because no row was found. Callers test for that before using its fields.
QVariantMap TDocumentoAlbaran::Pedido(const QVariant &NumeroRegistro) const
{
    if (Entero(NumeroRegistro) == 0)
        return {};
    return bd::Fila(QStringLiteral("SELECT SuPedido, Fecha, NumeroRegistroWeb FROM PEDIDO  WHERE NumeroRegistro = ?"),
                    {NumeroRegistro}, bd::SiHayTabla());
}

// Builds the reference text printed above a group of lines. CfgLineasAlternativas lists the parts
// separated by +, and their order is the order of the text. With SuPedido+NumeroRegistro, a
// reference A-15 and order 120 the result is "Su Pedido: A-15 N.Reg: 120". Words it doesn't know
// are skipped, which lets SinLineaSeparadora stand in the same list.
QString TDocumentoAlbaran::TextoLineaAlternativa(const QVariantMap &Linea) const
{
    const QVariantMap pedido = Pedido(Linea.value(QStringLiteral("NumeroRegistro")));
    const QString suNota = Texto(Albaran.value(QStringLiteral("SuPedido")));
    const QString suPedido = Texto(pedido.value(QStringLiteral("SuPedido")));
    QString texto;
    bool conSuPedido = false;
    for (const QString &elemento : CfgLineasAlternativas.split(QLatin1Char('+'))) {
        // An empty part ends the list, so in SuPedido++NumeroRegistro the order number isn't
        // printed. An empty setting gives an empty text the same way.
        if (elemento.isEmpty())
            break;
        if (elemento == u"SuPedido") {
            // The order's reference is used if it has one, and the note's otherwise.
            const QString referencia =
                !pedido.isEmpty() && !suPedido.isEmpty() && suPedido != suNota ? suPedido : suNota;
            if (!referencia.isEmpty()) {
                texto += QStringLiteral(" Su Pedido: ") + referencia;
                conSuPedido = true;
            }
        } else if (elemento == u"FechaPedido") {
            // The date completes the reference before it, so FechaPedido only has an effect after
            // a SuPedido part that printed something.
            if (conSuPedido && !pedido.isEmpty())
                texto += QStringLiteral(" del ") + FechaCorta(pedido.value(QStringLiteral("Fecha")));
        } else if (elemento == u"NumeroRegistroWeb") {
            const qint64 web = Entero(pedido.value(QStringLiteral("NumeroRegistroWeb")));
            if (!pedido.isEmpty() && web > 0)
                texto += QStringLiteral(" Cesta Web ") + QString::number(web);
        } else if (elemento == u"NumeroRegistro") {
            const qint64 numero = Entero(Linea.value(QStringLiteral("NumeroRegistro")));
            if (numero != 0)
                texto += QStringLiteral(" N.Reg: ") + QString::number(numero);
        }
    }
    texto = texto.trimmed();
    // One pass only halves a run of spaces: four become two, and a second pass leaves one. Hence
    // the loop.
    while (texto.contains(QStringLiteral("  ")))
        texto.replace(QStringLiteral("  "), QStringLiteral(" "));
    return texto == u"Su Pedido" ? QString() : texto;
}

// Leaves the new row open: the caller fills it, calls Post or Cancel and then advances
// ContadorLineas. LineaMemo is 0 on each row added here, the value FindKey later searches for.
void TDocumentoAlbaran::AgregarLinea()
{
    LTemporal.Append();
    Poner(LTemporal, QStringLiteral("NumeroAlbaran"), NumeroAlbaran);
    Poner(LTemporal, QStringLiteral("Linea"), ContadorLineas);
    Poner(LTemporal, QStringLiteral("LineaMemo"), 0);
}

// A separator is a row holding nothing but its key.
void TDocumentoAlbaran::InsertarLineaSeparadora()
{
    try {
        AgregarLinea();
        LTemporal.Post();
    } catch (const std::exception &) {
        LTemporal.Cancel();
    }
    // The counter advances even if the row was cancelled. That may leave a gap in the numbering,
    // but no number is used twice.
    ++ContadorLineas;
}

// The customer's code goes to Traducir along with the text, so the wording can depend on the
// customer. A row that fails is dropped and the rest of the note goes on.
void TDocumentoAlbaran::InsertarLineaAlternativa(const QString &TextoLinea)
{
    try {
        AgregarLinea();
        Poner(LTemporal, QStringLiteral("Descripcion"),
              Traducir(TextoLinea, Entero(Albaran.value(QStringLiteral("CodigoCliente")))));
        LTemporal.Post();
    } catch (const std::exception &) {
        LTemporal.Cancel();
    }
    ++ContadorLineas;
}

// Walks the note's lines in order. Each one either joins an article line already written or gets a
// row of its own, preceded by separator and reference rows when the order reference changes and
// followed by its components if the customer wants them. Needs the settings that RellenarCabecera
// and RellenarCliente leave in the members.
void TDocumentoAlbaran::RellenarLineasAlbaran()
{
    const QList<QVariantMap> lineas =
        bd::Filas(QStringLiteral("SELECT * FROM LALBARAN WHERE NumeroAlbaran = ? ORDER BY Linea"), {NumeroAlbaran});
    // Entries left in Escritas from the previous note could match an article here and point to an
    // unrelated row with the same printed number.
    ContadorLineas = 1;
    Escritas.clear();
    Mercancias.clear();
    // Stands for "no line yet", so the first line counts as a change of reference even when its
    // own reference is empty.
    QString referenciaAnterior = QStringLiteral("PrimerPedido");
    const QString composicion = ComposicionDescripcion(QStringLiteral("CfgDescripcionAlbaran"));
    const bool valorado = Valorado();
    const qint64 cliente = Entero(Albaran.value(QStringLiteral("CodigoCliente")));
    // NO switches off both the reference rows and the separators.
    const bool conReferencias = CfgLineasAlternativas != u"NO";

    for (int i = 0; i < lineas.size(); ++i) {
        const QVariantMap &linea = lineas[i];
        const auto valor = [&linea](const char *Campo) { return linea.value(QLatin1String(Campo)); };
        const QString articulo = Texto(valor("CodigoArticulo"));
        const QString descripcion = Texto(valor("Descripcion"));
        const QString version = Texto(valor("Version"));
        const QString lote = Texto(valor("NumeroLote"));
        const Decimal precio = ventas::Importe(valor("Precio"));
        const Decimal importe = ventas::Importe(valor("Importe"));
        const QVariantMap pedido = Pedido(valor("NumeroRegistro"));
        const QString suPedido = Texto(pedido.value(QStringLiteral("SuPedido")));

        // Lines that differ only in batch join the printed line of the first;
        // valued, only while their prices are the same.
        if (!articulo.isEmpty() && Opc.AgruparArticulosConDistintoLote) {
            // Searches everything written for this note, not just the last line, so equal articles
            // join even with others in between. The price is compared with a small tolerance and
            // only on notes with prices, since elsewhere a difference wouldn't be visible.
            const auto previa = std::find_if(Escritas.cbegin(), Escritas.cend(), [&](const TLineaEscrita &E) {
                return E.SuPedido == suPedido && E.CodigoArticulo == articulo && E.DescripcionOriginal == descripcion &&
                       E.Version == version && (!valorado || (E.Precio - precio).Abs() <= Decimal::FromUnits(1, 5));
            });
            if (previa != Escritas.cend() && LTemporal.FindKey({NumeroAlbaran, previa->Linea, 0})) {
                try {
                    LTemporal.Edit();
                    // Without prices no amount is passed, so none reaches the printed line.
                    SumarLineaAgrupada(LTemporal, LineaAgrupable(linea),
                                       valorado ? std::optional<Decimal>(importe) : std::nullopt);
                    LTemporal.Post();
                    // A joined line is finished here: it prints no reference or components and
                    // leaves referenciaAnterior as it was.
                    continue;
                } catch (const std::exception &) {
                    // If the join fails, the edit is undone and the line continues below as a row
                    // of its own, so it isn't lost from the note.
                    LTemporal.Cancel();
                }
            }
        }

        const QString referencia = conReferencias ? TextoLineaAlternativa(linea) : QString();
        if (conReferencias && referencia != referenciaAnterior) {
            // No separator goes before the first line of the note. The setting can also turn
            // separators off while keeping the references, as in SuPedido+SinLineaSeparadora.
            if (!CfgLineasAlternativas.contains(u"SinLineaSeparadora") && i > 0)
                InsertarLineaSeparadora();
            if (!referencia.isEmpty())
                InsertarLineaAlternativa(referencia);
        }

        // Taken after the reference rows, which move the counter. For a first line with a
        // reference, the reference is row 1 and the article row 2. If the next line has another
        // reference, the separator is 3, the reference 4 and the article 5.
        const int lineaImpresa = ContadorLineas;
        AgregarLinea();
        Poner(LTemporal, QStringLiteral("CodigoArticulo"), articulo);
        // The description as stored is kept beside the composed one that follows.
        Poner(LTemporal, QStringLiteral("DescripcionOriginal"), descripcion);
        const QString ampliada = Texto(valor("DescripcionAmpliada"));
        Poner(LTemporal, QStringLiteral("Descripcion"), DescripcionCompuesta(composicion, descripcion, ampliada));
        Poner(LTemporal, QStringLiteral("DescripcionAmpliada"), ampliada);
        Poner(LTemporal, QStringLiteral("Version"), version);
        Poner(LTemporal, QStringLiteral("NumeroLote"),
              LoteLineaImpresa(LineaAgrupable(linea), Opc.AgruparArticulosConDistintoLote));
        if (!lote.isEmpty() && MDAlmacen) {
            // When batches are grouped, one row can stand for several of them, so a single
            // location would be misleading.
            if (!Opc.AgruparArticulosConDistintoLote) {
                int movimiento = 0;
                Poner(LTemporal, QStringLiteral("UbicacionLote"), MDAlmacen->UbicacionLote(articulo, lote, movimiento));
            }
            // Only the part of the batch before the first colon is used to find the expiry date:
            // L25:3 is looked up as L25. The location above uses the whole text.
            const QDateTime caducidad = MDAlmacen->FechaCaducidadLote(articulo, lote.section(QLatin1Char(':'), 0, 0));
            if (caducidad.isValid())
                Poner(LTemporal, QStringLiteral("FechaCaducidad"), caducidad);
        }
        for (const char *campo : {"Cantidad", "Cantidad2", "NumeroBultos"})
            PonerImporte(LTemporal, QLatin1String(campo), ventas::Importe(valor(campo)));
        const qint64 numeroPedido = Entero(valor("NumeroRegistro"));
        // The pending quantity belongs to an order line, so it needs both the order number and
        // LineaRegistro. Lines without an order leave it unset.
        if (numeroPedido != 0 && MDAlmacen)
            PonerImporte(LTemporal, QStringLiteral("CantidadPdteEnviar"),
                         MDAlmacen->CantidadPteEnviarPedido(int(numeroPedido), int(Entero(valor("LineaRegistro")))));
        if (valorado) {
            for (const char *campo : {"Precio", "Dto1", "Dto2", "Dto3"})
                PonerImporte(LTemporal, QLatin1String(campo), ventas::Importe(valor(campo)));
            PonerImporte(LTemporal, QStringLiteral("Importe"), importe);
            // The net price is the line amount divided by the quantity, so it already includes the
            // discounts: 90 for 4 units gives 22.5. A quantity of zero can't be divided and leaves
            // the column unset.
            const Decimal cantidad = ventas::Importe(valor("Cantidad"));
            if (!cantidad.IsZero())
                PonerImporte(LTemporal, QStringLiteral("PrecioNeto"), importe.Divided(cantidad, 10));
        }
        Poner(LTemporal, QStringLiteral("LineaAlbaran"), valor("Linea"));
        for (const char *campo : {"NumeroRegistro", "LineaRegistro", "NumeroMovimiento"})
            Poner(LTemporal, QLatin1String(campo), valor(campo));
        Poner(LTemporal, QStringLiteral("CodigoCliente"), cliente);
        PonerImporte(LTemporal, QStringLiteral("CambioLinea"),
                     ventas::Importe(Albaran.value(QStringLiteral("Cambio"))));

        // Mercancias is passed along on each written line and handed to PonerMercancias once the
        // loop ends.
        CodigosArticulo.Poner(LTemporal, cliente, articulo, version, Mercancias);
        // Only the order's own reference goes here. The note's reference isn't used as a
        // substitute, unlike in TextoLineaAlternativa.
        if (!pedido.isEmpty()) {
            Poner(LTemporal, QStringLiteral("SuPedido"), suPedido);
            Poner(LTemporal, QStringLiteral("NumeroRegistroWeb"), pedido.value(QStringLiteral("NumeroRegistroWeb")));
        }
        LTemporal.Post();
        // Recorded after the Post, so later lines can only join a row that is really in the table.
        // The description saved is the stored one, which is what the search compares, not the
        // composed one.
        Escritas.append({lineaImpresa, suPedido, articulo, descripcion, version, precio});
        ++ContadorLineas;
        referenciaAnterior = referencia;

        // The article row must be posted by now, because each component appends a row to the same
        // table.
        if (DetallarRutaEnAlbaran)
            InsertarComponentes(linea);
    }

    PonerMercancias(Temporal, Mercancias);
}

// Adds a row for each component of the line's article, from the first source that applies: the
// work order named in DescripcionAmpliada, the auxiliary route of the quotation or the article's
// standard components. A line that names a work order uses only that one, even if it yields
// nothing. These rows don't enter Escritas, so a later line can't be joined to them.
void TDocumentoAlbaran::InsertarComponentes(const QVariantMap &Linea)
{
    const QString ampliada = Texto(Linea.value(QStringLiteral("DescripcionAmpliada")));
    const QString articulo = Texto(Linea.value(QStringLiteral("CodigoArticulo")));
    const QString version = Texto(Linea.value(QStringLiteral("Version")));
    QList<QVariantMap> componentes;
    if (EsReferenciaOT(ampliada)) {
        componentes = bd::Filas(QStringLiteral("SELECT CodigoArticulo AS Codigo, Cantidad   FROM UDADCOM   "
                                               "WHERE NumeroOrden = ?"),
                                {Entero(ParteReferenciaDocumento(QStringLiteral("OT"), ampliada))}, bd::SiHayTabla());
    } else {
        // The auxiliary route of the quotation line behind the order line.
        componentes = bd::Filas(
            QStringLiteral("SELECT C.CodigoComponente AS Codigo, C.Cantidad  FROM LALBARAN A  JOIN LPEDIDO P ON "
                           "A.NumeroRegistro = P.NumeroRegistro AND A.LineaRegistro = P.Linea  JOIN LOFERTA O ON "
                           "P.NumeroOferta = O.NumeroOferta AND P.LineaOferta = O.Linea  JOIN RUTAAUX R ON "
                           "R.NumeroDocumento = CAST(O.NumeroOferta AS VARCHAR(8)) + '/' + CAST(O.Linea AS "
                           "VARCHAR(8))  JOIN COMPOAUX C ON C.NumeroDocumento = R.NumeroDocumento AND C.CodigoArticulo "
                           "= R.CodigoArticulo AND (C.CodigoRuta = R.CodigoRuta OR (C.CodigoRuta IS NULL AND "
                           "R.CodigoRuta IS NULL))  WHERE A.NumeroAlbaran = ?    AND A.Linea = ?    AND R.Version = ?"),
            {NumeroAlbaran, Linea.value(QStringLiteral("Linea")), version}, bd::SiHayTabla());
        // The last resort is the article's own component list. It is stored by route, so the
        // version has to be converted first, which needs the warehouse module.
        if (componentes.isEmpty() && MDAlmacen)
            componentes =
                bd::Filas(QStringLiteral("SELECT CodigoComponente AS Codigo, Cantidad   FROM "
                                         "COMPONEN   WHERE CodigoArticulo = ?  AND CodigoRuta = ?"),
                          {articulo, MDAlmacen->VersionARuta(articulo, version, QString())}, bd::SiHayTabla());
    }
    for (const QVariantMap &componente : std::as_const(componentes)) {
        const QString codigo = Texto(componente.value(QStringLiteral("Codigo")));
        // Each component has its own try, so one that fails is dropped alone and the others are
        // still printed.
        try {
            AgregarLinea();
            Poner(LTemporal, QStringLiteral("CodigoArticulo"), codigo);
            PonerImporte(LTemporal, QStringLiteral("Cantidad"),
                         ventas::Importe(componente.value(QStringLiteral("Cantidad"))));
            Poner(LTemporal, QStringLiteral("Descripcion"),
                  bd::Fila(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {codigo})
                      .value(QStringLiteral("Descripcion")));
            LTemporal.Post();
        } catch (const std::exception &) {
            LTemporal.Cancel();
        }
        ++ContadorLineas;
    }
}

} // namespace qvn
