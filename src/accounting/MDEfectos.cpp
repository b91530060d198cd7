/*
 * Answers questions about receivable and payable bills by querying the database at each call,
 * keeping no results between calls. The grouping methods rest on one another: a kind of bill is
 * reduced to a table name, its number range is read through Parametro, and a situation is passed
 * on to grouped bills only after EsEfectoAgrupacion accepts the reference. The payment period is
 * built in steps: the list of concepts, then the settled and pending sums, then their weighted
 * mean. SQL errors caught here are warned and turned into an empty, zero or false answer.
 */
#include <accounting/MDEfectos.h>

#include <accounting/MDContabilidad.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/rtl/Decimal.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

#include <QStringList>
#include <algorithm>

namespace qvn {

// Holds the instance constructed last; it is null before the first one and again once that
// instance is destroyed.
TMDEfectos *MDEfectos = nullptr;

const TMetaClass &TMDEfectos::StaticMetaClass()
{
    // Built once, on the first call, and linked to the TDataModule metaclass as its parent.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDEfectos"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDEfectos::TMDEfectos(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDEfectos"));
    MDEfectos = this;
    // The module is passed as owner, which is why the destructor does not delete the table.
    // Parametro does not read through it but runs its own query.
    Parametros = new TQVNTable(this);
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARAEFEC"));
}

TMDEfectos::~TMDEfectos()
{
    // If a newer instance has taken over the global pointer, destroying this one must leave it
    // alone.
    if (MDEfectos == this)
        MDEfectos = nullptr;
}

QString TMDEfectos::Parametro(const QString &Campo)
{
    try {
        // The row with the lowest IdRegistro counts. Campo is looked up in the fetched row and
        // never becomes part of the SQL; an unknown column, a null or an empty table all give an
        // empty text.
        return bd::Fila(QStringLiteral("SELECT TOP 1 * FROM PARAEFEC ORDER BY IdRegistro"))
            .value(Campo)
            .toString()
            .trimmed();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

namespace {

// The table of a kind of bill: "COBRO" or "PAGO" in any case; empty for any other.
QString TablaDeTipoEfecto(const QString &Tipo)
{
    // The result is joined into SQL text as a table name, so nothing but these two fixed words may
    // come out. Callers must stop on an empty result.
    const QString tabla = Tipo.trimmed().toUpper();
    return tabla == u"COBRO" || tabla == u"PAGO" ? tabla : QString();
}

// A whole number of a text; -1 for anything else.
int EnteroEfecto(const QString &Texto)
{
    bool ok = false;
    // Text such as "-5" does give -5, so callers test for values below 0 rather than for -1 alone.
    const int valor = Texto.trimmed().toInt(&ok);
    return ok ? valor : -1;
}

} // namespace

bool TMDEfectos::EsEfectoAgrupacion(const QString &Tipo, const QString &Referencia)
{
    // A reference from another century, such as "1999/15/1", is turned down here before any
    // parameter is read.
    if (!Referencia.startsWith(QStringLiteral("20")))
        return false;
    QString referencia = Referencia;
    // "2024;9500;1;" becomes "2024/9500/1". Only one trailing separator is dropped; a second one
    // would leave a fourth, empty part and the reference would be rejected.
    referencia.replace(u';', u'/');
    if (referencia.endsWith(u'/'))
        referencia.chop(1);
    const QStringList partes = referencia.split(u'/');
    if (partes.size() != 3)
        return false;
    for (const QString &parte : partes)
        if (EnteroEfecto(parte) < 0)
            return false;
    const QString tabla = TablaDeTipoEfecto(Tipo);
    if (tabla.isEmpty())
        return false;
    const QString rango =
        Parametro(tabla == u"COBRO" ? QStringLiteral("RangoAgrupacionCobros") : QStringLiteral("RangoAgrupacionPagos"));
    // With the range "9000-9999" the bounds are 9000 and 9999, both included, so 9500 from
    // "2024/9500/1" is accepted. A range without a dash leaves hasta at -1 and gives false.
    const int desde = EnteroEfecto(rango.section(u'-', 0, 0)), hasta = EnteroEfecto(rango.section(u'-', 1, 1));
    const int numero = EnteroEfecto(partes[1]);
    return rango.contains(u'-') && desde >= 0 && hasta >= 0 && desde <= numero && numero <= hasta;
}

int TMDEfectos::SiguienteEfectoAgrupacion(int ElEjercicio, const QString &Tipo)
{
    const QString tabla = TablaDeTipoEfecto(Tipo);
    if (tabla.isEmpty())
        return 0;
    const QString rango =
        Parametro(tabla == u"COBRO" ? QStringLiteral("RangoAgrupacionCobros") : QStringLiteral("RangoAgrupacionPagos"));
    const QString desde = rango.section(u'-', 0, 0).trimmed(), hasta = rango.section(u'-', 1, 1).trimmed();
    // Either bound missing counts as no range at all and gives the same 0 as an unknown kind.
    if (desde.isEmpty() || hasta.isEmpty())
        return 0;
    QString sentencia = QStringLiteral("SELECT MAX(NumeroEfecto) FROM ") + tabla +
                        QStringLiteral(" WHERE NumeroEfecto >= ? AND NumeroEfecto <= ?");
    // The values must stay in the order of the question marks: the two bounds, then the year when
    // the restart condition is added below.
    QVariantList valores{desde, hasta};
    if (Parametro(QStringLiteral("ReinicioContadorEjercicio")) == u"SI") {
        sentencia += QStringLiteral(" AND Ejercicio = ?");
        valores << ElEjercicio;
    }
    try {
        const QVariant maximo = bd::Valor(sentencia, valores);
        // MAX over no rows still returns a row, holding NULL, so the null test is what detects an
        // unused range. With 9000-9999 and 9041 as the highest number the answer is 9042; with no
        // bills it is 9000.
        if (!maximo.isNull() && maximo.isValid())
            return maximo.toInt() + 1;
        // A start that is not a number comes back as -1 and is raised to 0, the value that means
        // no number is available.
        return std::max(EnteroEfecto(desde), 0);
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return 0;
    }
}

bool TMDEfectos::CambiarSituacionEfectosAgrupados(TDataSet *Tabla)
{
    QString nombre;
    // Any other kind of dataset, and a null pointer too, fails both casts and leaves the name
    // empty, which ends below with nothing changed.
    if (const auto *tabla = dynamic_cast<const TQVNTable *>(Tabla))
        nombre = tabla->TableName();
    else if (const auto *consulta = dynamic_cast<const TADOQuery *>(Tabla))
        nombre = TablaDeSentencia(consulta->SQL());
    nombre = nombre.toUpper();
    // The name only has to contain the word, so a qualified name such as "dbo.COBRO" is
    // recognised. COBRO is tested first and wins if both words appear.
    const QString tabla = nombre.contains(QStringLiteral("COBRO"))  ? QStringLiteral("COBRO")
                          : nombre.contains(QStringLiteral("PAGO")) ? QStringLiteral("PAGO")
                                                                    : QString();
    // True here means there was nothing to do, not that bills were updated.
    if (tabla.isEmpty())
        return true;
    // Year, number and order joined by slashes, as in "2024/9500/1", are both the form
    // EsEfectoAgrupacion checks and the text that grouped bills carry in Referencia.
    const QString referencia = Tabla->FieldByName(QStringLiteral("Ejercicio"))->AsString() + u'/' +
                               Tabla->FieldByName(QStringLiteral("NumeroEfecto"))->AsString() + u'/' +
                               Tabla->FieldByName(QStringLiteral("NumeroOrden"))->AsString();
    if (!EsEfectoAgrupacion(tabla, referencia))
        return true;
    try {
        // The update reaches the bills that point to the grouping bill, not the grouping bill
        // itself unless it carries its own reference. The table name is one of two literals; the
        // rest is bound.
        bd::Ejecutar(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Situacion = ? WHERE Referencia = ?"),
                     {Tabla->FieldByName(QStringLiteral("Situacion"))->AsString(), referencia});
        return true;
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return false;
    }
}

Decimal TMDEfectos::ImporteEfectoAlCambio(TDataSet *Tabla)
{
    const Decimal importe = Tabla->FieldByName(QStringLiteral("Importe"))->AsBCD();
    const Decimal cambio = Tabla->FieldByName(QStringLiteral("Cambio"))->AsBCD();
    // The conversion comes before the rounding, so the rounding applies to the base currency
    // amount. Without ModuloDatos the amount is rounded unconverted.
    return RedondearDecimales(SesionAplicacion.DecimalesMonedaBase,
                              ModuloDatos ? ModuloDatos->ValorAlCambio(importe, cambio) : importe);
}

QString TMDEfectos::AbreviaturaMonedaEfecto(TDataSet *Tabla)
{
    return ModuloDatos ? ModuloDatos->AbreviaturaMoneda(Tabla->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger())
                       : QString();
}

QStringList TMDEfectos::DireccionPagoDocumento(const QString &NumeroDocumento)
{
    const QStringList campos{QStringLiteral("Nombre"),    QStringLiteral("RazonSocial"),
                             QStringLiteral("Direccion"), QStringLiteral("CodigoPostal"),
                             QStringLiteral("Poblacion"), QStringLiteral("Provincia")};
    // Every early exit returns six entries, so a caller can index the list without checking its
    // size.
    const QStringList vacia(6);
    // The texts come out in the order of Campos, and a column absent from the row gives an empty
    // text, which keeps the positions fixed.
    const auto valores = [&](const QVariantMap &Fila, const QStringList &Campos) {
        QStringList lista;
        for (const QString &campo : Campos)
            lista << Fila.value(campo).toString();
        return lista;
    };
    const QStringList partes = NumeroDocumento.split(u'/');
    try {
        // QStringList::value gives an empty text for a missing part, so a document with fewer than
        // three parts does not read out of range.
        const QVariantMap efecto = bd::Fila(
            QStringLiteral("SELECT CodigoCuenta, NumeroEfecto FROM COBRO WHERE Ejercicio = ? AND NumeroEfecto = ? AND "
                           "NumeroOrden = ?"),
            {TextoAEntero(partes.value(0)), TextoAEntero(partes.value(1)), TextoAEntero(partes.value(2))});
        if (efecto.isEmpty())
            return vacia;
        // Titulo is renamed Nombre so that the same list of fields serves the account, the invoice
        // and the payment address.
        const QVariantMap cuenta =
            bd::Fila(QStringLiteral("SELECT Titulo AS Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, "
                                    "Provincia, Tipo FROM CUENTA WHERE Codigo = ?"),
                     {efecto.value(QStringLiteral("CodigoCuenta"))});
        if (cuenta.isEmpty())
            return vacia;
        QStringList direccion = valores(cuenta, campos);
        // A payable's own document address is not known: its account's stands.
        const QString lado = cuenta.value(QStringLiteral("Tipo")).toString().trimmed();
        // Only an account whose Tipo is "Debe" or blank goes on to the invoice; any other keeps
        // the account's address.
        if (!lado.isEmpty() && lado != u"Debe")
            return direccion;
        // The bill's number is used as the invoice number. When no invoice has it, the account's
        // address found above is the answer.
        const QVariantMap factura = bd::Fila(
            QStringLiteral("SELECT Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia, CodigoCliente "
                           "FROM FACTURA WHERE NumeroFactura = ?"),
            {efecto.value(QStringLiteral("NumeroEfecto"))}, bd::SiHayTabla());
        if (factura.isEmpty())
            return direccion;
        direccion = valores(factura, campos);
        // Address '1' of type Pago replaces the invoice's address as a whole. Its blank fields
        // stay blank and are not filled from the invoice.
        const QVariantMap pago = bd::Fila(
            QStringLiteral("SELECT Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia FROM DIRCCION "
                           "WHERE CodigoCliente = ? AND Tipo = 'Pago' AND CodigoDireccion = '1'"),
            {factura.value(QStringLiteral("CodigoCliente"))}, bd::SiHayTabla());
        return pago.isEmpty() ? direccion : valores(pago, campos);
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return vacia;
    }
}

bool TMDEfectos::EsEfectoCobroContabilizado(const QString &Situacion)
{
    // The test works by exclusion and matches exactly, so any other text counts as accounted,
    // including an empty one.
    return Situacion != u"Pendiente Aceptar" && Situacion != u"Remesable" && Situacion != u"No Remesable";
}

bool TMDEfectos::EsPagoDeFacturaEmitida(int Ejercicio, int NumeroEfecto, int NumeroOrden)
{
    // Unless the parameter is exactly "SI", the answer is false without reading PAGO.
    if (Parametro(QStringLiteral("GestionEfectosNegativos")) != u"SI")
        return false;
    try {
        const QVariantMap pago = bd::Fila(QStringLiteral("SELECT Importe, NumeroOrden FROM PAGO WHERE Ejercicio = ? "
                                                         "AND NumeroEfecto = ? AND NumeroOrden = ?"),
                                          {Ejercicio, NumeroEfecto, NumeroOrden});
        // Both limits are inclusive: order 100 with amount 0 qualifies, order 99 does not. A null
        // amount reads as 0 and so passes the amount test.
        return !pago.isEmpty() && pago.value(QStringLiteral("Importe")).toDouble() >= 0 &&
               pago.value(QStringLiteral("NumeroOrden")).toInt() >= 100;
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return false;
    }
}

namespace {

// The payment concepts: the accounting parameters' payment and transfer
// concepts when set, and every concept whose role is paying invoices.
QString ConceptosPagoFacturas()
{
    // The -1 keeps the list from ever being empty, because "IN ()" is not valid SQL. Concepts 5
    // and 7 give "-1,5,7"; a repeated code does no harm inside IN. Each code passes through toInt,
    // so only whole numbers reach the statement text.
    QStringList conceptos{QStringLiteral("-1")};
    const QVariantMap parametros =
        bd::Fila(QStringLiteral("SELECT CodigoConceptoPago, CodigoConceptoTransf FROM PARACONT WHERE IdRegistro = 1"));
    for (const QString &campo : {QStringLiteral("CodigoConceptoPago"), QStringLiteral("CodigoConceptoTransf")})
        if (!parametros.value(campo).isNull() && !parametros.value(campo).toString().isEmpty())
            conceptos << QString::number(parametros.value(campo).toInt());
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT Codigo FROM CONCEPTO WHERE Funcion = 'Pagos Facturas'")))
        conceptos << QString::number(fila.value(QStringLiteral("Codigo")).toInt());
    return conceptos.join(u',');
}

// The amount and the weighted days of the supplier bills the statement
// selects: days × amount summed, and the amounts summed.
struct TOperacionesPago
{
    Decimal Ponderado, Total;
    // Bills of 100 at 10 days and 300 at 20 days give Ponderado 7000 and Total 400, hence 17.5
    // days. A zero total gives 0 instead of a division by zero.
    Decimal Ratio() const { return Total.IsZero() ? Decimal() : Ponderado.Divided(Total, 6); }
};

// The operations of received invoices from FechaInicio whose bills are
// settled (Pendientes false: by a payment line within the year) or not yet
// (true: no payment line, or one after the year's end, the days counted to it).
TOperacionesPago OperacionesPago(bool Pendientes, int PlazoLegalPago, const QDate &FechaInicio, const QDate &Inicio,
                                 const QDate &Fin, const QString &Conceptos)
{
    // Builds one half of the union. Bills without a Referencia are matched to payment lines by
    // their own year/number/order, grouped ones by the reference of their grouping bill. The two
    // conditions on C.Referencia exclude each other, so no bill is counted in both halves.
    auto Seleccion = [&](bool Agrupados) {
        // The comma added on both sides closes the last number: without it "2024/15/1" would also
        // match a payment line for "2024/15/10".
        const QString documento =
            Agrupados ? QStringLiteral("'%' + C.Referencia + ',%'")
                      : QStringLiteral("'%' + CAST(C.Ejercicio AS VARCHAR) + '/' + CAST(C.NumeroEfecto AS VARCHAR) + "
                                       "'/' + CAST(C.NumeroOrden AS VARCHAR) + ',%'");
        // Days run from the invoice date plus the legal term. An invoice of 1 March with 60 days
        // falls due on 30 April, so payment on 10 May counts 10 and an earlier payment counts
        // negative. A null or zero Cambio is taken as 1. An invoice without a payable has amount 0
        // and adds nothing to either sum.
        return QStringLiteral("SELECT SUM(ISNULL(C.Importe, 0) * ISNULL(NULLIF(C.Cambio, 0), 1)) AS Importe, "
                              "SUM(DATEDIFF(dd, DATEADD(day, ") +
               QString::number(PlazoLegalPago) + QStringLiteral(", F.Fecha), ") +
               (Pendientes ? QStringLiteral("?") : QStringLiteral("A.Fecha")) +
               QStringLiteral(
                   ")) AS Dias FROM RECIBIDA F "
                   "LEFT OUTER JOIN PAGO C ON C.Ejercicio = F.Ejercicio AND C.NumeroEfecto = F.NumeroDocumento "
                   "LEFT OUTER JOIN APUNTE A ON A.NumeroDocumento + ',' LIKE ") +
               documento + QStringLiteral(" AND A.CodigoCuenta = C.CodigoCuenta AND A.CodigoConcepto IN (") +
               Conceptos + QStringLiteral(") WHERE F.Fecha >= ? ") +
               (Pendientes ? QStringLiteral("AND F.Fecha <= ? ") : QString()) +
               (Agrupados ? QStringLiteral("AND (C.Referencia <> '' AND C.Referencia IS NOT NULL) ")
                          : QStringLiteral("AND (C.Referencia = '' OR C.Referencia IS NULL) ")) +
               (Pendientes ? QStringLiteral("AND (A.NumeroAsiento IS NULL OR A.Fecha > ?) ")
                           : QStringLiteral("AND (A.NumeroAsiento IS NOT NULL AND A.Fecha >= ? AND A.Fecha <= ?) ")) +
               QStringLiteral("GROUP BY C.Ejercicio, C.NumeroEfecto, C.NumeroOrden, F.Fecha");
    };
    // The values follow the question marks of Seleccion and are repeated once for each half of the
    // union. For pending bills they are the date the days run to, the two invoice date limits and
    // the year's end for late payments; for settled ones, the first invoice date and the two
    // payment date limits. A placeholder added or moved there must be matched here.
    QVariantList valores;
    for (int i = 0; i < 2; ++i)
        valores << (Pendientes ? QVariantList{Fin, FechaInicio, Fin, Fin} : QVariantList{FechaInicio, Inicio, Fin});
    TOperacionesPago operaciones;
    // UNION ALL keeps identical rows; a plain UNION would lose one of two bills with the same
    // amount and days.
    for (const QVariantMap &fila :
         bd::Filas(Seleccion(false) + QStringLiteral(" UNION ALL ") + Seleccion(true), valores)) {
        // Amounts are fixed to six decimals before they are added, so the sums run in Decimal and
        // not in floating point.
        const Decimal importe = Decimal::FromDouble(fila.value(QStringLiteral("Importe")).toDouble(), 6);
        operaciones.Ponderado += importe * Decimal(fila.value(QStringLiteral("Dias")).toLongLong());
        operaciones.Total += importe;
    }
    return operaciones;
}

} // namespace

QString TMDEfectos::InfoPeriodoMedioPagoProveedores(int Ejercicio, int PlazoLegalPago, const QDate &FechaInicio)
{
    const QDate inicio(Ejercicio, 1, 1), fin(Ejercicio, 12, 31);
    // The later of the two dates is used, so an earlier FechaInicio is raised to 29 January 2016.
    const QDate desde = std::max(FechaInicio, QDate(2016, 1, 29));
    try {
        // The concepts are read once and shared, so the settled and pending sums judge payment
        // lines by the same list.
        const QString conceptos = ConceptosPagoFacturas();
        const TOperacionesPago pagadas = OperacionesPago(false, PlazoLegalPago, desde, inicio, fin, conceptos);
        const TOperacionesPago pendientes = OperacionesPago(true, PlazoLegalPago, desde, inicio, fin, conceptos);
        const Decimal total = pagadas.Total + pendientes.Total;
        // Each ratio weighs by its own total: 10 days on 300 settled and 30 days on 100 pending
        // give (3000 + 3000) / 400 = 15.
        const Decimal periodo =
            total.IsZero()
                ? Decimal()
                : (pagadas.Ratio() * pagadas.Total + pendientes.Ratio() * pendientes.Total).Divided(total, 6);
        auto Linea = [](const char *Nombre, const Decimal &Valor) {
            return QString::fromLatin1(Nombre) + u'=' + FormatFloat(QStringLiteral("#,##0.00"), Valor) +
                   QStringLiteral("\r\n");
        };
        // A year without operations still returns all five lines, with zero values; only a failed
        // read gives an empty text.
        return Linea("RatioOperacionesPagadas", pagadas.Ratio()) + Linea("ImporteTotalPagosRealizados", pagadas.Total) +
               Linea("RatioOperacionesPendientesPago", pendientes.Ratio()) +
               Linea("ImporteTotalPagosPendientes", pendientes.Total) + Linea("PeriodoMedioPagoProveedores", periodo);
    } catch (const sql::SqlError &Error) {
        // Errors from the concept list and from both sums arrive here, so figures are returned
        // complete or not at all.
        MensajeAviso(Error.text());
        return {};
    }
}

} // namespace qvn
