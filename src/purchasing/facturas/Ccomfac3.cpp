/*
 * Turns one goods receipt into a received supplier invoice, in purchasing and in the accounting
 * register. FacturacionAutomatica asks for the number and date, fills a work table and sets the
 * invoice's header members; ActualizarFacturas then reads that table back through SQL and calls
 * EscribirFactura for each invoice found. There the receipt lines are marked first, and the
 * totals, the register row, the FACTURAC row, the due dates and the Intrastat rows follow inside
 * one transaction. Methods share their results through members such as Totales, NumeroDocumento
 * and Origen, so the order of the steps matters. Failures travel as text, and an empty text means
 * success.
 */
#include "Ccomfac3.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/AperturaTablas.h>
#include <genew/core/InsercionFilas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/MetaClass.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <purchasing/EmpresaContableCompra.h>
#include <purchasing/MDCompras.h>

namespace qvn {

namespace {

// The five columns marked with an asterisk are the ones in the primary index. Since NumeroRegistro
// and Linea close the key, the rows of an invoice sort as 0/0 for the supplier, 57/0 for receipt
// 57, then 57/1, 57/2 for its lines. ActualizarFacturas relies on that order.
const QString EstructuraTemporalFacturaC = QStringLiteral(
    "Tabla Temporal\r\n/C/1/ControlDeshacer/ftString/1/*\r\n/C/2/NumeroFactura/ftString/60/*\r\n"
    "/C/3/CodigoProveedor/ftInteger/0/*\r\n/C/4/NumeroRegistro/ftInteger/0/*\r\n/C/5/Linea/ftSmallint/0/*\r\n"
    "/C/6/Descripcion/ftString/100/\r\n/C/7/Cantidad/ftFloat/0/\r\n/C/8/Precio/ftFloat/0/\r\n"
    "/C/9/Dto1/ftFloat/0/\r\n/C/10/Dto2/ftFloat/0/\r\n/C/11/Dto3/ftFloat/0/\r\n/C/12/Importe/ftFloat/0/\r\n"
    "/C/13/Seleccionado/ftString/1/\r\n"
    "/I/1/<Primary>/ControlDeshacer;NumeroFactura;CodigoProveedor;NumeroRegistro;Linea");

// A value that can't be read as a number, such as the null of an absent column, becomes a default
// Decimal, so the sums and products below need no checks of their own.
Decimal ImporteFacturaC(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// The match is exact, capitals included. EscribirFactura writes Intrastat rows just for these
// three origins.
bool EsOrigenIntrastat(const QString &Origen)
{
    return Origen == u"Intracomunitario" || Origen == u"Inversion SP" || Origen == u"Intracomunitario SP";
}

// The register column a base goes to besides BaseImponible, by the invoice's cost imputation.
QString ColumnaImputacion(const QString &OrigenImputacion, int i)
{
    // The number is the column's suffix, counted from 1: "Gasto" with 2 gives BaseDeducible2.
    const QString n = QString::number(i);
    if (OrigenImputacion == u"Gasto")
        return QStringLiteral("BaseDeducible") + n;
    if (OrigenImputacion == u"Gasto No Deducible")
        return QStringLiteral("BaseNoDeducible") + n;
    if (OrigenImputacion == u"Inversion")
        return QStringLiteral("BaseInversiones") + n;
    // The fallback for every other text, among them the "Compra" that FacturacionAutomatica sets.
    return QStringLiteral("BaseCompras") + n;
}

// A failure of the run: warned, and the reason handed back.
QString FalloFacturaC(const QString &Texto)
{
    MensajeAviso(Texto);
    return Texto;
}

} // namespace

const TMetaClass &TfCCOMFAC3::StaticMetaClass()
{
    // Built at the first call and kept for the life of the process, so the reference handed back
    // stays valid.
    static const TMetaClass meta(QStringLiteral("TfCCOMFAC3"), &TDataModule::StaticMetaClass());
    return meta;
}

TfCCOMFAC3::TfCCOMFAC3(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("fCCOMFAC3"));
    Temporal = new TQVNTable(this);
    Temporal->SetName(QStringLiteral("Temporal"));
    // The handler has an effect only while the table's Filtered is on; FacturacionAutomatica turns
    // it off before writing the invoices.
    Temporal->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) { TemporalFilterRecord(DataSet, Accept); });
    CreacionTablaTemporal();
}

TfCCOMFAC3::~TfCCOMFAC3()
{
    // An exception leaving a destructor would end the program, so a failed close is swallowed
    // here.
    try {
        Temporal->Close();
    } catch (const std::exception &) {
        // The table stays for the next run, which empties it.
    }
}

