/*
 * Fills the two print tables of the invoice document, one header row per selected invoice and its
 * printable lines, from the invoice, its delivery-note lines and its works lines.
 * SeleccionarFacturas reads the invoice rows; RellenarCabeceraFacturas passes each to
 * RellenarCabecera, which loads the invoice's state into members, fills the header, has the lines
 * written and only then records the header, because the lines still add to it. Lines go through a
 * direct writer, or through the LTemporal component when rows may have to be found again and
 * merged; the AgregarLinea, PonerLinea and GrabarLinea helpers hide which. Notes, orders and
 * master rows are cached in members, so repeated codes cost one read.
 */
#include "DocumentoFactura.h"

#include "DocumentoVentas.h"

#include "GanchosTributarios.h"
#include "MDFacturacion.h"
#include "MDObra.h"
#include "ReglasHistoricoFacturas.h"
#include "SentenciasVentas.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/AperturaTablas.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/InsercionTabla.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <algorithm>
#include <optional>

namespace qvn {

using namespace ventas;
using namespace documento;

namespace {

// Builds the header table's columns in their final order; the groups shared with other sales
// documents come from the Columnas functions. The names must match those RellenarCabecera and
// RellenarVencimientos write, since both address the header by column name. A size of 0 goes with
// the numeric and date types.
QList<TColumnaTemporal> ColumnasCabeceraFactura()
{
    QList<TColumnaTemporal> c =
        QList<TColumnaTemporal>{
            {"NumeroFactura", "ftInteger", 0},
            {"NumeroCopias", "ftSmallint", 0},
            {"CodigoImpreso", "ftString", 20},
            {"FechaFactura", "ftDateTime", 0},
        } +
        ColumnasDireccion() +
        QList<TColumnaTemporal>{
            {"CodigoAgente", "ftSmallint", 0},
            {"NombreAgente", "ftString", 40},
            {"Comision", "ftFloat", 0},
            {"CodigoFPago", "ftSmallint", 0},
            {"DescripcionFPago", "ftString", 40},
            {"CodigoMoneda", "ftSmallint", 0},
            {"DescripcionMoneda", "ftString", 40},
            {"AbreviaturaMoneda", "ftString", 5},
            {"Cambio", "ftFloat", 0},
            {"CodigoTransporte", "ftInteger", 0},
            {"NombreTransporte", "ftString", 40},
            {"SuPedido", "ftString", 30},
            {"CodigoProveedor", "ftString", 20},
            {"TipoEmbalaje", "ftString", 30},
            {"NumeroBultos", "ftFloat", 0},
            {"PesoNeto", "ftFloat", 0},
            {"PesoBruto", "ftFloat", 0},
        } +
        ColumnasDescuentos() +
        QList<TColumnaTemporal>{
            {"Seguros", "ftFloat", 0},
            {"Fletes", "ftFloat", 0},
            {"ImporteAnticipo", "ftFloat", 0},
            {"ImporteBruto", "ftFloat", 0},
        };
    c += ColumnasImpuestos();
    c.append({"TotalFactura", "ftFloat", 0});
    // The names are put together at run time, so they are held in a static list: the constData
    // pointers handed to the columns below must stay valid after this function returns, which a
    // local list would not allow.
    static const QList<QByteArray> vencimientos = [] {
        QList<QByteArray> nombres;
        for (int n = 1; n <= 16; ++n)
            nombres << "FechaVto" + QByteArray::number(n) << "ImporteVto" + QByteArray::number(n);
        return nombres;
    }();
    // Names alternate, so an even index is a date and an odd one an amount: 0 is FechaVto1, 1 is
    // ImporteVto1, 30 is FechaVto16 and 31 is ImporteVto16. The date columns are text because
    // FechaVto16 may hold a count of the remaining due dates instead of a date.
    for (int i = 0; i < vencimientos.size(); ++i)
        c.append({vencimientos[i].constData(), i % 2 ? "ftFloat" : "ftString", i % 2 ? 0 : 20});
    // IdTicketBAI1 to IdTicketBAI5 hold the pieces of IdTicketBAI between its dashes. Their sizes
    // agree with the whole: 4 + 9 + 6 + 13 + 3 is 35, and four dashes make the 39 of IdTicketBAI.
    // Change them together.
    c += QList<TColumnaTemporal>{
        {"NombreEntidad", "ftString", 40},
        {"NombreSucursal", "ftString", 40},
        {"PoblacionSucursal", "ftString", 40},
        {"CodigoEntidad", "ftString", 4},
        {"CodigoSucursal", "ftString", 4},
        {"DigitosControl", "ftString", 2},
        {"NumeroCuenta", "ftString", 10},
        {"CodigoIBAN", "ftString", 40},
        {"NumeroAlbaran", "ftInteger", 0},
        {"FechaAlbaran", "ftDateTime", 0},
        {"Observaciones", "ftMemo", 10},
        {"ObservacionesAlbaran", "ftMemo", 10},
        {"ObservacionesFactura", "ftMemo", 10},
        {"Incoterms", "ftString", 40},
        {"CodigoMercancia", "ftMemo", 10},
        {"TotalFacturaMonedaBase", "ftFloat", 0},
        {"TotalCantidad", "ftFloat", 0},
        {"TotalCantidad2", "ftFloat", 0},
        {"PrimerNumeroRegistro", "ftInteger", 0},
        {"CodigoDireccionEnvio", "ftString", 10},
        {"CodigoSWIFT", "ftString", 12},
        {"TotalImpuestoEco", "ftFloat", 0},
        {"PorcentajeRetencionIRPF", "ftFloat", 0},
        {"ImporteRetencionIRPF", "ftFloat", 0},
        {"CodigoBanco", "ftSmallInt", 0},
        {"CodigoObra", "ftInteger", 0},
        {"CodigoResponsableCuenta", "ftInteger", 0},
        {"NombreResponsableCuenta", "ftString", 40},
        {"IdTicketBAI", "ftString", 39},
        {"QRTicketBAI", "ftString", 255},
        {"Vueltas", "ftFloat", 0},
        {"Efectivo", "ftFloat", 0},
        {"IdTicketBAI1", "ftString", 4},
        {"IdTicketBAI2", "ftString", 9},
        {"IdTicketBAI3", "ftString", 6},
        {"IdTicketBAI4", "ftString", 13},
        {"IdTicketBAI5", "ftString", 3},
        {"FechaOperacion", "ftDateTime", 0},
        {"NumeroFacturaRectificada", "ftString", 8000},
        {"ImporteRetencionObra", "ftFloat", 0},
        {"QRSDH", "ftString", 255},
        {"NombreEmpresaSCRAP", "ftString", 30},
        {"NumeroRegistroSCRAP", "ftString", 30},
        {"ImporteSCRAP", "ftFloat", 0},
        {"TextoSCRAP", "ftString", 200},
    };
    return c;
}

// NumeroFactura, Linea and LineaMemo form the table's key. The columns that have an entry in
// CamposLinea are written by position; others, such as the works columns and Unidad, are written
// by name, so renaming one here means renaming it where it is written.
const QList<TColumnaTemporal> ColumnasLineasFactura =
    QList<TColumnaTemporal>{
        {"NumeroFactura", "ftInteger", 0},
        {"Linea", "ftSmallint", 0},
        {"LineaMemo", "ftSmallint", 0},
    } +
    ColumnasArticulo() +
    QList<TColumnaTemporal>{
        {"Precio", "ftFloat", 0},
        {"Dto1", "ftFloat", 0},
        {"Dto2", "ftFloat", 0},
        {"Dto3", "ftFloat", 0},
        {"Importe", "ftFloat", 0},
        {"Comision", "ftFloat", 0},
        {"ImporteComision", "ftFloat", 0},
        {"PrecioNeto", "ftFloat", 0},
        {"NumeroAlbaran", "ftInteger", 0},
        {"LineaAlbaran", "ftSmallint", 0},
        {"FechaAlbaran", "ftDateTime", 0},
        {"SuPedido", "ftString", 30},
    } +
    ColumnasCodigosLinea() +
    QList<TColumnaTemporal>{
        {"CodigoObra", "ftInteger", 0},   {"CodigoCapitulo", "ftInteger", 0}, {"CodigoPartida", "ftString", 20},
        {"LineaPartida", "ftInteger", 0}, {"Unidad", "ftString", 10},         {"NumeroRegistroWeb", "ftInteger", 0},
        {"PrecioConIVA", "ftFloat", 0},   {"ImporteConIVA", "ftFloat", 0},
    };

// The names of TCampoLinea, in its order.
const char *const CamposLinea[] = {"NumeroFactura",
                                   "Linea",
                                   "LineaMemo",
                                   "Descripcion",
                                   "Importe",
                                   "CodigoArticulo",
                                   "DescripcionAmpliada",
                                   "DescripcionOriginal",
                                   "NumeroLote",
                                   "Version",
                                   "Cantidad",
                                   "Cantidad2",
                                   "Dto1",
                                   "Dto2",
                                   "Dto3",
                                   "Precio",
                                   "PrecioNeto",
                                   "NumeroAlbaran",
                                   "LineaAlbaran",
                                   "FechaAlbaran",
                                   "NumeroRegistroWeb",
                                   "SuPedido",
                                   "NumeroRegistro",
                                   "LineaRegistro",
                                   "NumeroMovimiento",
                                   "NumeroBultos",
                                   "CodigoCliente",
                                   "PrecioConIVA",
                                   "ImporteConIVA"};

// An empty value, or one that does not convert to a date and time, gives an invalid QDate rather
// than an error.
QDate FechaDe(const QVariant &Valor)
{
    return Valor.toDateTime().date();
}

// The value of "Nombre=" in a comma-separated option text, up to the next comma.
QString ValorOpcion(const QString &Opciones, const QString &Nombre)
{
    // The search is a plain, case-sensitive substring search and takes the first match. In
    // "Provisional,TablaFactura=FACTURA2,X=1" the name TablaFactura is found at 12, the rest
    // starts at 12 + 12 + 1 = 25, and the result is "FACTURA2".
    const qsizetype inicio = Opciones.indexOf(Nombre + QLatin1Char('='));
    if (inicio < 0)
        return {};
    const QString resto = Opciones.mid(inicio + Nombre.size() + 1);
    // For the last option there is no comma: indexOf gives -1, and left with a negative length
    // returns the whole text, which is what is wanted here.
    return resto.left(resto.indexOf(QLatin1Char(','))).trimmed();
}

// A component whose rows were written behind it shows them. One read whole
// is read again. One read in blocks reads its first block at its next move,
// as after its own appends: the listing moves to its first row before
// printing, and reading the block now would read it twice.
void MostrarFilasEscritas(TQVNTable &Tabla)
{
    // A closed table shows nothing, so there is nothing to bring up to date, and opening it here
    // would change the state the caller left it in.
    if (!Tabla.Active())
        return;
    // Clearing both end marks is what lets the next move go to the database. Were Eof left set
    // from the time the table was empty, the component could go on taking itself for empty
    // although rows now exist.
    if (Tabla.NumRegistrosBloque() != QLatin1String("100 PERCENT")) {
        Tabla.SetBof(false);
        Tabla.SetEof(false);
        return;
    }
    // This runs while RellenarCabeceraFacturas is being left, possibly because of another
    // exception, so a failure to reopen must not escape and hide or replace the first one.
    try {
        Tabla.Close();
        Tabla.Open();
    } catch (const std::exception &) {
        // Read by whoever opens it next; the rows are written.
    }
}

// Only the start is cut, unlike trimmed(). The heading pieces carry their own leading blank, as in
// " del " or " Su Pedido: ", so whichever piece comes first would otherwise start the printed text
// with a blank.
QString SinBlancosIniciales(const QString &Texto)
{
    qsizetype inicio = 0;
    while (inicio < Texto.size() && Texto[inicio].isSpace())
        ++inicio;
    return Texto.mid(inicio);
}

} // namespace

// Until InicializaParametrosListadoFacturas runs, both ends of the number and customer ranges are
// 0 and the dates are invalid; after it the ranges run from 0 to 999999999 and the dates cover the
// current year.
qint64 NumeroFacturaDesde = 0, NumeroFacturaHasta = 0;
qint64 ClienteFacturaDesde = 0, ClienteFacturaHasta = 0;
QDate FechaFacturaDesde, FechaFacturaHasta;
QString FormatoImpresoFactura, TipoListadoFactura, OpcionesListadoFactura, DatosTicketFactura, ListaImpresionFactura;

// Puts every listing parameter defined above back to its widest or empty value, so that one
// listing's choices do not reach the next. It also clears ImpresionDirectaListado, which is not
// one of the variables defined here. A new parameter has to be added here too.
void InicializaParametrosListadoFacturas()
{
    NumeroFacturaDesde = 0;
    NumeroFacturaHasta = 999999999;
    ClienteFacturaDesde = 0;
    ClienteFacturaHasta = 999999999;
    // The year is read once, so both dates fall in the same year even if the clock passes into a
    // new one between the two assignments.
    const int anio = Clock::Today().year();
    FechaFacturaDesde = QDate(anio, 1, 1);
    FechaFacturaHasta = QDate(anio, 12, 31);
    FormatoImpresoFactura.clear();
    TipoListadoFactura.clear();
    OpcionesListadoFactura.clear();
    DatosTicketFactura.clear();
    ListaImpresionFactura.clear();
    ImpresionDirectaListado = false;
}

const QString &EstructuraCabeceraFactura()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid and later calls cost nothing. The columns therefore cannot vary between runs.
    static const QString texto =
        Estructura(QStringLiteral("Tabla Temporal"), ColumnasCabeceraFactura(), 1, QStringLiteral("NumeroFactura"));
    return texto;
}

