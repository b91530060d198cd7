/*
 * Fills the two print tables with the purchase invoices of a selection. Rellenar reads the
 * invoices in order and, for each, has RellenarLineas write the line rows first, because the
 * receipt it hands back supplies the transport and packing data of the header. RellenarCabecera
 * then appends the header row and lets RellenarVencimientos complete it before it is posted.
 * Header and lines are tied by supplier and invoice number alone. The tables must already be open
 * on the two structure texts built here, whose column names are the ones the fill writes to.
 */
#include "DocumentoFacturaCompra.h"

#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/rtl/Decimal.h>
#include <purchasing/EmpresaContableCompra.h>
#include <sales/DocumentoVentas.h>

namespace qvn {

using namespace documento;

QString NumeroFacturaCompraDesde, NumeroFacturaCompraHasta;
// The supplier range starts out covering 0 to 999999999, the same bounds as
// TSeleccionFacturasCompra, while the two dates below stay null until somebody sets them.
int ProveedorFacturaCompraDesde = 0, ProveedorFacturaCompraHasta = 999999999;
QDate FechaFacturaCompraDesde, FechaFacturaCompraHasta;

namespace {

// Due dates the header holds; the last slot sums those beyond it.
constexpr int SlotsVencimientoCompra = 6;

// Each entry is a column name, a field type and a size. Most names are also the field names of
// FACTURAC or ENTRADA, and RellenarCabecera copies by that shared name, so a column renamed here
// must be renamed there too. The VAT and surcharge rates are strings because they are stored as
// finished text. So are the due dates: a slot may hold "Vto.2º : " before its date, nine
// characters that leave 11 of the 20, or a count of the remaining ones.
QList<TColumnaTemporal> ColumnasCabeceraFacturaCompra()
{
    QList<TColumnaTemporal> c{
        {"CodigoProveedor", "ftInteger", 0},
        {"NumeroFactura", "ftString", 60},
        {"NumeroCopias", "ftSmallint", 0},
        {"FechaFactura", "ftDateTime", 0},
        {"Nombre", "ftString", 40},
        {"RazonSocial", "ftString", 100},
        {"Direccion", "ftString", 40},
        {"CodigoPostal", "ftString", 20},
        {"Poblacion", "ftString", 40},
        {"Provincia", "ftString", 40},
        {"Pais", "ftString", 40},
        {"CIF", "ftString", 30},
        {"CodigoFPago", "ftSmallint", 0},
        {"DescripcionFPago", "ftString", 40},
        {"CodigoMoneda", "ftSmallint", 0},
        {"DescripcionMoneda", "ftString", 40},
        {"AbreviaturaMoneda", "ftString", 5},
        {"Cambio", "ftFloat", 0},
        {"CodigoTransporte", "ftFloat", 0},
        {"NombreTransporte", "ftString", 40},
        {"NuestroPedido", "ftString", 30},
        {"TipoEmbalaje", "ftString", 30},
        {"NumeroBultos", "ftFloat", 0},
        {"PesoNeto", "ftFloat", 0},
        {"PesoBruto", "ftFloat", 0},
        {"DtoPPago", "ftFloat", 0},
        {"ImporteDtoPPago", "ftFloat", 0},
        {"RgoFinanciacion", "ftFloat", 0},
        {"ImporteRgoFinanciacion", "ftFloat", 0},
        {"DtoComercial", "ftFloat", 0},
        {"ImporteDtoComercial", "ftFloat", 0},
        {"DtoEspecial", "ftFloat", 0},
        {"ImporteDtoEspecial", "ftFloat", 0},
        {"ImporteEmbalaje", "ftFloat", 0},
        {"TipoPortes", "ftString", 10},
        {"ImportePortes", "ftFloat", 0},
        {"ImporteAnticipo", "ftFloat", 0},
        {"ImporteBruto", "ftFloat", 0},
        {"BaseImponible1", "ftFloat", 0},
        {"BaseImponible2", "ftFloat", 0},
        {"BaseImponible3", "ftFloat", 0},
        {"PorcentajeIVA1", "ftString", 10},
        {"PorcentajeIVA2", "ftString", 10},
        {"PorcentajeIVA3", "ftString", 10},
        {"ImporteIVA1", "ftFloat", 0},
        {"ImporteIVA2", "ftFloat", 0},
        {"ImporteIVA3", "ftFloat", 0},
        {"PorcentajeRgo1", "ftString", 10},
        {"PorcentajeRgo2", "ftString", 10},
        {"PorcentajeRgo3", "ftString", 10},
        {"ImporteRgo1", "ftFloat", 0},
        {"ImporteRgo2", "ftFloat", 0},
        {"ImporteRgo3", "ftFloat", 0},
        {"TotalFactura", "ftFloat", 0},
        {"FechaVto1", "ftString", 20},
        {"FechaVto2", "ftString", 20},
        {"FechaVto3", "ftString", 20},
        {"FechaVto4", "ftString", 20},
        {"FechaVto5", "ftString", 20},
        {"FechaVto6", "ftString", 20},
        {"ImporteVto1", "ftFloat", 0},
        {"ImporteVto2", "ftFloat", 0},
        {"ImporteVto3", "ftFloat", 0},
        {"ImporteVto4", "ftFloat", 0},
        {"ImporteVto5", "ftFloat", 0},
        {"ImporteVto6", "ftFloat", 0},
        {"NombreEntidad", "ftString", 40},
        {"NombreSucursal", "ftString", 40},
        {"CodigoEntidad", "ftString", 4},
        {"CodigoSucursal", "ftString", 4},
        {"DigitosControl", "ftString", 2},
        {"NumeroCuenta", "ftString", 10},
        {"CodigoSWIFT", "ftString", 12},
        {"CodigoIBAN", "ftString", 40},
        {"PorcentajeRetencionIRPF", "ftFloat", 0},
        {"ImporteRetencionIRPF", "ftFloat", 0},
    };
    return c;
}

// Linea is the print position counted by RellenarLineas, headings included, and not the line
// number stored in LENTRADA. LineaMemo belongs to the key, yet the fill writes 0 in every row, so
// Linea alone must keep the rows of an invoice apart.
const QList<TColumnaTemporal> ColumnasLineasFacturaCompra{
    {"CodigoProveedor", "ftInteger", 0},
    {"NumeroFactura", "ftString", 60},
    {"Linea", "ftSmallint", 0},
    {"LineaMemo", "ftSmallint", 0},
    {"CodigoArticulo", "ftString", 30},
    {"Descripcion", "ftMemo", 10},
    {"NumeroPlano", "ftString", 30},
    {"Version", "ftString", 6},
    {"Cantidad", "ftFloat", 0},
    {"Cantidad2", "ftFloat", 0},
    {"Precio", "ftFloat", 0},
    {"Dto1", "ftFloat", 0},
    {"Dto2", "ftFloat", 0},
    {"Dto3", "ftFloat", 0},
    {"Importe", "ftFloat", 0},
    {"PrecioNeto", "ftFloat", 0},
    {"NumeroRegistro", "ftInteger", 0},
    {"NuestroPedido", "ftString", 30},
};

// A value that gives no decimal, such as a null field, counts as zero, so the sums, the division
// and the percentages below need no test of their own.
Decimal ImporteListadoCompra(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

} // namespace

// The text is built on the first call and kept for the life of the program, so callers may hold on
// to the reference. The key fields named here are the ones that link a header to its lines; the 2
// matches their number, as the 4 does in the lines' structure.
const QString &EstructuraCabeceraFacturaCompra()
{
    static const QString texto = Estructura(QStringLiteral("Tabla Temporal"), ColumnasCabeceraFacturaCompra(), 2,
                                            QStringLiteral("CodigoProveedor;NumeroFactura"));
    return texto;
}

// The first call reads ColumnasLineasFacturaCompra, a constant set up when the program starts. It
// must therefore not be made while another source file's globals are still being initialised. The
// header's columns come from a function and carry no such condition.
const QString &EstructuraLineasFacturaCompra()
{
    static const QString texto = Estructura(QStringLiteral("Tabla Temporal 1"), ColumnasLineasFacturaCompra, 4,
                                            QStringLiteral("CodigoProveedor;NumeroFactura;Linea;LineaMemo"));
    return texto;
}

// Only references are kept, so both tables must outlive this object.
TDocumentoFacturaCompra::TDocumentoFacturaCompra(TQVNTable &Temporal, TQVNTable &LTemporal)
    : Temporal(Temporal), LTemporal(LTemporal)
{}

int TDocumentoFacturaCompra::Rellenar(const TSeleccionFacturasCompra &s)
{
    int escritas = 0;
    // Dates are compared from midnight of the first day up to, but not including, midnight after
    // the last one, so an invoice with a time of day is not lost. With HastaFecha on 31 January
    // the limit is 1 February at 00:00, and one stamped 31 January 17:45 is in. Invoice numbers
    // are compared as text, where "10" comes before "9".
    for (const QVariantMap &factura :
         bd::Filas(QStringLiteral("SELECT * FROM FACTURAC WHERE CodigoProveedor >= ? AND CodigoProveedor <= ? AND "
                                  "NumeroFactura >= ? AND NumeroFactura <= ? AND Fecha >= ? AND Fecha < ? ORDER BY "
                                  "CodigoProveedor, NumeroFactura"),
                   {s.DesdeProveedor, s.HastaProveedor, s.DesdeFactura, s.HastaFactura,
                    QDateTime(s.DesdeFecha, QTime(0, 0)), QDateTime(s.HastaFecha.addDays(1), QTime(0, 0))})) {
        // The poll comes before anything of the invoice is written, so a cancel never leaves lines
        // without their header. Invoices already written stay in the tables and are counted in the
        // result.
        if (Cancelado && Cancelado())
            break;
        // The lines are written while the argument is evaluated, so they are in LTemporal before
        // the header row is begun.
        RellenarCabecera(factura, RellenarLineas(factura));
        ++escritas;
    }
    return escritas;
}

// Walks the receipt lines of one invoice and puts heading rows in between whenever the receipt or
// the order differs from the previous line. Receipt 120 with order 45 and two articles gives row 1
// "REGISTRO: ", row 2 "N/PEDIDO: " and the articles in rows 3 and 4. If receipt 121 follows with
// the same order, row 5 is its heading and row 6 the article, with no order heading.
QVariantMap TDocumentoFacturaCompra::RellenarLineas(const QVariantMap &Factura)
{
    // The setting says which texts make up a printed description. It is read again for each
    // invoice, and a blank one falls back to the two description fields.
    QString composicion =
        bd::Valor(QStringLiteral("SELECT TOP 1 CfgDescripcionFacturaC FROM PARACCOM"), {}, bd::SiHayTabla())
            .toString()
            .trimmed();
    if (composicion.isEmpty())
        composicion = QStringLiteral("Descripcion+DescripcionAmpliada");
    // These variables live across the whole loop. entrada keeps the receipt in hand, so its lines
    // share one read, and it is also the result once the loop ends. The two "previous" values
    // decide the headings; pedidoAnterior starts empty, so leading lines with no order get no
    // order heading.
    QVariantMap entrada;
    qint64 registroAnterior = 0;
    QString pedidoAnterior;
    int contador = 1;
    // Appends a row with its four key fields and leaves it open: the caller fills in the rest and
    // must post it.
    const auto fila = [&](int Linea) {
        LTemporal.Append();
        Poner(LTemporal, QStringLiteral("CodigoProveedor"), Factura.value(QStringLiteral("CodigoProveedor")));
        Poner(LTemporal, QStringLiteral("NumeroFactura"), Factura.value(QStringLiteral("NumeroFactura")));
        Poner(LTemporal, QStringLiteral("Linea"), Linea);
        Poner(LTemporal, QStringLiteral("LineaMemo"), 0);
    };
    // A heading takes a number from the same counter as the articles, which keeps it in place when
    // the table is sorted by its key. Its article, amounts, receipt and order columns are not
    // written.
    const auto encabezado = [&](const QString &Texto) {
        fila(contador++);
        Poner(LTemporal, QStringLiteral("Descripcion"), Texto);
        LTemporal.Post();
    };
    // The order by receipt matters: headings are decided against the previous line only, so mixed
    // receipts would repeat their headings and be read again each time.
    for (const QVariantMap &linea :
         bd::Filas(QStringLiteral("SELECT * FROM LENTRADA WHERE CodigoProveedor = ? AND NumeroFactura = ? ORDER BY "
                                  "NumeroRegistro, Linea"),
                   {Factura.value(QStringLiteral("CodigoProveedor")), Factura.value(QStringLiteral("NumeroFactura"))},
                   bd::SiHayTabla())) {
        const qint64 registro = Entero(linea.value(QStringLiteral("NumeroRegistro")));
        if (registro != Entero(entrada.value(QStringLiteral("NumeroRegistro"))))
            entrada = bd::Fila(QStringLiteral("SELECT * FROM ENTRADA WHERE NumeroRegistro = ?"), {registro});
        const qint64 numeroPedido = Entero(linea.value(QStringLiteral("NumeroPedido")));
        QString pedido;
        // The line's own order number is used only if PEDIDOC still has that order. Otherwise, or
        // when the number is 0, the text noted on the receipt takes its place.
        if (numeroPedido != 0 && !bd::Fila(QStringLiteral("SELECT NumeroPedido FROM PEDIDOC WHERE NumeroPedido = ?"),
                                           {numeroPedido}, bd::SiHayTabla())
                                      .isEmpty())
            pedido = QString::number(numeroPedido);
        else
            pedido = Texto(entrada.value(QStringLiteral("NuestroPedido")));
        // A receipt that cannot be found prints no heading, but it still becomes the previous one,
        // so its remaining lines do not try again.
        if (registro != registroAnterior && !entrada.isEmpty())
            encabezado(QStringLiteral("REGISTRO: ") + QString::number(registro) + QStringLiteral(" DEL: ") +
                       FechaCorta(entrada.value(QStringLiteral("Fecha"))));
        registroAnterior = registro;
        // The receipt plays no part here: a new receipt with the same order gets no second order
        // heading.
        if (pedido != pedidoAnterior)
            encabezado(QStringLiteral("N/PEDIDO: ") + pedido);
        pedidoAnterior = pedido;

        const QString codigo = Texto(linea.value(QStringLiteral("CodigoArticulo")));
        // An article that is not found leaves an empty map, and the line is still printed, without
        // drawing number or version.
        const QVariantMap articulo =
            bd::Fila(QStringLiteral("SELECT * FROM ARTICULO WHERE Codigo = ?"), {codigo}, bd::SiHayTabla());
        fila(contador++);
        Poner(LTemporal, QStringLiteral("CodigoArticulo"), codigo);
        Poner(LTemporal, QStringLiteral("Descripcion"),
              DescripcionCompuesta(composicion, Texto(linea.value(QStringLiteral("Descripcion"))),
                                   Texto(linea.value(QStringLiteral("DescripcionAmpliada"))),
                                   Texto(articulo.value(QStringLiteral("CodigoGama")))));
        Poner(LTemporal, QStringLiteral("NumeroPlano"), articulo.value(QStringLiteral("NumeroPlano")));
        Poner(LTemporal, QStringLiteral("Version"), articulo.value(QStringLiteral("Version")));
        for (const char *campo : {"Cantidad", "Cantidad2", "Precio", "Dto1", "Dto2", "Dto3", "Importe"})
            PonerImporte(LTemporal, QString::fromLatin1(campo),
                         ImporteListadoCompra(linea.value(QString::fromLatin1(campo))));
        // The net price is worked back from the amount, so it includes whatever discounts the
        // amount does: 10 units for 85 give 8.5, kept to 8 decimals. A quantity of zero gives a
        // price of zero instead of a division by it.
        const Decimal cantidad = ImporteListadoCompra(linea.value(QStringLiteral("Cantidad")));
        PonerImporte(LTemporal, QStringLiteral("PrecioNeto"),
                     cantidad.IsZero()
                         ? Decimal()
                         : ImporteListadoCompra(linea.value(QStringLiteral("Importe"))).Divided(cantidad, 8));
        Poner(LTemporal, QStringLiteral("NumeroRegistro"), registro);
        Poner(LTemporal, QStringLiteral("NuestroPedido"), pedido);
        LTemporal.Post();
    }
    return entrada;
}

// The row stays open from Append to Post, and everything in between writes into it, including
// RellenarVencimientos. Entrada may be empty when the invoice has no receipt lines; the columns
// taken from it are then given null values.
void TDocumentoFacturaCompra::RellenarCabecera(const QVariantMap &Factura, const QVariantMap &Entrada)
{
    Temporal.Append();
    // Only fields with the same name in FACTURAC and in the print table belong in this list.
    // Values pass through as read, so a null stays null here, unlike the line amounts, which
    // become zero.
    for (const char *campo : {"CodigoProveedor",
                              "NumeroFactura",
                              "Nombre",
                              "RazonSocial",
                              "Direccion",
                              "CodigoPostal",
                              "Poblacion",
                              "Provincia",
                              "Pais",
                              "CIF",
                              "CodigoFPago",
                              "CodigoMoneda",
                              "Cambio",
                              "DtoPPago",
                              "ImporteDtoPPago",
                              "RgoFinanciacion",
                              "ImporteRgoFinanciacion",
                              "DtoComercial",
                              "ImporteDtoComercial",
                              "DtoEspecial",
                              "ImporteDtoEspecial",
                              "ImporteEmbalaje",
                              "TipoPortes",
                              "ImportePortes",
                              "ImporteAnticipo",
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
                              "TotalFactura",
                              "CodigoEntidad",
                              "CodigoSucursal",
                              "DigitosControl",
                              "NumeroCuenta",
                              "CodigoSWIFT",
                              "CodigoIBAN",
                              "PorcentajeRetencionIRPF",
                              "ImporteRetencionIRPF"})
        Poner(Temporal, QString::fromLatin1(campo), Factura.value(QString::fromLatin1(campo)));
    Poner(Temporal, QStringLiteral("NumeroCopias"), 1);
    Poner(Temporal, QStringLiteral("FechaFactura"), Factura.value(QStringLiteral("Fecha")));
    // Builds the names PorcentajeIVA1 to 3 and PorcentajeRgo1 to 3, each the same in source and
    // target, and stores the rate as text rather than as a number.
    for (int i = 1; i <= 3; ++i)
        for (const char *tipo : {"PorcentajeIVA", "PorcentajeRgo"}) {
            const QString campo = QString::fromLatin1(tipo) + QString::number(i);
            Poner(Temporal, campo, TextoPorcentaje(ImporteListadoCompra(Factura.value(campo))));
        }
    Poner(Temporal, QStringLiteral("DescripcionFPago"),
          Nombre(QStringLiteral("FPAGO"), QStringLiteral("Descripcion"), Factura.value(QStringLiteral("CodigoFPago"))));
    // One read serves both the description and the abbreviation.
    const QVariantMap moneda = FilaCodigo(QStringLiteral("MONEDA"), QStringLiteral("Descripcion, Abreviatura"),
                                          Factura.value(QStringLiteral("CodigoMoneda")));
    Poner(Temporal, QStringLiteral("DescripcionMoneda"), moneda.value(QStringLiteral("Descripcion")));
    Poner(Temporal, QStringLiteral("AbreviaturaMoneda"), moneda.value(QStringLiteral("Abreviatura")));
    for (const char *campo :
         {"CodigoTransporte", "NuestroPedido", "TipoEmbalaje", "NumeroBultos", "PesoNeto", "PesoBruto"})
        Poner(Temporal, QString::fromLatin1(campo), Entrada.value(QString::fromLatin1(campo)));
    Poner(Temporal, QStringLiteral("NombreTransporte"),
          Nombre(QStringLiteral("TRANSPRT"), QStringLiteral("Nombre"),
                 Entrada.value(QStringLiteral("CodigoTransporte"))));
    // The bank and branch codes must match together. Without a match both names are null, while
    // the codes copied above still print.
    const QVariantMap entidad =
        bd::Fila(QStringLiteral("SELECT NombreEntidad, NombreSucursal FROM ENTIDAD WHERE CodigoEntidad = ? AND "
                                "CodigoSucursal = ?"),
                 {Factura.value(QStringLiteral("CodigoEntidad")), Factura.value(QStringLiteral("CodigoSucursal"))},
                 bd::SiHayTabla());
    Poner(Temporal, QStringLiteral("NombreEntidad"), entidad.value(QStringLiteral("NombreEntidad")));
    Poner(Temporal, QStringLiteral("NombreSucursal"), entidad.value(QStringLiteral("NombreSucursal")));
    // Has to come before Post, since it writes to the header row that is still open.
    RellenarVencimientos(Factura);
    Temporal.Post();
}

// Spreads the payables over the six slots in NumeroOrden order. Up to six, each has its own date
// and amount. With seven, slots 1 to 5 are individual and the sixth reads " + 2 Vto(s)", because 7
// - 5 are left. Slots with no payable are not touched.
void TDocumentoFacturaCompra::RellenarVencimientos(const QVariantMap &Factura)
{
    // The payables carry the invoice's fiscal year, which need not be its date's calendar year.
    const QList<QVariantMap> vencimientos =
        bd::Filas(QStringLiteral("SELECT FechaVencimiento, Importe FROM ") +
                      PrefijoEmpresaContableCompra(Entero(Factura.value(QStringLiteral("EmpresaContable")))) +
                      QStringLiteral("PAGO WHERE Ejercicio = ? AND NumeroEfecto = ? ORDER BY Ejercicio, NumeroEfecto, "
                                     "NumeroOrden"),
                  {Factura.value(QStringLiteral("Ejercicio")), Factura.value(QStringLiteral("NumeroDocumento"))},
                  bd::SiHayTabla());
    // Adds up the amounts already placed in slots, to be taken from the invoice total if the last
    // slot has to stand for several.
    Decimal primeros;
    for (int n = 1; n <= vencimientos.size() && n <= SlotsVencimientoCompra; ++n) {
        const QVariantMap &v = vencimientos[n - 1];
        const QString numero = QString::number(n);
        const QString fecha = FechaCorta(v.value(QStringLiteral("FechaVencimiento")));
        const Decimal importe = ImporteListadoCompra(v.value(QStringLiteral("Importe")));
        // Exactly six payables do not enter here, and the sixth prints like the others. The column
        // names inside are written out with their 6, so a different number of slots means changing
        // them and the header's columns as well.
        if (n == SlotsVencimientoCompra && vencimientos.size() > SlotsVencimientoCompra) {
            Poner(Temporal, QStringLiteral("FechaVto6"),
                  QStringLiteral(" + ") + QString::number(vencimientos.size() - (SlotsVencimientoCompra - 1)) +
                      QStringLiteral(" Vto(s)"));
            // The rest comes from the invoice total and not from the remaining payables, so the
            // six amounts always add up to TotalFactura. With a total of 700 and five payables of
            // 100, the sixth slot shows 200.
            PonerImporte(Temporal, QStringLiteral("ImporteVto6"),
                         ImporteListadoCompra(Factura.value(QStringLiteral("TotalFactura"))) - primeros);
            // Leaves before the common code below, which would overwrite the summary with the
            // sixth payable's own date and amount.
            break;
        }
        // The first slot holds the bare date; the later ones carry their number, as in "Vto.2º : "
        // and the date.
        Poner(Temporal, QStringLiteral("FechaVto") + numero,
              n == 1 ? fecha : QStringLiteral("Vto.") + numero + QStringLiteral("º : ") + fecha);
        PonerImporte(Temporal, QStringLiteral("ImporteVto") + numero, importe);
        primeros += importe;
    }
}

} // namespace qvn