void TfCCOMFAC3::CreacionTablaTemporal()
{
    // Made once per process and emptied by each run: a module is made for every receipt invoiced.
    AperturaTablaTemporalProcesoOK(*Temporal, EstructuraTemporalFacturaC, SesionAplicacion.CodigoUsuario);
}

// Lets through the supplier and receipt rows, which both carry Linea 0, and hides the article
// lines.
void TfCCOMFAC3::TemporalFilterRecord(TDataSet *DataSet, bool &Accept)
{
    Accept = DataSet->FieldByName(QStringLiteral("Linea"))->AsInteger() == 0;
}

// Invoices what is still free of one receipt, asking the user for the supplier's invoice number
// and date. Returns that number on success. An empty result means no invoice was written, and
// Motivo then holds the reason.
QString TfCCOMFAC3::FacturacionAutomatica(int NumeroRegistro)
{
    Motivo.clear();
    const QVariantMap entrada = bd::Fila(
        QStringLiteral("SELECT NumeroRegistro, Fecha, CodigoProveedor, Cambio FROM ENTRADA WHERE NumeroRegistro = ?"),
        {NumeroRegistro}, bd::SiHayTabla());
    if (entrada.isEmpty()) {
        Motivo = QStringLiteral("No existe el registro de entrada ") + QString::number(NumeroRegistro);
        return {};
    }
    QString numeroFactura;
    MensajePedirTexto(QStringLiteral("Introduzca el Número de Factura del Proveedor:"), numeroFactura);
    // An empty answer ends the run before the work table or any invoice data has been touched.
    if (numeroFactura.isEmpty()) {
        Motivo = FalloFacturaC(QStringLiteral("Número de Factura Incorrecto"));
        return {};
    }
    // Today's date is the starting value of the question; the text that comes back is checked
    // before it is converted further down.
    QString fecha = Clock::Today().toString(QStringLiteral("dd/MM/yyyy"));
    MensajePedirTexto(QStringLiteral("Introduzca la Fecha de Factura del Proveedor:"), fecha);
    if (!EsFechaValida(fecha, QStringLiteral("Fecha Factura"))) {
        Motivo = FalloFacturaC(QStringLiteral("Fecha de Factura Incorrecta"));
        return {};
    }
    const int proveedor = entrada.value(QStringLiteral("CodigoProveedor")).toInt();
    const QVariantMap datosProveedor =
        bd::Fila(QStringLiteral("SELECT PorcentajeRetencionIRPF, Origen FROM PROVEEDR WHERE Codigo = ?"), {proveedor});
    // Kept in a member because EscribirFactura needs it later, both to store it and to work out
    // the amount withheld.
    PorcentajeRetencionIRPF = ImporteFacturaC(datosProveedor.value(QStringLiteral("PorcentajeRetencionIRPF")));

    // The work table: the supplier row, the receipt row and a row per line not yet invoiced.
    {
        // The braces end this object's life before ActualizarFacturas reads the same rows back
        // through SQL.
        TEscrituraEnBloque bloque;
        // The table outlives this object, and ActualizarFacturas takes every row marked with an
        // asterisk as work. Rows left by an earlier run would be invoiced again.
        VaciarTabla(*Temporal);
        // Leaves the new row unposted, so that the caller can still add amounts; each call must be
        // followed by Post. The description is cut to 100 characters, the width of its column.
        const auto fila = [&](int Registro, int Linea, const QString &Descripcion) {
            Temporal->Append();
            Temporal->FieldByName(QStringLiteral("ControlDeshacer"))->SetAsString(QStringLiteral("*"));
            Temporal->FieldByName(QStringLiteral("Seleccionado"))->SetAsString(QStringLiteral("*"));
            Temporal->FieldByName(QStringLiteral("NumeroFactura"))->SetAsString(numeroFactura);
            Temporal->FieldByName(QStringLiteral("CodigoProveedor"))->SetAsInteger(proveedor);
            Temporal->FieldByName(QStringLiteral("NumeroRegistro"))->SetAsInteger(Registro);
            Temporal->FieldByName(QStringLiteral("Linea"))->SetAsInteger(Linea);
            Temporal->FieldByName(QStringLiteral("Descripcion"))->SetAsString(Descripcion.left(100));
        };
        fila(0, 0, QStringLiteral("Proveedor: ") + QString::number(proveedor));
        Temporal->Post();
        fila(NumeroRegistro, 0,
             QStringLiteral("Registro Nº ") + QString::number(NumeroRegistro) + QStringLiteral(" de Fecha ") +
                 entrada.value(QStringLiteral("Fecha")).toDateTime().toString(QStringLiteral("dd/MM/yyyy")));
        Temporal->Post();
        // Null and empty both count as not invoiced. A receipt invoiced in part therefore brings
        // in just the lines that remain.
        for (const QVariantMap &linea :
             bd::Filas(QStringLiteral("SELECT Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Dto1, Dto2, Dto3, "
                                      "Importe FROM LENTRADA WHERE NumeroRegistro = ? AND ISNULL(NumeroFactura, '') = "
                                      "'' ORDER BY Linea"),
                       {NumeroRegistro})) {
            fila(NumeroRegistro, linea.value(QStringLiteral("Linea")).toInt(),
                 linea.value(QStringLiteral("CodigoArticulo")).toString() + QStringLiteral(" - ") +
                     linea.value(QStringLiteral("Descripcion")).toString());
            // The names are the same in LENTRADA and in the work table, so one list serves to read
            // and to write. Null amounts go in as the default Decimal.
            for (const char *campo : {"Cantidad", "Precio", "Dto1", "Dto2", "Dto3", "Importe"})
                Temporal->FieldByName(QString::fromLatin1(campo))
                    ->SetAsBCD(ImporteFacturaC(linea.value(QString::fromLatin1(campo))));
            Temporal->Post();
        }
    }

    // From here to the call of ActualizarFacturas the members that describe the invoice are set.
    // EscribirFactura and GrabarRecibida read them without checking, so they must all have their
    // values first.
    EmpresaContable = SesionAplicacion.CodigoEmpresa;
    FechaFactura = QDateTime(TextoAFechaHora(fecha).ToQDate(), QTime(0, 0));
    // The accounting year comes from the invoice's date, not the receipt's: goods received in
    // December and invoiced in January go into the later date's year.
    ElEjercicio = TMDContabilidad::GetEjercicio(FechaFactura.date());
    NumeroDocumentoContable = QStringLiteral("Auto");
    Origen = datosProveedor.value(QStringLiteral("Origen")).toString().trimmed();
    // A supplier without an origin, or one not found, is treated as domestic. That decides the
    // cash VAT check in GrabarRecibida and rules out Intrastat rows.
    if (Origen.isEmpty())
        Origen = QStringLiteral("Nacional");
    OrigenImputacion = QStringLiteral("Compra");
    Anticipo = false;
    Temporal->SetFiltered(false);
    return ActualizarFacturas() ? numeroFactura : QString();
}