const QString &EstructuraLineasFactura()
{
    // The key order matters to the code that looks rows up: the FindKey calls in
    // RellenarLineasAlbaranesFactura pass invoice, line and memo line in exactly this order, with
    // 0 as the memo line that AgregarLinea writes.
    static const QString texto = Estructura(QStringLiteral("Tabla Temporal 1"), ColumnasLineasFactura, 3,
                                            QStringLiteral("NumeroFactura;Linea;LineaMemo"));
    return texto;
}

// Tells whether a customer's emission type is among the kinds ticked for the run; one match is
// enough. "Ambas" goes out with Normal or EMail, and a customer with no type counts as Normal.
// With nothing ticked, or with a type none of the tests knows, the invoice is left out.
bool AceptaTipoEmision(const QString &Tipo, const TTiposEmision &Tipos)
{
    if (Tipos.Normal && (Tipo.isEmpty() || Tipo == u"Normal" || Tipo == u"Ambas" || Tipo.contains(u"Papel")))
        return true;
    // These are whole-text comparisons, unlike the contains() tests around them, so "E-Mail GNE"
    // is not taken for plain e-mail. "Papel+E-Mail GNE", for instance, passes with Normal because
    // of "Papel" and with EMailGNE, but not with EMail.
    if (Tipos.EMail &&
        (Tipo == u"E-Mail" || Tipo == u"Ambas" || Tipo == u"Papel+E-Mail" || Tipo == u"E-Mail Factura-e"))
        return true;
    if (Tipos.EMailGNE && Tipo.contains(u"E-Mail GNE"))
        return true;
    return Tipos.XMLGNE && Tipo.contains(u"XML GNE");
}

TDocumentoFactura::TDocumentoFactura(TQVNTable &Temporal, TQVNTable &LTemporal, TOpcionesDocumentoFactura Opciones)
    : Temporal(Temporal), LTemporal(LTemporal), Opc(std::move(Opciones))
{}

// Looks for the word anywhere in the options text. A provisional document is printed without due
// dates, SCRAP contribution and tax identifiers; each of those places in RellenarCabecera asks
// this method.
bool TDocumentoFactura::Provisional() const
{
    return Opc.Opciones.contains(u"Provisional");
}

// The tables a caller may name: only the invoices' and the note lines' own,
// so an option text never changes what the statements read.
QString TDocumentoFactura::TablaFactura() const
{
    // The option's value is compared without regard to case, and what is returned is one of two
    // fixed names. That matters because SeleccionarFacturas joins the result straight into its
    // SQL, where a table name cannot be a bound value.
    return ValorOpcion(Opc.Opciones, QStringLiteral("TablaFactura")).toUpper() == u"FACTURA2"
               ? QStringLiteral("FACTURA2")
               : QStringLiteral("FACTURA");
}

QString TDocumentoFactura::TablaLAlbaran() const
{
    // "Memo" must be written exactly so; anything else means LALBARAN. The answer is not used as a
    // table name: LeerLineasNotas only uses it to choose the column that links note lines to the
    // invoice.
    return ValorOpcion(Opc.Opciones, QStringLiteral("TablaLAlbaran")) == u"Memo" ? QStringLiteral("Memo")
                                                                                 : QStringLiteral("LALBARAN");
}

// Converts an amount at the invoice's exchange rate, unless the original currency is asked for or
// there is no data module, and then applies the print percentage: with Porcentaje 40, 1000 becomes
// 1000 * 0.40 = 400. The percentage comes after the conversion, and its result is not rounded
// here. Inside the class the bare name Importe finds this method, which is why field values are
// read with ventas::Importe.
Decimal TDocumentoFactura::Importe(const Decimal &Valor, const Decimal &CambioFactura) const
{
    const Decimal base =
        Opc.EnMonedaOriginal || !ModuloDatos ? Valor : ModuloDatos->ValorAlCambio(Valor, CambioFactura);
    return Opc.Porcentaje == 100 ? base : base * Decimal::FromUnits(Opc.Porcentaje, 2);
}

// Works as Importe does, but asks for the conversion with "SinRedondeo". A unit price rounded like
// an amount would lose decimals, and price times quantity would drift from the line's amount.
Decimal TDocumentoFactura::Precio(const Decimal &Valor, const Decimal &CambioFactura) const
{
    const Decimal base = Opc.EnMonedaOriginal || !ModuloDatos
                             ? Valor
                             : ModuloDatos->ValorAlCambio(Valor, CambioFactura, QStringLiteral("SinRedondeo"));
    return Opc.Porcentaje == 100 ? base : base * Decimal::FromUnits(Opc.Porcentaje, 2);
}