// Groups the rows of the work table into invoices and writes them one by one. Each has its own
// transaction, so if the second fails, the first stays written and the rest aren't tried. With no
// rows at all it returns true without writing anything.
bool TfCCOMFAC3::ActualizarFacturas()
{
    Motivo.clear();
    // The work table in key order: a supplier row opens an invoice, its receipt and line rows follow.
    struct TFacturaTrabajo
    {
        int Proveedor = 0;
        QString Numero;
        QList<qint64> Registros;
        QList<QPair<qint64, int>> Lineas;
    };
    QList<TFacturaTrabajo> facturas;
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT NumeroFactura, CodigoProveedor, NumeroRegistro, Linea FROM ") +
                       Temporal->TableName() +
                       QStringLiteral(" WHERE ControlDeshacer = '*' ORDER BY NumeroFactura, CodigoProveedor, "
                                      "NumeroRegistro, Linea"),
                   {}, ConexionDatabaseGeneral)) {
        const qint64 registro = fila.value(QStringLiteral("NumeroRegistro")).toLongLong();
        const int linea = fila.value(QStringLiteral("Linea")).toInt();
        // For the rows 0/0, 57/0, 57/1 and 57/3 (register/line) the first opens an invoice, the
        // second adds 57 to Registros, and the others add (57,1) and (57,3) to Lineas. Rows that
        // come before any supplier row are passed over.
        if (registro == 0) {
            facturas.append({fila.value(QStringLiteral("CodigoProveedor")).toInt(),
                             fila.value(QStringLiteral("NumeroFactura")).toString(),
                             {},
                             {}});
        } else if (!facturas.isEmpty()) {
            if (linea == 0)
                facturas.last().Registros.append(registro);
            else
                facturas.last().Lineas.append({registro, linea});
        }
    }
    for (const TFacturaTrabajo &f : facturas) {
        // Motivo doubles as the result: empty means the invoice is written, any other text stops
        // the loop and stays for the caller to read.
        Motivo = EscribirFactura(f.Proveedor, f.Numero, f.Registros, f.Lineas);
        if (!Motivo.isEmpty())
            return false;
        // GrabarRecibida left the number in NumeroDocumento. The next invoice overwrites it, so it
        // is shown inside the loop.
        MensajeInformacion(QStringLiteral("¡El número de documento de factura recibida asignado en contabilidad es: ") +
                           QString::number(NumeroDocumento) + QStringLiteral("!"));
    }
    return true;
}

// Leaves the invoice's totals in Totales, worked out over the receipts that the work table holds
// for this supplier and number. The caller must look at Totales.Aviso before using the amounts.
// The work table is read through ConexionDatabaseGeneral, while the receipts and invoices use the
// default connection.
void TfCCOMFAC3::CalcularTotalesFactura(int CodigoProveedor, const QString &NumeroFactura)
{
    QList<qint64> registros;
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT NumeroRegistro FROM ") + Temporal->TableName() +
                       QStringLiteral(" WHERE ControlDeshacer = '*' AND CodigoProveedor = ? AND NumeroFactura = ? "
                                      "AND NumeroRegistro <> 0 AND Linea = 0 ORDER BY NumeroRegistro"),
                   {CodigoProveedor, NumeroFactura}, ConexionDatabaseGeneral))
        registros.append(fila.value(QStringLiteral("NumeroRegistro")).toLongLong());
    Totales = TotalesFacturaC({}, registros, NumeroFactura, Origen);
}

// Writes one invoice whole or not at all, and returns an empty text or the reason it failed. Each
// return on failure after the transaction begins undoes it first; a new step added before
// Finalizar has to do the same.
QString TfCCOMFAC3::EscribirFactura(int CodigoProveedor, const QString &NumeroFactura, const QList<qint64> &Registros,
                                    const QList<QPair<qint64, int>> &Lineas)
{
    try {
        // Nothing to invoice would put an invoice of 0 into the VAT book.
        bool conPortes = false;
        // A receipt with no free lines can still be invoiced for its charges: packing other than
        // 0, or freight other than 0 when TipoPortes is 'En Factura'. Freight of 25 under another
        // type doesn't count. Once one receipt qualifies, the others aren't queried.
        for (const qint64 registro : Registros)
            conPortes = conPortes ||
                        bd::Valor(QStringLiteral("SELECT COUNT(*) FROM ENTRADA WHERE NumeroRegistro = ? AND "
                                                 "(ISNULL(ImporteEmbalaje, 0) <> 0 OR (TipoPortes = 'En Factura' AND "
                                                 "ISNULL(ImportePortes, 0) <> 0))"),
                                  {registro})
                                .toInt() > 0;
        if (Lineas.isEmpty() && !conPortes)
            return FalloFacturaC(QStringLiteral("¡ No hay líneas pendientes de facturar en el registro de entrada !"));

        // Opened after the check above, so a run with nothing to invoice never starts a
        // transaction.
        TTransaccion transaccion;
        // Only lines still free are marked: a line another run invoiced meanwhile fails this one.
        for (const auto &[registro, linea] : Lineas)
            if (bd::Ejecutar(QStringLiteral("UPDATE LENTRADA SET CodigoProveedor = ?, NumeroFactura = ? WHERE "
                                            "NumeroRegistro = ? AND Linea = ? AND (NumeroFactura = '' OR "
                                            "NumeroFactura IS NULL)"),
                             {CodigoProveedor, NumeroFactura, registro, linea}) != 1) {
                transaccion.Deshacer();
                return FalloFacturaC(QStringLiteral("¡La entrada ") + QString::number(registro) +
                                     QStringLiteral(" no ha podido ser marcada con la factura ") + NumeroFactura +
                                     QStringLiteral("!. "));
            }
        // The number must be new for this supplier only; two suppliers may each have an invoice
        // with the same number.
        if (!bd::Fila(QStringLiteral("SELECT 1 AS Hay FROM FACTURAC WHERE CodigoProveedor = ? AND NumeroFactura = ?"),
                      {CodigoProveedor, NumeroFactura})
                 .isEmpty()) {
            transaccion.Deshacer();
            return FalloFacturaC(QStringLiteral("¡ La factura ") + NumeroFactura +
                                 QStringLiteral(" no ha podido ser grabada !"));
        }
        // Comes after the lines are marked, inside the same transaction.
        CalcularTotalesFactura(CodigoProveedor, NumeroFactura);
        if (!Totales.Aviso.isEmpty()) {
            transaccion.Deshacer();
            return FalloFacturaC(Totales.Aviso);
        }
        const QString prefijo = PrefijoEmpresaContableCompra(EmpresaContable);
        // Goes before the FACTURAC row because it assigns NumeroDocumento, which that row stores.
        // Its failures have already been shown to the user, so the text is passed on without a
        // second warning.
        if (const QString fallo = GrabarRecibida(CodigoProveedor, NumeroFactura, prefijo); !fallo.isEmpty()) {
            transaccion.Deshacer();
            return fallo;
        }

        // The name, address and bank details are copied into the invoice, so a later change to the
        // supplier's record leaves the invoice as it was issued.
        const QVariantMap proveedor =
            bd::Fila(QStringLiteral("SELECT * FROM PROVEEDR WHERE Codigo = ?"), {CodigoProveedor});
        const TTotalesFacturaC &t = Totales;
        QVariantMap factura{
            {QStringLiteral("CodigoProveedor"), CodigoProveedor},
            {QStringLiteral("NumeroFactura"), NumeroFactura},
            {QStringLiteral("Ejercicio"), ElEjercicio},
            {QStringLiteral("NumeroDocumento"), NumeroDocumento},
            {QStringLiteral("OrigenImputacion"), OrigenImputacion},
            {QStringLiteral("EmpresaContable"), EmpresaContable},
            {QStringLiteral("Anticipo"), Anticipo ? QStringLiteral("SI") : QStringLiteral("NO")},
            {QStringLiteral("Fecha"), FechaFactura},
            {QStringLiteral("Contabilizada"), QStringLiteral("NO")},
            {QStringLiteral("Origen"), Origen},
            {QStringLiteral("CodigoMoneda"), t.CodigoMoneda},
            {QStringLiteral("PorcentajeRetencionIRPF"), PorcentajeRetencionIRPF.ToVariant()},
        };
        // With several receipts the payment method is that of the last, which is the highest
        // number because the work table is read in key order: of 57 and 60, it is 60's. Without
        // receipts the column is left out of the insert.
        if (!Registros.isEmpty())
            factura.insert(QStringLiteral("CodigoFPago"),
                           bd::Valor(QStringLiteral("SELECT CodigoFPago FROM ENTRADA WHERE NumeroRegistro = ?"),
                                     {Registros.last()}));
        for (const char *campo :
             {"Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "CIF",
              "CodigoEntidad", "CodigoSucursal", "DigitosControl", "NumeroCuenta", "CodigoSWIFT", "CodigoIBAN"})
            factura.insert(QString::fromLatin1(campo), proveedor.value(QString::fromLatin1(campo)));
        // Each column is paired with its total. A new amount needs its line here to reach
        // FACTURAC.
        const std::pair<const char *, Decimal> importes[] = {
            {"Cambio", t.Cambio},
            {"DtoPPago", t.DtoPPago},
            {"RgoFinanciacion", t.RgoFinanciacion},
            {"DtoComercial", t.DtoComercial},
            {"DtoEspecial", t.DtoEspecial},
            {"PorcentajeIVAPortes", t.PorcentajeIVAPortes},
            {"PorcentajeRgoPortes", t.PorcentajeRgoPortes},
            {"ImporteAnticipo", t.ImporteAnticipo},
            {"ImporteBruto", t.ImporteBruto},
            {"ImporteEmbalaje", t.ImporteEmbalaje},
            {"ImportePortes", t.ImportePortes},
            {"ImporteDtoComercial", t.ImporteDtoComercial},
            {"ImporteDtoEspecial", t.ImporteDtoEspecial},
            {"ImporteDtoPPago", t.ImporteDtoPPago},
            {"ImporteRgoFinanciacion", t.ImporteRgoFinanciacion},
            {"TotalFactura", t.TotalFactura},
        };
        for (const auto &[campo, valor] : importes)
            factura.insert(QString::fromLatin1(campo), valor.ToVariant());
        Decimal bases;
        // The arrays count from 0 and the columns from 1. The three bases are added up on the way
        // for the withholding below.
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            factura.insert(QStringLiteral("BaseImponible") + n, t.BaseImponible[i].ToVariant());
            factura.insert(QStringLiteral("PorcentajeIVA") + n, t.PorcentajeIVA[i].ToVariant());
            factura.insert(QStringLiteral("ImporteIVA") + n, t.ImporteIVA[i].ToVariant());
            factura.insert(QStringLiteral("PorcentajeRgo") + n, t.PorcentajeRgo[i].ToVariant());
            factura.insert(QStringLiteral("ImporteRgo") + n, t.ImporteRgo[i].ToVariant());
            bases += t.BaseImponible[i];
        }
        // The withholding applies to the sum of the bases, without VAT, and is rounded once at the
        // end to the decimals in Totales. Bases of 1000 and 200 at 15 % give 1200 * 15 / 100 =
        // 180. It is stored beside TotalFactura and not subtracted here.
        factura.insert(
            QStringLiteral("ImporteRetencionIRPF"),
            RedondearDecimales(t.Decimales, (bases * PorcentajeRetencionIRPF).Divided(Decimal(100), 20)).ToVariant());
        bd::InsertarFila(QStringLiteral("FACTURAC"), factura);

        // By now the marks, the register row and the invoice are all written, and undoing takes
        // back the three together.
        if (!MDCompras) {
            transaccion.Deshacer();
            return FalloFacturaC(QStringLiteral("¡No ha sido posible actualizar la factura!. Motivo: el módulo de "
                                                "compras no está activo."));
        }
        // The invoice is identified by year, document number and company, so the rows that carry
        // those values are inserted before this call.
        if (const QString fallo = MDCompras->CalcularVencimientosFactura(ElEjercicio, NumeroDocumento, EmpresaContable);
            !fallo.isEmpty()) {
            transaccion.Deshacer();
            return FalloFacturaC(QStringLiteral("¡No ha sido posible actualizar la factura!. Motivo: ") + fallo);
        }
        // Needs both an origin from the list and the general setting at "SI". It follows the
        // insert because ActualizarDatosIntrastat reads the exchange rate, charges and total back
        // from FACTURAC.
        if (EsOrigenIntrastat(Origen) &&
            bd::Valor(QStringLiteral("SELECT TOP 1 IntrastatActivado FROM PARAGENE")).toString() == u"SI")
            if (const QString fallo = ActualizarDatosIntrastat(CodigoProveedor, NumeroFactura); !fallo.isEmpty()) {
                transaccion.Deshacer();
                return FalloFacturaC(fallo);
            }
        // Nothing counts as written until this succeeds. Its reason is returned without a warning
        // from here, so the caller finds it in Motivo.
        if (!transaccion.Finalizar())
            return QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
        return {};
    } catch (const sql::SqlError &error) {
        // The transaction object was local to the try block and has already been destroyed when
        // this runs, so there is nothing to undo here.
        return FalloFacturaC(QStringLiteral("¡No ha sido posible actualizar la factura!. Motivo: ") + error.text());
    }
}