// Returns the invoice rows to print, chosen either by the print list or by all the ranges
// together, and then thinned by the customers' emission types. Every field RellenarCabecera reads
// from the invoice must be in this column list: one that is not listed comes back as an empty
// value without any error.
QList<QVariantMap> TDocumentoFactura::SeleccionarFacturas(const TSeleccionFacturas &Seleccion) const
{
    // The columns the document prints or reckons with, not all the invoice's.
    QString sentencia =
        QStringLiteral("SELECT NumeroFactura, Fecha, CodigoCliente, Nombre, RazonSocial, Direccion, CodigoPostal, "
                       "Poblacion, Provincia, Pais, CIF, CodigoAgente, CodigoResponsableCuenta, CodigoFPago, "
                       "CodigoMoneda, Cambio, DtoPPago, RgoFinanciacion, DtoComercial, DtoEspecial, "
                       "PorcentajeRetencionIRPF, ImporteRetencionIRPF, PorcentajeIVA1, PorcentajeIVA2, "
                       "PorcentajeIVA3, PorcentajeRgo1, PorcentajeRgo2, PorcentajeRgo3, NumeroFacturaRectificada, "
                       "ImporteEmbalaje, ImportePortes, Seguros, Fletes, ImporteAnticipo, ImporteDtoComercial, "
                       "ImporteDtoEspecial, ImporteDtoPPago, ImporteRgoFinanciacion, ImporteBruto, BaseImponible1, "
                       "BaseImponible2, BaseImponible3, ImporteIVA1, ImporteIVA2, ImporteIVA3, ImporteRgo1, "
                       "ImporteRgo2, ImporteRgo3, TotalFactura, CodigoEntidad, CodigoSucursal, DigitosControl, "
                       "NumeroCuenta, CodigoIBAN, CodigoSWIFT, EmpresaContable FROM ") +
        TablaFactura() + QStringLiteral("  WHERE ");
    // Stays empty when ranges are used, since their conditions already carry their values; only
    // the numbers of the print list are bound.
    QVariantList valores;
    // A print list replaces the six ranges completely, but not the emission filter further down: a
    // listed invoice can still be dropped because of its customer's type.
    if (!Seleccion.ListaImpresion.trimmed().isEmpty()) {
        const QList<qint64> numeros = NumerosListaImpresion(Seleccion.ListaImpresion);
        // A list with text but no usable number selects nothing. Going on would produce "IN ()",
        // which is not valid SQL, and falling back to the ranges would print invoices nobody
        // listed.
        if (numeros.isEmpty())
            return {};
        QStringList marcas;
        // One mark and one value per number, added together so that they stay in step: three
        // numbers give "NumeroFactura IN (?,?,?)" and three bound values.
        for (qint64 numero : numeros) {
            marcas << QStringLiteral("?");
            valores << numero;
        }
        sentencia += QStringLiteral("NumeroFactura IN (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        // The shared range conditions rewrite every value from what it means.
        sentencia +=
            QStringList{
                CondicionRangoSQL(QStringLiteral("NumeroFactura"), Seleccion.DesdeFactura, Seleccion.HastaFactura,
                                  QStringLiteral("ftInteger")),
                CondicionRangoSQL(QStringLiteral("CodigoCliente"), Seleccion.DesdeCliente, Seleccion.HastaCliente,
                                  QStringLiteral("ftInteger")),
                CondicionRangoSQL(QStringLiteral("CodigoAgente"), Seleccion.DesdeAgente, Seleccion.HastaAgente,
                                  QStringLiteral("ftInteger")),
                CondicionRangoSQL(QStringLiteral("CodigoResponsableCuenta"), Seleccion.DesdeResponsableCuenta,
                                  Seleccion.HastaResponsableCuenta, QStringLiteral("ftInteger")),
                CondicionRangoSQL(QStringLiteral("CodigoFPago"), Seleccion.DesdeFPago, Seleccion.HastaFPago,
                                  QStringLiteral("ftInteger")),
                CondicionRangoSQL(QStringLiteral("Fecha"), Seleccion.DesdeFecha, Seleccion.HastaFecha,
                                  QStringLiteral("ftDateTime")),
            }
                .join(QStringLiteral(" AND "));
    }
    // The statement has no ORDER BY, so the order of the rows, and with it the order in which
    // invoices are filled, is whatever the database returns.
    QList<QVariantMap> facturas = bd::Filas(sentencia, valores);
    // Remembers the type by customer, so a customer with many selected invoices has the
    // instructions read and searched once. An empty type is remembered as well, because the test
    // is for the key and not for the text.
    QHash<qint64, QString> tipos;
    // The emission type sits inside the customer's instructions text, which the SQL above cannot
    // filter on, so the rows are filtered after being read.
    facturas.removeIf([&](const QVariantMap &Factura) {
        const qint64 cliente = Entero(Factura.value(QStringLiteral("CodigoCliente")));
        if (!tipos.contains(cliente))
            tipos.insert(cliente, ValorParametro(QStringLiteral("TipoEmisionFactura"), InstruccionesCliente(cliente)));
        return !AceptaTipoEmision(tipos.value(cliente), Seleccion.Emision);
    });
    return facturas;
}

// Fills both tables for the given invoices and returns how many headers were written. It stops at
// the first cancel or at the first invoice whose due dates cannot be read; the earlier ones stay
// and are counted. The order of the local objects matters, because they are undone in reverse:
// first the writers, then the block that commits, and last the refresh of the components.
int TDocumentoFactura::RellenarCabeceraFacturas(const QList<QVariantMap> &Facturas)
{
    // Whether the works tables are there is asked again at each fill: the module may be installed meanwhile.
    HayObras = true;
    // Lines merged into earlier ones are edited through their component; otherwise a line is written once.
    const bool fusiona =
        Opc.AgruparArticulosConDistintoLote || ParametroFacturacion(QStringLiteral("TieneImpuestoEcologico")) == u"SI";
    // The components show the rows written behind them once the commit is made, whatever ends the fill.
    const auto mostrar = OnScopeExit([this, fusiona] {
        MostrarFilasEscritas(Temporal);
        // When lines are merged they are appended through LTemporal itself, which then already
        // knows its rows. Only rows the writer put in behind the component need showing.
        if (!fusiona)
            MostrarFilasEscritas(LTemporal);
    });
    // The print tables are this run's alone: their rows go in one commit, not one each.
    const TEscrituraEnBloque bloque;
    // Declared after the block so that it is destroyed before it, while the rows it wrote still
    // belong to the open transaction.
    TInsercionTabla cabecera(Temporal);
    // The member points at a local object, so it must not outlive this call. The rollback puts the
    // old pointer back on return, on break and on an exception alike.
    const QScopedValueRollback<TInsercionTabla *> enCabecera(Cabecera, &cabecera);
    std::optional<TInsercionTabla> lineas;
    // The direct writer can only add rows. Merging needs FindKey and Edit on rows already written,
    // so in that case the writer is not created and Lineas stays null.
    if (!fusiona) {
        lineas.emplace(LTemporal);
        // Checks only that both lists have the same length. Two names swapped in CamposLinea would
        // still compile and send values to the wrong columns, so keep the order of TCampoLinea
        // when adding one.
        static_assert(std::size(CamposLinea) == clCampos);
        // Positions are looked up once per fill instead of by name for each value of each line. A
        // column that is not found is kept as a negative position, which PonerLinea handles.
        for (int campo = 0; campo < clCampos; ++campo)
            PosicionesLinea[campo] = lineas->Posicion(QLatin1String(CamposLinea[campo]));
    }
    // A null pointer is the signal the line helpers test to choose the component instead of the
    // writer.
    const QScopedValueRollback<TInsercionTabla *> enLineas(Lineas, lineas ? &*lineas : nullptr);
    int escritas = 0;
    for (const QVariantMap &factura : Facturas) {
        // Lets pending user events run, so that a press of the cancel button is seen by the test
        // just below. It also means other event handlers can run between two invoices, though not
        // in the middle of one.
        QCoreApplication::processEvents();
        // Cancelado is optional: an unset function would throw if called, so it is tested first.
        if (Cancelado && Cancelado())
            break;
        // False means the due dates could not be read. The header has not been recorded at that
        // point and none of its lines has been written, so the failed invoice leaves no partial
        // rows.
        if (!RellenarCabecera(factura))
            break;
        ++escritas;
    }
    return escritas;
}

// Prepares one invoice completely: it sets the per-invoice members, fills the header from the
// invoice, customer, payment, notes and works, writes the lines, and records the header last.
// Returns false, with nothing recorded, only when RellenarVencimientos fails. Database errors in
// other reads leave as exceptions.
bool TDocumentoFactura::RellenarCabecera(const QVariantMap &FacturaLeida)
{
    // NumeroFactura and Cambio are kept beside the row because the line methods and the
    // conversions need them. They must be set before any read of notes or any call that converts
    // with Cambio.
    Factura = FacturaLeida;
    NumeroFactura = Entero(Factura.value(QStringLiteral("NumeroFactura")));
    Cambio = ventas::Importe(Factura.value(QStringLiteral("Cambio")));
    const auto valor = [this](const char *Campo) { return Factura.value(QLatin1String(Campo)); };
    const qint64 cliente = Entero(valor("CodigoCliente"));
    // Cleared for each invoice, because the customer's setting is only applied when it exists;
    // otherwise the previous invoice's value would carry over.
    DetallarRutaEnFactura = false;

    // The same writer serves every invoice, so the row is emptied first; a field this invoice does
    // not set would otherwise keep the value of the one before.
    Cabecera->Vaciar();
    Poner(*Cabecera, QStringLiteral("NumeroFactura"), NumeroFactura);
    // A number typed as the copies wins: "3" gives 3. "Por Cliente" does not convert and gives 1,
    // which stands only until the customer's CopiasFactura replaces it below, or for good if the
    // customer's row is missing.
    bool copiasOk = false;
    const int copias = Opc.NumeroCopias.trimmed().toInt(&copiasOk);
    Poner(*Cabecera, QStringLiteral("NumeroCopias"), copiasOk ? copias : 1);
    Poner(*Cabecera, QStringLiteral("FechaFactura"), valor("Fecha"));
    if (MDFacturacion)
        Poner(*Cabecera, QStringLiteral("FechaOperacion"),
              QDateTime(MDFacturacion->FechaUltimaOperacion(
                            int(NumeroFactura), Opc.Opciones.contains(u"TablaLAlbaran=") ? Opc.Opciones : QString()),
                        QTime(0, 0)));
    for (const char *campo : {"CodigoCliente", "Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion",
                              "Provincia", "Pais", "CIF"})
        Poner(*Cabecera, QLatin1String(campo), valor(campo));

    Poner(*Cabecera, QStringLiteral("Membrete"), MembreteDocumento(Factura));

    // The company's setting is the starting point. The customer's own value replaces it below
    // unless it is empty or "Por Defecto", so this must be read first and again for each invoice.
    CfgLineasAlternativasFactura = ParametroFacturacion(QStringLiteral("LineasAlternativasFactura"));
    const QVariantMap datosCliente = Maestro(QStringLiteral("CLIENTE"), cliente, [cliente] {
        return bd::Fila(
            QStringLiteral("SELECT CopiasFactura, CodigoProveedor, Instrucciones FROM CLIENTE WHERE Codigo = ?"),
            {cliente});
    });
    if (!datosCliente.isEmpty()) {
        const QString instrucciones = Texto(datosCliente.value(QStringLiteral("Instrucciones")));
        if (Opc.NumeroCopias == u"Por Cliente")
            Poner(*Cabecera, QStringLiteral("NumeroCopias"),
                  Entero(datosCliente.value(QStringLiteral("CopiasFactura"))));
        Poner(*Cabecera, QStringLiteral("CodigoProveedor"), datosCliente.value(QStringLiteral("CodigoProveedor")));
        // The format is a parameter in the customer's instructions, with a separate one for PDF
        // output, so the same customer can have one form on paper and another by e-mail.
        Poner(*Cabecera, QStringLiteral("CodigoImpreso"),
              ValorParametro(Opc.SalidaPDF ? QStringLiteral("ImpresoFacturaEMail") : QStringLiteral("ImpresoFactura"),
                             instrucciones));
        const QString lineas = ValorParametro(QStringLiteral("LineasAlternativasFactura"), instrucciones);
        if (!lineas.isEmpty() && lineas != u"Por Defecto")
            CfgLineasAlternativasFactura = lineas;
        const QString ruta = ValorParametro(QStringLiteral("DetallarRutaEnFactura"), instrucciones);
        if (!ruta.isEmpty())
            DetallarRutaEnFactura = ruta == u"SI";
    }

    Poner(*Cabecera, QStringLiteral("CodigoAgente"), valor("CodigoAgente"));
    Poner(*Cabecera, QStringLiteral("NombreAgente"), NombreMaestro(QStringLiteral("AGENTE"), valor("CodigoAgente")));
    Poner(*Cabecera, QStringLiteral("CodigoResponsableCuenta"), valor("CodigoResponsableCuenta"));
    Poner(*Cabecera, QStringLiteral("NombreResponsableCuenta"),
          NombreMaestro(QStringLiteral("RESPCTA"), valor("CodigoResponsableCuenta")));
    Poner(*Cabecera, QStringLiteral("CodigoFPago"), valor("CodigoFPago"));
    // DomiciliacionFactura and VencimientosFactura are read here together with the description
    // because the bank and due-date section further down uses this same row. A missing payment
    // method gives empty values, so neither bank nor due dates are printed.
    const QVariantMap fpago = Maestro(QStringLiteral("FPAGO"), valor("CodigoFPago"), [&valor] {
        return bd::Fila(
            QStringLiteral("SELECT Descripcion, DomiciliacionFactura, VencimientosFactura FROM FPAGO WHERE Codigo = ?"),
            {valor("CodigoFPago")});
    });
    Poner(*Cabecera, QStringLiteral("DescripcionFPago"), Texto(fpago.value(QStringLiteral("Descripcion"))));
    Poner(*Cabecera, QStringLiteral("CodigoMoneda"), valor("CodigoMoneda"));
    // The currency named has to be the one the amounts are in: the invoice's own when nothing is
    // converted, the company's base currency when Importe and Precio convert.
    if (Opc.EnMonedaOriginal) {
        const QVariantMap moneda = Maestro(QStringLiteral("MONEDA"), valor("CodigoMoneda"), [&valor] {
            return FilaCodigo(QStringLiteral("MONEDA"), QStringLiteral("Descripcion, Abreviatura"),
                              valor("CodigoMoneda"));
        });
        Poner(*Cabecera, QStringLiteral("DescripcionMoneda"), Texto(moneda.value(QStringLiteral("Descripcion"))));
        Poner(*Cabecera, QStringLiteral("AbreviaturaMoneda"), Texto(moneda.value(QStringLiteral("Abreviatura"))));
    } else {
        Poner(*Cabecera, QStringLiteral("DescripcionMoneda"), SesionAplicacion.DescripcionMonedaBase);
        Poner(*Cabecera, QStringLiteral("AbreviaturaMoneda"), SesionAplicacion.AbreviaturaMonedaBase);
    }

    for (const char *campo : {"Cambio", "DtoPPago", "RgoFinanciacion", "DtoComercial", "DtoEspecial",
                              "PorcentajeRetencionIRPF", "ImporteRetencionIRPF"})
        PonerImporte(*Cabecera, QLatin1String(campo), ventas::Importe(valor(campo)));
    // Rates go in as text so that an unused one prints as nothing instead of a zero: 10 gives
    // "10%" and 0 gives an empty text.
    for (const char *campo :
         {"PorcentajeIVA1", "PorcentajeIVA2", "PorcentajeIVA3", "PorcentajeRgo1", "PorcentajeRgo2", "PorcentajeRgo3"}) {
        const Decimal tipo = ventas::Importe(valor(campo));
        Poner(*Cabecera, QLatin1String(campo), tipo.IsZero() ? QString() : NumeroTexto(tipo) + QLatin1Char('%'));
    }
    Poner(*Cabecera, QStringLiteral("NumeroFacturaRectificada"), valor("NumeroFacturaRectificada"));

    // Lines of the works invoices invoiced as this one (none while works are not kept here).
    LFactrob.clear();
    // HayObras is set to true at the start of each fill and turned off by the first missing-table
    // error, so a company without works pays for one failed statement per run and not one per
    // invoice. Other SQL errors are passed on.
    if (HayObras) {
        try {
            LFactrob = bd::Filas(QStringLiteral("SELECT L.* FROM LFACTROB L  INNER JOIN FACTROB F      ON "
                                                "F.NumeroFactura = L.NumeroFactura  WHERE F.NumeroFacturaReal "
                                                "<> 0     AND F.NumeroFacturaReal = ?  ORDER BY "
                                                "L.NumeroFactura, L.Linea"),
                                 {NumeroFactura});
        } catch (const sql::SqlError &error) {
            // A company without the works tables has no works lines: not asked again.
            if (error.kind() != sql::SqlError::Kind::MissingObject)
                throw;
            HayObras = false;
        }
    }
    // The header has room for one work only, so it takes that of the first works line; each line
    // carries its own as well.
    if (!LFactrob.isEmpty())
        Poner(*Cabecera, QStringLiteral("CodigoObra"), LFactrob.first().value(QStringLiteral("CodigoObra")));

    // This one read feeds the header's note data, the totals and the printed lines, so all of them
    // speak of the same set of lines. It needs NumeroFactura already set.
    LAlbaran = LeerLineasNotas();

    if (!LAlbaran.isEmpty()) {
        // An invoice can gather several notes, but the header shows transport, packing, order
        // reference and dates of just one: that of the first line in reading order, which depends
        // on OrdenarAlbaranesPorFecha.
        const QVariantMap nota = Nota(LAlbaran.first().NumeroAlbaran);
        if (!nota.isEmpty()) {
            const QString observaciones = Texto(nota.value(QStringLiteral("Observaciones")));
            Poner(*Cabecera, QStringLiteral("CodigoTransporte"), nota.value(QStringLiteral("CodigoTransporte")));
            Poner(*Cabecera, QStringLiteral("NombreTransporte"),
                  NombreMaestro(QStringLiteral("TRANSPRT"), nota.value(QStringLiteral("CodigoTransporte"))));
            for (const char *campo : {"TipoPortes", "SuPedido", "TipoEmbalaje", "Observaciones", "NumeroAlbaran",
                                      "Incoterms", "CodigoDireccionEnvio"})
                Poner(*Cabecera, QLatin1String(campo), nota.value(QLatin1String(campo)));
            Poner(*Cabecera, QStringLiteral("FechaAlbaran"), nota.value(QStringLiteral("Fecha")));
            // The note's remarks can carry marked notices inside the text. The remarks are copied
            // whole to Observaciones, and the parts marked for the note and for the invoice are
            // also put in columns of their own.
            Poner(*Cabecera, QStringLiteral("ObservacionesAlbaran"),
                  ExtraerAviso(QStringLiteral("Observaciones de Albarán="), observaciones));
            Poner(*Cabecera, QStringLiteral("ObservacionesFactura"),
                  ExtraerAviso(QStringLiteral("Observaciones de Factura="), observaciones));
            Poner(*Cabecera, QStringLiteral("PrimerNumeroRegistro"), LAlbaran.first().NumeroRegistro);
        }
    }
    // Quantities belong to lines and are summed line by line; packages and weights belong to the
    // note and are summed once per note. A note of 10 kg with three lines has to add 10, not 30,
    // hence the list of distinct note numbers.
    Decimal cantidad, cantidad2, bultos, pesoNeto, pesoBruto;
    QList<qint64> notas;
    for (const TLineaNota &linea : LAlbaran) {
        if (!notas.contains(linea.NumeroAlbaran))
            notas << linea.NumeroAlbaran;
        cantidad += linea.Cantidad;
        cantidad2 += linea.Cantidad2;
    }
    for (qint64 nota : notas) {
        const QVariantMap fila = Nota(nota);
        bultos += ventas::Importe(fila.value(QStringLiteral("NumeroBultos")));
        pesoNeto += ventas::Importe(fila.value(QStringLiteral("PesoNeto")));
        pesoBruto += ventas::Importe(fila.value(QStringLiteral("PesoBruto")));
    }
    PonerImporte(*Cabecera, QStringLiteral("TotalCantidad"), cantidad);
    PonerImporte(*Cabecera, QStringLiteral("TotalCantidad2"), cantidad2);
    PonerImporte(*Cabecera, QStringLiteral("NumeroBultos"), bultos);
    PonerImporte(*Cabecera, QStringLiteral("PesoNeto"), pesoNeto);
    PonerImporte(*Cabecera, QStringLiteral("PesoBruto"), pesoBruto);

    for (const char *campo : {"ImporteEmbalaje",
                              "ImportePortes",
                              "Seguros",
                              "Fletes",
                              "ImporteAnticipo",
                              "ImporteDtoComercial",
                              "ImporteDtoEspecial",
                              "ImporteDtoPPago",
                              "ImporteRgoFinanciacion",
                              "ImporteBruto",
                              "BaseImponible1",
                              "BaseImponible2",
                              "BaseImponible3",
                              "ImporteIVA1",
                              "ImporteIVA2",
                              "ImporteIVA3",
                              "ImporteRgo1",
                              "ImporteRgo2",
                              "ImporteRgo3",
                              "TotalFactura"})
        PonerImporte(*Cabecera, QLatin1String(campo), Importe(ventas::Importe(valor(campo)), Cambio));
    // TotalFacturaMonedaBase is converted even when the document is printed in its original
    // currency, so it cannot go through Importe, which would skip the conversion. The print
    // percentage still has to be applied, as it is to the other total.
    const Decimal totalBase = ModuloDatos ? ModuloDatos->ValorAlCambio(ventas::Importe(valor("TotalFactura")), Cambio)
                                          : ventas::Importe(valor("TotalFactura"));
    PonerImporte(*Cabecera, QStringLiteral("TotalFacturaMonedaBase"),
                 Opc.Porcentaje == 100 ? totalBase : totalBase * Decimal::FromUnits(Opc.Porcentaje, 2));

    // Two values matter here: "SI" prints the bank account stored in the invoice itself, and "I"
    // prints the account of the company's bank behind the first due date, which
    // RellenarVencimientos looks up.
    const QString domiciliacion = Texto(fpago.value(QStringLiteral("DomiciliacionFactura")));
    const bool vencimientos = !Provisional() && Texto(fpago.value(QStringLiteral("VencimientosFactura"))) == u"SI";
    if (domiciliacion == u"SI") {
        for (const char *campo :
             {"CodigoEntidad", "CodigoSucursal", "DigitosControl", "NumeroCuenta", "CodigoIBAN", "CodigoSWIFT"})
            Poner(*Cabecera, QLatin1String(campo), valor(campo));
        const QVariantMap entidad = bd::Fila(
            QStringLiteral("SELECT NombreEntidad, NombreSucursal, Poblacion FROM ENTIDAD WHERE CodigoEntidad = ? "
                           "AND CodigoSucursal = ?"),
            {valor("CodigoEntidad"), valor("CodigoSucursal")});
        Poner(*Cabecera, QStringLiteral("NombreEntidad"), entidad.value(QStringLiteral("NombreEntidad")));
        Poner(*Cabecera, QStringLiteral("NombreSucursal"), entidad.value(QStringLiteral("NombreSucursal")));
        Poner(*Cabecera, QStringLiteral("PoblacionSucursal"), entidad.value(QStringLiteral("Poblacion")));
    }
    // The method is called for either of its two jobs, the due dates or the bank of "I", and is
    // told which by its arguments. A provisional invoice asks for neither.
    if ((vencimientos || domiciliacion == u"I") && !Provisional() &&
        !RellenarVencimientos(Factura, domiciliacion, vencimientos))
        return false;

    if (ParametroFacturacion(QStringLiteral("TieneImpuestoEcologico")) == u"SI") {
        Decimal eco;
        for (const TLineaNota &linea : LAlbaran)
            if (linea.Linea >= 9000)
                eco += linea.Importe;
        PonerImporte(*Cabecera, QStringLiteral("TotalImpuestoEco"), eco);
    }
    // DatosTicket carries the change and the cash given as named values in a text. If the name is
    // absent or its text is not a number, 0 is written.
    PonerImporte(*Cabecera, QStringLiteral("Vueltas"),
                 TextoADecimal(ValorParametro(QStringLiteral("Vueltas"), Opc.DatosTicket)).value_or(Decimal()));
    PonerImporte(*Cabecera, QStringLiteral("Efectivo"),
                 TextoADecimal(ValorParametro(QStringLiteral("Efectivo"), Opc.DatosTicket)).value_or(Decimal()));
    if (MDObra)
        PonerImporte(*Cabecera, QStringLiteral("ImporteRetencionObra"),
                     MDObra->ImporteRetencionFactura(int(NumeroFactura)));
    Poner(*Cabecera, QStringLiteral("NombreEmpresaSCRAP"), ParametroFacturacion(QStringLiteral("NombreEmpresaSCRAP")));
    Poner(*Cabecera, QStringLiteral("NumeroRegistroSCRAP"),
          ParametroFacturacion(QStringLiteral("NumeroRegistroSCRAP")));
    if (MDFacturacion && !Provisional()) {
        const Decimal scrap = MDFacturacion->CalculaImporteAportacionSCRAP(
            int(NumeroFactura), ParametroFacturacion(QStringLiteral("ModalidadSCRAP")));
        // With no contribution both columns stay empty, so the document prints no sentence about
        // it. The format shows at least two and at most four decimals: 12.5 is written with two,
        // 0.1234 with all four.
        if (!scrap.IsZero()) {
            PonerImporte(*Cabecera, QStringLiteral("ImporteSCRAP"), scrap);
            Poner(*Cabecera, QStringLiteral("TextoSCRAP"),
                  QStringLiteral("Aportación a ") + ParametroFacturacion(QStringLiteral("NombreEmpresaSCRAP")) +
                      QStringLiteral(" según RD 1055/2022 de: ") + FormatFloat(QStringLiteral("#,##0.00##"), scrap) +
                      QStringLiteral(" €"));
        }
    }

    // Tax identifiers: a provisional document carries none. The regimes are
    // read from the company's settings as they stand, as the print run reads them.
    const TRegimenesTributarios regimenes =
        ModuloDatos ? ModuloDatos->RegimenesTributarios() : TRegimenesTributarios{};
    // The values come from a hook that may not be installed, so it is tested before it is called;
    // without it the columns stay empty.
    if (!Provisional() && regimenes.TieneTicketBAI == u"SI" && GanchosTributarios().ValoresTicketBAI) {
        QString id, qr;
        GanchosTributarios().ValoresTicketBAI(int(NumeroFactura), id, qr);
        Poner(*Cabecera, QStringLiteral("IdTicketBAI"), id);
        Poner(*Cabecera, QStringLiteral("QRTicketBAI"), qr);
        // The identifier is cut at its dashes, counting pieces from 0 while the columns count from
        // 1: for "A-B-C-D-E", piece 0 is "A" and goes to IdTicketBAI1, and piece 4 is "E" and goes
        // to IdTicketBAI5.
        for (int parte = 0; parte < 5; ++parte)
            Poner(*Cabecera, QStringLiteral("IdTicketBAI%1").arg(parte + 1),
                  id.isEmpty() ? QString() : ObtenerToken(parte, id, QStringLiteral("-")));
    }
    // The address behind the QR is kept as a document record of the invoice, whose key column is
    // compared as text, hence the number turned into a string. If there is no record, the column
    // is written empty.
    if (!Provisional() && regimenes.TieneSDH == u"SI")
        Poner(*Cabecera, QStringLiteral("QRSDH"),
              Texto(bd::Fila(QStringLiteral("SELECT Ubicacion FROM DOCUTRON  WHERE NombreTabla = 'FACTURA'   AND "
                                            "ClaveTabla = ?   AND Nombre = 'urlQR'"),
                             {QString::number(NumeroFactura)})
                        .value(QStringLiteral("Ubicacion"))));

    // The grouped form writes a single row per note with its total; the other writes every line
    // with its headings, followed by the works lines.
    if (Opc.AgruparAlbaranEnLinea)
        RellenarLineasAgrupadasPorAlbaran();
    else
        RellenarLineasFactura();
    // After the lines: they add their goods codes to it.
    Cabecera->Grabar();
    return true;
}

// Reads the invoice's due dates from accounting and puts into the header the bank of the first
// one, when Domiciliacion is "I", and up to sixteen dates with amounts, when Vencimientos is true.
// Returns false if the due dates cannot be read, which makes the caller stop the run; finding none
// is not a failure.
bool TDocumentoFactura::RellenarVencimientos(const QVariantMap &FacturaLeida, const QString &Domiciliacion,
                                             bool Vencimientos)
{
    const Decimal total = ventas::Importe(FacturaLeida.value(QStringLiteral("TotalFactura")));
    // The table depends on the sign of the total and on whether accounting keeps negative effects
    // as such. The order-number range in the statement goes with that choice: 100 and up in PAGO,
    // up to 100 in the other.
    const QString tabla = TablaEfectosFactura(total, GanchosContabilidad().GestionEfectosNegativos());
    const bool pagos = tabla == u"PAGO";
    const int ejercicio = GanchosContabilidad().GetEjercicio(FechaDe(FacturaLeida.value(QStringLiteral("Fecha"))));
    QList<QVariantMap> efectos;
    try {
        // Table and prefix cannot be bound values, so they are joined into the text; both come
        // from code and from the invoice's accounting company. Year and invoice number identify
        // the effects, and the ordering by NumeroOrden decides which one is first.
        efectos = bd::Filas(QStringLiteral("SELECT CodigoBanco, FechaVencimiento, Importe FROM ") +
                                TMDFacturacion::PrefijoEmpresaContable(
                                    int(Entero(FacturaLeida.value(QStringLiteral("EmpresaContable"))))) +
                                tabla + QStringLiteral(" WHERE Ejercicio = ? AND NumeroEfecto = ? AND NumeroOrden ") +
                                (pagos ? QStringLiteral(">= 100") : QStringLiteral("<= 100")) +
                                QStringLiteral(" ORDER BY NumeroOrden"),
                            {ejercicio, NumeroFactura});
    } catch (const sql::SqlError &) {
        return false;
    }
    // With no effects there is no bank to look up, and first() on an empty list is not allowed, so
    // this test has to stay in front.
    if (Domiciliacion == u"I" && !efectos.isEmpty()) {
        const QVariantMap banco = bd::Fila(
            QStringLiteral("SELECT Nombre, Sucursal, CodigoEntidad, CodigoSucursal, DigitosControl, NumeroCuenta, "
                           "CodigoIBAN, CodigoSWIFT FROM BANCO WHERE Codigo = ?"),
            {efectos.first().value(QStringLiteral("CodigoBanco"))}, bd::SiHayTabla());
        if (!banco.isEmpty()) {
            Poner(*Cabecera, QStringLiteral("NombreEntidad"), banco.value(QStringLiteral("Nombre")));
            Poner(*Cabecera, QStringLiteral("NombreSucursal"), banco.value(QStringLiteral("Sucursal")));
            for (const char *campo :
                 {"CodigoEntidad", "CodigoSucursal", "DigitosControl", "NumeroCuenta", "CodigoIBAN", "CodigoSWIFT"})
                Poner(*Cabecera, QLatin1String(campo), banco.value(QLatin1String(campo)));
        }
    }
    if (!Vencimientos)
        return true;
    // Used for a negative invoice whose effects are not kept as payments: its amounts are printed
    // with the opposite sign. The sign is changed only when writing, so suma below is built from
    // the amounts as they were read.
    const bool negar = total.Sign() < 0 && !pagos;
    Decimal suma;
    // There are sixteen places. With up to sixteen effects each has its own; with more, place 16
    // is filled here and then overwritten by the summary below. That is why only the first fifteen
    // enter suma.
    for (int n = 1; n <= qMin(16, int(efectos.size())); ++n) {
        const QVariantMap &efecto = efectos[n - 1];
        const Decimal importe = Importe(ventas::Importe(efecto.value(QStringLiteral("Importe"))), Cambio);
        if (n <= 15) {
            Poner(*Cabecera, QStringLiteral("CodigoBanco"), efecto.value(QStringLiteral("CodigoBanco")));
            suma += importe;
        }
        Poner(*Cabecera, QStringLiteral("FechaVto%1").arg(n),
              FechaCorta(efecto.value(QStringLiteral("FechaVencimiento"))));
        PonerImporte(*Cabecera, QStringLiteral("ImporteVto%1").arg(n), negar ? -importe : importe);
    }
    // The last place sums up what does not fit. With 20 effects of 100 on a total of 2000 and no
    // advance, fifteen are printed, FechaVto16 says " + 5 Vto(s)" and ImporteVto16 is 2000 - 1500
    // = 500. Taking the rest from the total instead of adding the hidden effects makes the printed
    // amounts close with it.
    if (efectos.size() > 16) {
        Poner(*Cabecera, QStringLiteral("FechaVto16"),
              QStringLiteral(" + ") + QString::number(efectos.size() - 15) + QStringLiteral(" Vto(s)"));
        const Decimal resto =
            Importe(total - ventas::Importe(FacturaLeida.value(QStringLiteral("ImporteAnticipo"))), Cambio) - suma;
        PonerImporte(*Cabecera, QStringLiteral("ImporteVto16"), negar ? -resto : resto);
    }
    return true;
}

// Starts a line row on whichever route is active and sets its key. Each call must be followed by
// GrabarLinea, or by CancelarLinea on failure, before the next one. Linea has to be unused within
// the invoice, since invoice, line and memo line identify the row.
void TDocumentoFactura::AgregarLinea(int Linea)
{
    if (Lineas)
        Lineas->Vaciar();
    else
        LTemporal.Append();
    PonerLinea(clNumeroFactura, NumeroFactura);
    PonerLinea(clLinea, Linea);
    PonerLinea(clLineaMemo, 0);
}

void TDocumentoFactura::PonerLinea(TCampoLinea Campo, const QVariant &Valor)
{
    // Three cases: no writer, so the component's current row is set by name; a writer with a known
    // position, the usual quick way; or a writer without that column, where going by name produces
    // the ordinary error instead of using a negative position.
    if (!Lineas)
        Poner(LTemporal, QLatin1String(CamposLinea[Campo]), Valor);
    else if (PosicionesLinea[Campo] >= 0)
        Lineas->Poner(PosicionesLinea[Campo], Valor);
    else
        Lineas->Poner(QLatin1String(CamposLinea[Campo]), Valor); // raises as for any column the table lacks
}

// The component has its own way of taking a decimal amount, while the writer takes a variant, so
// the value is converted here and the callers need not know which is active.
void TDocumentoFactura::PonerImporteLinea(TCampoLinea Campo, const Decimal &Valor)
{
    if (Lineas)
        PonerLinea(Campo, Valor.ToVariant());
    else
        PonerImporte(LTemporal, QLatin1String(CamposLinea[Campo]), Valor);
}

// For columns that have no entry in TCampoLinea: the works columns and the article codes. It
// searches by name each time, so columns written on every line are better given an entry and a
// position.
void TDocumentoFactura::PonerLinea(const QString &Campo, const QVariant &Valor)
{
    if (Lineas)
        Poner(*Lineas, Campo, Valor);
    else
        Poner(LTemporal, Campo, Valor);
}

void TDocumentoFactura::GrabarLinea()
{
    if (Lineas)
        Lineas->Grabar();
    else
        LTemporal.Post();
}

// Called when a row fails halfway. The component would otherwise stay in insert state with the
// broken row, and the next Append would meet it.
void TDocumentoFactura::CancelarLinea()
{
    // A row of the writer is not written until Grabar; the next one starts empty.
    if (!Lineas)
        LTemporal.Cancel();
}

QVariantMap TDocumentoFactura::Nota(qint64 Numero) const
{
    // A note that does not exist is cached too, as an empty map, so callers test isEmpty() and the
    // database is asked once. Reading a column that is not in the statement below gives an empty
    // value silently; add it there first.
    if (const auto leida = Notas.constFind(Numero); leida != Notas.cend())
        return *leida;
    // The columns the document prints or sums, not the note's sixty-odd.
    return *Notas.insert(Numero, bd::Fila(QStringLiteral("SELECT NumeroAlbaran, Fecha, CodigoCliente, CodigoMoneda, "
                                                         "SuPedido, Observaciones, CodigoTransporte, TipoPortes, "
                                                         "TipoEmbalaje, Incoterms, CodigoDireccionEnvio, NumeroBultos, "
                                                         "PesoNeto, PesoBruto FROM ALBARAN  WHERE NumeroAlbaran = ?"),
                                          {Numero}));
}

QVariantMap TDocumentoFactura::Pedido(qint64 Numero) const
{
    // A line of no order carries 0 or nothing: no order row to read.
    if (Numero == 0)
        return {};
    // The cache matters here because the same order is asked for several times per line: for its
    // reference, for the heading text and for the web number. An order that is not found is
    // remembered as an empty map.
    if (const auto leido = Pedidos.constFind(Numero); leido != Pedidos.cend())
        return *leido;
    return *Pedidos.insert(
        Numero,
        bd::Fila(QStringLiteral("SELECT SuPedido, Fecha, NumeroRegistroWeb FROM PEDIDO  WHERE NumeroRegistro = ?"),
                 {Numero}, bd::SiHayTabla()));
}

// Reads the invoice's note lines in printing order. Both orders end with note and line number, so
// the lines of one note always come together, even when two notes share a date. The headings, the
// grouped rows and the sum per note rely on that.
QList<TDocumentoFactura::TLineaNota> TDocumentoFactura::LeerLineasNotas() const
{
    // For "Memo" the same tables are read, but lines are linked through their provisional invoice
    // number. The column name is one of two literals, so joining it into the statement lets no
    // option text in.
    const bool memo = TablaLAlbaran() == u"Memo";
    const QString columna = memo ? QStringLiteral("NumeroFacturaProvisional") : QStringLiteral("NumeroFactura");
    QList<TLineaNota> lineas;
    bd::Recorrer(
        QStringLiteral("SELECT L.NumeroAlbaran, L.Linea, L.CodigoArticulo, L.Version, L.NumeroLote, L.Descripcion, "
                       "L.DescripcionAmpliada, L.Cantidad, L.Cantidad2, L.Precio, L.Dto1, L.Dto2, L.Dto3, L.Importe, "
                       "L.PorcentajeIVA, L.NumeroBultos, L.NumeroRegistro, L.LineaRegistro, L.NumeroMovimiento, "
                       "A.Fecha   FROM LALBARAN L   JOIN ALBARAN A     ON L.NumeroAlbaran=A.NumeroAlbaran   WHERE L.") +
            columna + QStringLiteral(" = ?") +
            (Opc.OrdenarAlbaranesPorFecha
                 ? QStringLiteral(" ORDER BY L.") + columna + QStringLiteral(", A.Fecha, L.NumeroAlbaran, L.Linea")
                 : QStringLiteral(" ORDER BY L.") + columna + QStringLiteral(", L.NumeroAlbaran, L.Linea")),
        {NumeroFactura}, [&lineas](const sql::Statement &Fila) {
            // Values are taken by position, in the order of the SELECT: 0 is NumeroAlbaran, 13 is
            // Importe, 18 is NumeroMovimiento. A column inserted in the middle shifts all those
            // after it, so add new ones at the end. The note's date, at 19, is not kept here; the
            // lines take it from Nota.
            TLineaNota l;
            l.NumeroAlbaran = Entero(Fila.Value(0));
            l.Linea = int(Entero(Fila.Value(1)));
            l.CodigoArticulo = Texto(Fila.Value(2));
            l.Version = Fila.Value(3);
            l.NumeroLote = Texto(Fila.Value(4));
            l.Descripcion = Texto(Fila.Value(5));
            l.DescripcionAmpliada = Texto(Fila.Value(6));
            l.Cantidad = ventas::Importe(Fila.Value(7));
            l.Cantidad2 = ventas::Importe(Fila.Value(8));
            l.Precio = ventas::Importe(Fila.Value(9));
            l.Dto1 = ventas::Importe(Fila.Value(10));
            l.Dto2 = ventas::Importe(Fila.Value(11));
            l.Dto3 = ventas::Importe(Fila.Value(12));
            l.Importe = ventas::Importe(Fila.Value(13));
            l.PorcentajeIVA = ventas::Importe(Fila.Value(14));
            l.NumeroBultos = ventas::Importe(Fila.Value(15));
            // The order number is kept twice: as read, so that an empty one is printed empty, and
            // as an integer, where empty becomes 0 and Pedido answers without a query.
            l.NumeroRegistro = Fila.Value(16);
            l.NumeroPedido = Entero(l.NumeroRegistro);
            l.LineaRegistro = Fila.Value(17);
            l.NumeroMovimiento = Fila.Value(18);
            lineas.append(std::move(l));
        });
    return lineas;
}

// Returns a master row, calling Leer only the first time a table and code are asked for. The key
// does not include the columns, so whoever reads a table first fixes what later callers find: all
// reads of one table through here must ask for the same columns.
QVariantMap TDocumentoFactura::Maestro(const QString &Tabla, const QVariant &Codigo,
                                       const std::function<QVariantMap()> &Leer) const
{
    const QString clave = Tabla + u'|' + Texto(Codigo);
    if (const auto leida = Maestros.constFind(clave); leida != Maestros.cend())
        return *leida;
    return *Maestros.insert(clave, Leer());
}

// Goes through the same cache as Maestro but reads only Nombre. Do not use it for a table that
// other code reads through Maestro with different columns, such as CLIENTE, FPAGO or MONEDA.
QString TDocumentoFactura::NombreMaestro(const QString &Tabla, const QVariant &Codigo) const
{
    return Texto(Maestro(Tabla, Codigo, [&] {
                     return FilaCodigo(Tabla, QStringLiteral("Nombre"), Codigo);
                 }).value(QStringLiteral("Nombre")));
}

// Gives the bare customer reference: the order's if it has one, otherwise the note's. It is what
// lines are compared by when batches are merged, so it carries no date or web number.
QString TDocumentoFactura::SuPedidoLinea(const TLineaNota &Linea) const
{
    QString referencia = Texto(Nota(Linea.NumeroAlbaran).value(QStringLiteral("SuPedido")));
    const QVariantMap pedido = Pedido(Linea.NumeroPedido);
    if (!pedido.isEmpty() && !Texto(pedido.value(QStringLiteral("SuPedido"))).isEmpty())
        referencia = Texto(pedido.value(QStringLiteral("SuPedido")));
    return referencia;
}

// Gives the text that tells one order from another when headings are decided. For an order with
// reference AB7 and web number 12 it is "AB7 Cesta Web 12", with " del: " and the date after AB7
// if the configuration names FechaPedido. The date is added only when the order has its own
// reference; the note's stands alone.
QString TDocumentoFactura::TextoSuPedidoLinea(const TLineaNota &Linea) const
{
    QString resultado = Texto(Nota(Linea.NumeroAlbaran).value(QStringLiteral("SuPedido")));
    const QVariantMap pedido = Pedido(Linea.NumeroPedido);
    if (pedido.isEmpty())
        return resultado;
    const QString suPedido = Texto(pedido.value(QStringLiteral("SuPedido")));
    if (!suPedido.isEmpty()) {
        resultado = suPedido;
        if (CfgLineasAlternativasFactura.contains(u"FechaPedido"))
            resultado += QStringLiteral(" del: ") + FechaCorta(pedido.value(QStringLiteral("Fecha")));
    }
    const qint64 web = Entero(pedido.value(QStringLiteral("NumeroRegistroWeb")));
    if (web > 0)
        resultado += QStringLiteral(" Cesta Web ") + QString::number(web);
    return resultado;
}

// Writes a row that has only its key, which prints as a blank line. It is only decoration, so a
// failure is swallowed and the invoice goes on.
void TDocumentoFactura::InsertarLineaSeparadora(int &Contador)
{
    try {
        AgregarLinea(Contador);
        GrabarLinea();
    } catch (const std::exception &) {
        CancelarLinea();
    }
    // Advanced even when the row failed: a gap in the numbers does no harm, while a repeated
    // number would clash with the key.
    ++Contador;
}

// Writes the heading of the customer's order for the line about to be printed, or nothing if there
// is neither reference nor web number. As with the separator, a failure only loses the heading.
void TDocumentoFactura::InsertarLineaAlternativa(int &Contador, const TLineaNota &Linea)
{
    if (TextoSuPedidoLinea(Linea).isEmpty())
        return;
    try {
        const QString suNota = Texto(Nota(Linea.NumeroAlbaran).value(QStringLiteral("SuPedido")));
        const QVariantMap pedido = Pedido(Linea.NumeroPedido);
        QString texto;
        QString textoPedido;
        // The configuration is a list joined with "+", and its order is the order of the text.
        // "SuPedido+FechaPedido" for reference AB7 gives " Su Pedido: AB7 del " and the date. The
        // date is only added once a reference has been, so FechaPedido placed before SuPedido adds
        // nothing.
        for (const QString &elemento : CfgLineasAlternativasFactura.split(QLatin1Char('+'))) {
            if (elemento == u"SuPedido") {
                if (!suNota.isEmpty())
                    textoPedido = QStringLiteral(" Su Pedido: ") + suNota;
                // Comes after the note's reference on purpose: the order's own replaces it when
                // there is one.
                if (!pedido.isEmpty() && !Texto(pedido.value(QStringLiteral("SuPedido"))).isEmpty())
                    textoPedido = QStringLiteral(" Su Pedido: ") + Texto(pedido.value(QStringLiteral("SuPedido")));
                texto += textoPedido;
            } else if (elemento == u"FechaPedido") {
                if (!textoPedido.isEmpty() && !pedido.isEmpty())
                    texto += QStringLiteral(" del ") + FechaCorta(pedido.value(QStringLiteral("Fecha")));
            } else if (elemento == u"NumeroRegistroWeb") {
                const qint64 web = Entero(pedido.value(QStringLiteral("NumeroRegistroWeb")));
                if (web > 0)
                    texto += QStringLiteral(" Cesta Web ") + QString::number(web);
            }
        }
        AgregarLinea(Contador);
        PonerLinea(clDescripcion,
                   Traducir(SinBlancosIniciales(texto), Entero(Factura.value(QStringLiteral("CodigoCliente")))));
        GrabarLinea();
        ++Contador;
    } catch (const std::exception &) {
        CancelarLinea();
    }
}

// Writes the row that introduces or stands for a note. Indice must be the first of the note's
// lines in LAlbaran, because the sum runs forward from it. Unlike the separator and the order
// heading, errors are not caught: in the grouped form this row carries the amount.
void TDocumentoFactura::InsertarLineaAlbaran(int &Contador, int Indice)
{
    const qint64 numeroNota = LAlbaran[Indice].NumeroAlbaran;
    const QVariantMap nota = Nota(numeroNota);
    if (nota.isEmpty())
        return;
    QString texto;
    Decimal suma;
    if (Opc.AgruparAlbaranEnLinea) {
        texto = QStringLiteral("Albarán ") + QString::number(numeroNota) + QStringLiteral(" del ") +
                FechaCorta(nota.value(QStringLiteral("Fecha")));
        // Stops at the first line of another note, which is enough because LeerLineasNotas keeps a
        // note's lines together.
        for (int i = Indice; i < LAlbaran.size() && LAlbaran[i].NumeroAlbaran == numeroNota; ++i)
            suma += LAlbaran[i].Importe;
        // Rounded to the decimals of the note's currency while still in that currency; the
        // conversion and the percentage are applied afterwards by Importe.
        if (ModuloDatos)
            suma = RedondearDecimales(
                ModuloDatos->DecimalesMoneda(int(Entero(nota.value(QStringLiteral("CodigoMoneda"))))), suma);
    } else {
        // Elements meant for the order heading, such as SuPedido, are passed over here, since both
        // headings share one configuration. "NumeroAlbaran+FechaAlbaran" for note 123 gives
        // "Albarán 123 del " and its date.
        for (const QString &elemento : CfgLineasAlternativasFactura.split(QLatin1Char('+'))) {
            if (elemento == u"NumeroAlbaran")
                texto += QStringLiteral("Albarán ") + QString::number(numeroNota);
            else if (elemento == u"FechaAlbaran")
                texto += QStringLiteral(" del ") + FechaCorta(nota.value(QStringLiteral("Fecha")));
        }
    }
    AgregarLinea(Contador);
    PonerLinea(clDescripcion,
               Traducir(SinBlancosIniciales(texto), Entero(nota.value(QStringLiteral("CodigoCliente")))));
    if (Opc.AgruparAlbaranEnLinea)
        PonerImporteLinea(clImporte, Importe(suma, Cambio));
    GrabarLinea();
    ++Contador;
}

void TDocumentoFactura::RellenarLineasAgrupadasPorAlbaran()
{
    int contador = 1;
    // A new row starts where the note number changes: for lines of notes 5, 5, 7 the calls are
    // made at indexes 0 and 2, and the rows are numbered 1 and 2.
    for (int i = 0; i < LAlbaran.size(); ++i)
        if (i == 0 || LAlbaran[i].NumeroAlbaran != LAlbaran[i - 1].NumeroAlbaran)
            InsertarLineaAlbaran(contador, i);
}

void TDocumentoFactura::RellenarLineasFactura()
{
    // Must run first: it leaves in ContadorLineas the number from which the works lines go on, and
    // does so even if the invoice has no note lines.
    RellenarLineasAlbaranesFactura();
    RellenarLineasObraFactura();
}

void TDocumentoFactura::RellenarLineasAlbaranesFactura()
{
    // Both lists belong to one invoice. Left over from the previous one, they would offer rows of
    // another invoice for merging and add its goods codes to this header.
    Escritas.clear();
    Mercancias.clear();
    int contador = 1;
    // Eco-tax rows are numbered from 9000 by a counter of their own, so they sort after all the
    // ordinary lines whatever note they come from.
    int contadorEco = 9000;
    qint64 notaAnterior = 0;
    // A marker that differs from any reference expected on a line, so the first line always counts
    // as a change of order and gets its heading.
    QString pedidoAnterior = QStringLiteral("PrimerPedido");
    bool primera = true;
    const bool eco = ParametroFacturacion(QStringLiteral("TieneImpuestoEcologico")) == u"SI";
    const QString composicion = ComposicionDescripcion(QStringLiteral("CfgDescripcionFactura"));
    const qint64 clienteFactura = Entero(Factura.value(QStringLiteral("CodigoCliente")));

    for (int i = 0; i < LAlbaran.size(); ++i) {
        const TLineaNota &linea = LAlbaran[i];
        const qint64 numeroNota = linea.NumeroAlbaran;
        const int numeroLinea = linea.Linea;
        const QString &articulo = linea.CodigoArticulo;
        const Decimal &precioLinea = linea.Precio;
        const Decimal importeLinea = Importe(linea.Importe, Cambio);
        const QVariantMap nota = Nota(numeroNota);

        // An eco-tax line joins the row of its article's earlier eco-tax line.
        if (eco && numeroLinea > 8999) {
            const auto previa = std::find_if(Escritas.cbegin(), Escritas.cend(), [&](const TLineaEscrita &E) {
                return E.Linea >= 9000 && E.CodigoArticulo == articulo;
            });
            // If there is no earlier row, or the table does not find it, the line goes on and is
            // printed as a row of its own, so no amount is lost.
            if (previa != Escritas.cend() && LTemporal.FindKey({NumeroFactura, previa->Linea, 0})) {
                LTemporal.Edit();
                for (const auto &[campo, cantidad] :
                     {std::pair{"Cantidad", linea.Cantidad}, std::pair{"Cantidad2", linea.Cantidad2}})
                    PonerImporte(LTemporal, QLatin1String(campo),
                                 ventas::Importe(LTemporal.FieldByName(QLatin1String(campo))->Value()) + cantidad);
                // importeLinea is already converted and has the percentage applied, like the
                // amount in the row, so the two can be added.
                PonerImporte(LTemporal, QStringLiteral("Importe"),
                             ventas::Importe(LTemporal.FieldByName(QStringLiteral("Importe"))->Value()) + importeLinea);
                LTemporal.Post();
                // A merged line leaves the counters, the previous note and the previous order as
                // they were, because it has printed nothing at this place.
                continue;
            }
        }
        // Lines that differ only in batch join one row while its printed price is the line's.
        if (!articulo.isEmpty() && Opc.AgruparArticulosConDistintoLote) {
            const QString referencia = SuPedidoLinea(linea);
            // The batch is the one thing not compared. The note is, so the same article in two
            // notes keeps two rows, as does a different order reference, description or version.
            // Prices up to 0.00001 apart count as equal.
            const auto previa = std::find_if(Escritas.cbegin(), Escritas.cend(), [&](const TLineaEscrita &E) {
                return E.NumeroAlbaran == numeroNota && E.SuPedido == referencia && E.CodigoArticulo == articulo &&
                       E.DescripcionOriginal == linea.Descripcion && E.Version == Texto(linea.Version) &&
                       (E.Precio - precioLinea).Abs() <= Decimal::FromUnits(1, 5);
            });
            if (previa != Escritas.cend() && LTemporal.FindKey({NumeroFactura, previa->Linea, 0})) {
                LTemporal.Edit();
                SumarLineaAgrupada(LTemporal, linea, importeLinea);
                LTemporal.Post();
                continue;
            }
        }
        // Headings of the note and of the customer's order.
        if (CfgLineasAlternativasFactura != u"NO" && Opc.TipoListado != u"Ticket") {
            const bool sinSeparadora = CfgLineasAlternativasFactura.contains(u"SinLineaSeparadora");
            if (CfgLineasAlternativasFactura.contains(u"Albaran") && numeroNota != notaAnterior) {
                // Forgets the last order at each new note, so that its order heading is printed
                // again under the note's heading even if the order continues from the note before.
                pedidoAnterior = QStringLiteral("PrimerPedido");
                // The first heading of the invoice has nothing above it to be separated from.
                if (!sinSeparadora && !primera)
                    InsertarLineaSeparadora(contador);
                InsertarLineaAlbaran(contador, i);
            }
            if (CfgLineasAlternativasFactura.contains(u"Pedido") && TextoSuPedidoLinea(linea) != pedidoAnterior) {
                // Right after a note heading, numeroNota still differs from notaAnterior, so no
                // blank row comes between the note and its order. Within a note, a change of order
                // gets one.
                if (!sinSeparadora && numeroNota == notaAnterior)
                    InsertarLineaSeparadora(contador);
                InsertarLineaAlternativa(contador, linea);
            }
        }

        // Chosen after the headings, because they move contador on. It is also the number kept in
        // Escritas, by which a later line finds this row.
        const int lineaImpresa = numeroLinea >= 9000 ? contadorEco : contador;
        AgregarLinea(lineaImpresa);
        PonerLinea(clCodigoArticulo, articulo);
        const QString &descripcion = linea.Descripcion;
        const QString &ampliada = linea.DescripcionAmpliada;
        PonerLinea(clDescripcion, DescripcionCompuesta(composicion, descripcion, ampliada));
        PonerLinea(clDescripcionAmpliada, ampliada);
        PonerLinea(clDescripcionOriginal, descripcion);

        PonerLinea(clNumeroLote, LoteLineaImpresa(linea, Opc.AgruparArticulosConDistintoLote));
        PonerLinea(clVersion, linea.Version);

        // The codes are written through a callback, so the shared code need not know whether the
        // row is in the writer or in the component. It also gathers the goods codes in Mercancias,
        // which go to the header after the last line.
        CodigosArticulo.Poner([this](const QString &Campo, const QVariant &Valor) { PonerLinea(Campo, Valor); },
                              Entero(nota.value(QStringLiteral("CodigoCliente"))), articulo, Texto(linea.Version),
                              Mercancias);

        PonerImporteLinea(clCantidad, linea.Cantidad);
        PonerImporteLinea(clCantidad2, linea.Cantidad2);
        PonerImporteLinea(clDto1, linea.Dto1);
        PonerImporteLinea(clDto2, linea.Dto2);
        PonerImporteLinea(clDto3, linea.Dto3);
        // Kept in a variable because the price with tax and the entry in Escritas need the same
        // printed price, not the one read from the note.
        const Decimal precio = Precio(precioLinea, Cambio);
        PonerImporteLinea(clPrecio, precio);
        PonerImporteLinea(clImporte, importeLinea);
        // The net price is worked out from the amount, so it includes all the discounts: 100 for 3
        // units gives 33.3333333333. With quantity 0 there is nothing to divide by and the column
        // stays empty.
        if (!linea.Cantidad.IsZero())
            PonerImporteLinea(clPrecioNeto, importeLinea.Divided(linea.Cantidad, 10));
        PonerLinea(clNumeroAlbaran, numeroNota);
        PonerLinea(clLineaAlbaran, numeroLinea);
        PonerLinea(clFechaAlbaran, nota.value(QStringLiteral("Fecha")));

        // Only lines with an article carry an order reference; a pure text line prints without
        // one, though its order number is still stored below.
        QString suPedido;
        if (!nota.isEmpty() && !articulo.isEmpty())
            suPedido = Texto(nota.value(QStringLiteral("SuPedido")));
        const QVariantMap pedido = Pedido(linea.NumeroPedido);
        if (!pedido.isEmpty() && !articulo.isEmpty()) {
            suPedido = Texto(pedido.value(QStringLiteral("SuPedido")));
            PonerLinea(clNumeroRegistroWeb, pedido.value(QStringLiteral("NumeroRegistroWeb")));
        }
        PonerLinea(clSuPedido, suPedido);
        PonerLinea(clNumeroRegistro, linea.NumeroRegistro);
        PonerLinea(clLineaRegistro, linea.LineaRegistro);
        PonerLinea(clNumeroMovimiento, linea.NumeroMovimiento);
        PonerImporteLinea(clNumeroBultos, linea.NumeroBultos);
        PonerLinea(clCodigoCliente, clienteFactura);
        // The rate is a percentage: 21 gives 1 + 21 * 0.01 = 1.21, so a price of 10 prints as
        // 12.10. It is applied to converted figures and the result is not rounded here.
        const Decimal factorIVA = Decimal(1) + linea.PorcentajeIVA * Decimal::FromUnits(1, 2);
        PonerImporteLinea(clPrecioConIVA, precio * factorIVA);
        PonerImporteLinea(clImporteConIVA, importeLinea * factorIVA);
        GrabarLinea();
        // Recorded only once the row is written, so that merging never aims at a row that is not
        // there. The reference comes from SuPedidoLinea, the same method the comparison above
        // uses.
        Escritas.append(
            {lineaImpresa, numeroNota, SuPedidoLinea(linea), articulo, descripcion, Texto(linea.Version), precio});

        if (numeroLinea >= 9000)
            ++contadorEco;
        else
            ++contador;
        // Set at the end, so that the heading decisions of the next line compare it with the last
        // line really printed.
        notaAnterior = numeroNota;
        pedidoAnterior = TextoSuPedidoLinea(linea);
        primera = false;
    }
    // The next free number: two headings and three lines use 1 to 5 and leave 6. Eco-tax rows do
    // not count, as they have their own numbers.
    ContadorLineas = contador;

    // Still in time, because RellenarCabecera records the header after the lines. Without any code
    // the column is left empty.
    if (!Mercancias.isEmpty())
        Poner(*Cabecera, QStringLiteral("CodigoMercancia"), TextoMercancias(Mercancias));
}

// Prints the works lines that RellenarCabecera left in LFactrob, one row each, with no headings
// and no merging. Amounts and prices go through the same conversion and percentage as the note
// lines, so both kinds agree in one invoice.
void TDocumentoFactura::RellenarLineasObraFactura()
{
    // Works lines continue the invoice's line counter, so no number repeats.
    int contador = ContadorLineas;
    const QString composicion = ComposicionDescripcion(QStringLiteral("CfgDescripcionFactura"));
    const qint64 cliente = Entero(Factura.value(QStringLiteral("CodigoCliente")));
    for (const QVariantMap &obra : LFactrob) {
        const auto valor = [&obra](const char *Campo) { return obra.value(QLatin1String(Campo)); };
        AgregarLinea(contador++);
        // These columns exist only for works and have no entry in TCampoLinea, so they are written
        // by name; the invoice's note lines leave them empty.
        for (const char *campo : {"CodigoObra", "CodigoCapitulo", "CodigoPartida", "LineaPartida", "Unidad"})
            PonerLinea(QLatin1String(campo), valor(campo));
        const QString descripcion = Texto(valor("Descripcion"));
        const QString ampliada = Texto(valor("DescripcionAmpliada"));
        PonerLinea(clDescripcion, DescripcionCompuesta(composicion, descripcion, ampliada));
        PonerLinea(clDescripcionAmpliada, ampliada);
        PonerLinea(clDescripcionOriginal, descripcion);
        const Decimal cantidad = ventas::Importe(valor("Cantidad"));
        const Decimal importe = Importe(ventas::Importe(valor("Importe")), Cambio);
        PonerImporteLinea(clCantidad, cantidad);
        PonerImporteLinea(clDto1, ventas::Importe(valor("Dto1")));
        PonerImporteLinea(clPrecio, Precio(ventas::Importe(valor("Precio")), Cambio));
        PonerImporteLinea(clImporte, importe);
        // As for the note lines, the net price comes from the converted amount, and quantity 0
        // leaves it empty instead of dividing by zero.
        if (!cantidad.IsZero())
            PonerImporteLinea(clPrecioNeto, importe.Divided(cantidad, 10));
        PonerLinea(clCodigoCliente, cliente);
        GrabarLinea();
    }
}

} // namespace qvn