// Assigns the document number and adds the invoice to the company's register, the RECIBIDA table
// under the given prefix. It needs Totales and the header members filled and the receipt lines
// already marked. It runs inside the caller's transaction and leaves the undoing to it.
QString TfCCOMFAC3::GrabarRecibida(int CodigoProveedor, const QString &NumeroFactura, const QString &Prefijo)
{
    const QString cuenta =
        bd::Valor(QStringLiteral("SELECT CuentaContable FROM PROVEEDR WHERE Codigo = ?"), {CodigoProveedor})
            .toString()
            .trimmed();
    // A missing account warns but doesn't stop the invoice: the register row is stored with an
    // empty CodigoCuenta.
    if (cuenta.isEmpty())
        MensajeAviso(QStringLiteral("¡El proveedor ") + QString::number(CodigoProveedor) +
                     QStringLiteral(" no tiene cuenta contable asignada!. ") +
                     QStringLiteral("Recuerde hacerlo antes de realizar el enlace contable."));
    QString ivaCaja = QStringLiteral("NO");
    // Cash VAT is considered for domestic invoices alone; for other origins the column stays "NO".
    // Either the company's own regime or the supplier's account is enough, and the account is
    // queried only if the company isn't under that regime.
    if (Origen == u"Nacional") {
        const bool regimenCaja =
            bd::Valor(QStringLiteral("SELECT TOP 1 RegimenIva FROM PARACONT"), {}, bd::SiHayTabla()).toString() ==
            u"Iva de Caja";
        if (regimenCaja ||
            bd::Valor(QStringLiteral("SELECT HaceIvaCaja FROM CUENTA WHERE Codigo = ?"), {cuenta}, bd::SiHayTabla())
                    .toString() == u"SI")
            ivaCaja = QStringLiteral("SI");
    }
    if (!MDContabilidad)
        return FalloFacturaC(QStringLiteral("¡No ha sido posible actualizar la factura!. Motivo: la contabilidad de la "
                                            "empresa no está activa."));
    // The run holds the company's write lock from its first mark on, so the
    // highest number plus one stays free; a number found taken all the same
    // (another range's, a damaged register) ends the run instead of looping.
    NumeroDocumento = MDContabilidad->SiguienteDocumentoCompras(ElEjercicio, EmpresaContable, {});
    if (NumeroDocumento <= 0 || !bd::Fila(QStringLiteral("SELECT 1 AS Hay FROM ") + Prefijo +
                                              QStringLiteral("RECIBIDA WHERE Ejercicio = ? AND NumeroDocumento = ?"),
                                          {ElEjercicio, NumeroDocumento})
                                     .isEmpty()) {
        // Cleared so that the member doesn't keep a number this invoice was never given.
        NumeroDocumento = 0;
        return FalloFacturaC(QStringLiteral("Error: ¡ No ha sido posible asignar el número de documento de la factura "
                                            "recibida en contabilidad !"));
    }
    const TTotalesFacturaC &t = Totales;
    // The operation date is the latest among the receipts whose lines carry this invoice: received
    // on the 3rd and the 9th, it is the 9th. The lines are found by the mark EscribirFactura has
    // just put on them. An invoice of charges alone has no lines, the maximum is null, and the
    // invoice's date is used below.
    const QVariant fechaOperacion =
        bd::Valor(QStringLiteral("SELECT MAX(E.Fecha) FROM LENTRADA L LEFT OUTER JOIN ENTRADA E ON L.NumeroRegistro = "
                                 "E.NumeroRegistro WHERE L.CodigoProveedor = ? AND L.NumeroFactura = ?"),
                  {CodigoProveedor, NumeroFactura});
    QVariantMap recibida{
        {QStringLiteral("Ejercicio"), ElEjercicio},
        {QStringLiteral("NumeroDocumento"), NumeroDocumento},
        {QStringLiteral("Fecha"), FechaFactura},
        {QStringLiteral("FechaOperacion"),
         fechaOperacion.toDateTime().isValid() ? fechaOperacion.toDateTime() : FechaFactura},
        {QStringLiteral("CodigoCuenta"), cuenta},
        {QStringLiteral("NumeroFactura"), NumeroFactura},
        {QStringLiteral("Origen"), Origen},
        {QStringLiteral("IvaCaja"), ivaCaja},
        {QStringLiteral("Anticipo"), Anticipo ? QStringLiteral("SI") : QStringLiteral("NO")},
        {QStringLiteral("CodigoMoneda"), t.CodigoMoneda},
        {QStringLiteral("Cambio"), t.Cambio.ToVariant()},
        {QStringLiteral("ImporteAnticipo"), t.ImporteAnticipo.ToVariant()},
    };
    // Each base is written twice, as BaseImponible and again in the column its imputation selects.
    // A first base of 100 under "Compra" fills BaseImponible1 and BaseCompras1 with 100.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        recibida.insert(QStringLiteral("BaseImponible") + n, t.BaseImponible[i].ToVariant());
        recibida.insert(QStringLiteral("ImporteIVA") + n, t.ImporteIVA[i].ToVariant());
        recibida.insert(QStringLiteral("PorcentajeIVA") + n, t.PorcentajeIVA[i].ToVariant());
        recibida.insert(ColumnaImputacion(OrigenImputacion, i + 1), t.BaseImponible[i].ToVariant());
    }
    bd::InsertarFila(Prefijo + QStringLiteral("RECIBIDA"), recibida);
    return {};
}

// Adds one INTRSTAT row for each invoiced line that qualifies. It has no failure text of its own:
// an SqlError raised here ends in the catch of EscribirFactura.
QString TfCCOMFAC3::ActualizarDatosIntrastat(int CodigoProveedor, const QString &NumeroFactura)
{
    const QVariantMap factura =
        bd::Fila(QStringLiteral("SELECT Cambio, ImporteEmbalaje, ImportePortes, TotalFactura FROM FACTURAC WHERE "
                                "CodigoProveedor = ? AND NumeroFactura = ?"),
                 {CodigoProveedor, NumeroFactura});
    const QVariantMap proveedor =
        bd::Fila(QStringLiteral("SELECT * FROM PROVEEDR WHERE Codigo = ?"), {CodigoProveedor});
    const Decimal cambio = ImporteFacturaC(factura.value(QStringLiteral("Cambio")));
    const Decimal total = ImporteFacturaC(factura.value(QStringLiteral("TotalFactura")));
    const Decimal extras = ImporteFacturaC(factura.value(QStringLiteral("ImporteEmbalaje"))) +
                           ImporteFacturaC(factura.value(QStringLiteral("ImportePortes")));
    QString pais = proveedor.value(QStringLiteral("CodigoPais")).toString().trimmed();
    // "ES" is the fallback in three cases: the supplier has no country code, ModuloDatos isn't
    // there, or the code has no ISO equivalent.
    pais = pais.isEmpty() || !ModuloDatos ? QString() : ModuloDatos->GetCodigoPaisISO(pais);
    if (pais.isEmpty())
        pais = QStringLiteral("ES");
    const QString provincia = bd::Valor(QStringLiteral("SELECT TOP 1 CodigoProvincia FROM PARAGENE")).toString();
    // Both amounts of a row are converted with the rate stored in the invoice; without ModuloDatos
    // they stay as they are.
    const auto alCambio = [&](const Decimal &Valor) {
        return ModuloDatos ? ModuloDatos->ValorAlCambio(Valor, cambio) : Valor;
    };
    // Takes lines with an article, a positive amount and a commodity code. Credits with negative
    // amounts stay out, and the inner join also drops lines whose article isn't in ARTICULO.
    for (const QVariantMap &linea : bd::Filas(
             QStringLiteral("SELECT LE.CodigoArticulo, LE.Cantidad, LE.Importe, A.CodigoMercancia, A.MasaNeta, "
                            "LE.NumeroRegistro, LE.Linea, E.Fecha FROM LENTRADA LE INNER JOIN ARTICULO A ON A.Codigo = "
                            "LE.CodigoArticulo LEFT JOIN ENTRADA E ON E.NumeroRegistro = LE.NumeroRegistro WHERE "
                            "LE.CodigoProveedor = ? AND LE.NumeroFactura = ? AND LE.CodigoArticulo <> '' AND "
                            "LE.Importe > 0 AND ISNULL(A.CodigoMercancia, '') <> '' ORDER BY LE.NumeroRegistro, "
                            "LE.Linea"),
             {CodigoProveedor, NumeroFactura})) {
        // With a line of 200, charges of 50 and an invoice total of 1000, the statistical value
        // below is 200 + 200 * 50 / 1000 = 210, while ImporteFacturado stays at 200 before
        // conversion.
        const Decimal importe = ImporteFacturaC(linea.value(QStringLiteral("Importe")));
        const Decimal cantidad = ImporteFacturaC(linea.value(QStringLiteral("Cantidad")));
        // The line's share of packing and freight; the line alone when the invoice totals nothing.
        const Decimal estadistico = total.IsZero() ? importe : importe + (importe * extras).Divided(total, 20);
        // Year and month come from the receipt, so lines of one invoice can fall into different
        // periods.
        const QDate fecha = linea.value(QStringLiteral("Fecha")).toDateTime().date();
        const QString mercancia = linea.value(QStringLiteral("CodigoMercancia")).toString();
        // DocumentoOrigen joins receipt and line, as in 57/3. The article's net mass is multiplied
        // by the quantity, so 2.5 for 4 units gives 10, and the supplementary units are the
        // quantity brought to no decimals.
        QVariantMap fila{
            {QStringLiteral("TipoTransaccion"), QStringLiteral("Importacion")},
            {QStringLiteral("Ejercicio"), fecha.year()},
            {QStringLiteral("Mes"), fecha.month()},
            {QStringLiteral("NumeroPeriodo"), QStringLiteral("1")},
            {QStringLiteral("Caracter"), QStringLiteral("Normal")},
            {QStringLiteral("DocumentoOrigen"), linea.value(QStringLiteral("NumeroRegistro")).toString() +
                                                    QLatin1Char('/') + linea.value(QStringLiteral("Linea")).toString()},
            {QStringLiteral("CodigoMercancia"), mercancia},
            {QStringLiteral("Descripcion"),
             bd::Valor(QStringLiteral("SELECT Descripcion FROM MERCNCIA WHERE CodigoMercancia = ?"), {mercancia},
                       bd::SiHayTabla())
                 .toString()},
            {QStringLiteral("CodigoProvincia"), provincia},
            {QStringLiteral("PaisOrigen"), pais},
            {QStringLiteral("UnidadSuplementaria"), cantidad.Rescaled(0).ToVariant()},
            {QStringLiteral("MasaNeta"),
             (ImporteFacturaC(linea.value(QStringLiteral("MasaNeta"))) * cantidad).ToVariant()},
            {QStringLiteral("ImporteFacturado"), alCambio(importe).ToVariant()},
            {QStringLiteral("ValorEstadistico"), alCambio(estadistico).ToVariant()},
        };
        // The first name of each pair is the INTRSTAT column and the second the supplier's, which
        // ends in IS.
        for (const auto &[columna, delProveedor] :
             {std::pair{"CodigoEstado", "CodigoEstadoIS"}, std::pair{"CondicionesEntrega", "CondicionesEntregaIS"},
              std::pair{"NaturalezaTransaccion", "NaturalezaTransaccionIS"},
              std::pair{"ModalidadTransporte", "ModalidadTransporteIS"},
              std::pair{"PuertoAeropuerto", "PuertoAeropuertoIS"},
              std::pair{"RegimenEstadistico", "RegimenEstadisticoIS"}})
            fila.insert(QString::fromLatin1(columna), proveedor.value(QString::fromLatin1(delProveedor)));
        // The entry number of the period: the highest plus one, free while the run holds the write lock.
        fila.insert(QStringLiteral("NumeroPartida"),
                    bd::Valor(QStringLiteral("SELECT ISNULL(MAX(NumeroPartida), 0) + 1 FROM INTRSTAT WHERE "
                                             "TipoTransaccion = 'Importacion' AND Ejercicio = ? AND Mes = ? AND "
                                             "NumeroPeriodo = '1' AND Caracter = 'Normal'"),
                              {fecha.year(), fecha.month()}));
        // Inserted before the next line asks for its number, since that query looks at the highest
        // one stored. If the period stands at 7, two lines of the same month get 8 and 9; an empty
        // period starts at 1.
        bd::InsertarFila(QStringLiteral("INTRSTAT"), fila);
    }
    return {};
}

} // namespace qvn
