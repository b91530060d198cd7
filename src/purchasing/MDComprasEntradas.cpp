/*
 * Turns goods receipts and consignment notes into stock movements, and a receipt into its
 * accounting entry. The two movement methods read their line from "Name=Value" text, fill a
 * TDatosMovimiento, let MDAlmacen insert it and store the number it gives on the document line.
 * The accounting method works from the database instead: it deletes the old entry, adds up the
 * lines by purchase account and writes the entry again through MDContabilidad. It opens no
 * transaction of its own, so a false result after the deletion must be undone by the caller.
 */
#include "MDCompras.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Exceptions.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// Both movement methods answer this text on failure, so a result can be told from a movement
// number by how it begins.
const QString TextoMovimientoNoRegistrado = QStringLiteral("Error: Movimiento no registrado. Motivo: ");

QString DatoEntrada(const QString &Datos, const char *Nombre)
{
    return ValorParametro(QString::fromLatin1(Nombre), Datos).trimmed();
}

// A number of the data: 0 for an empty text; a text that is not a number is refused.
Decimal CifraEntrada(const QString &Datos, const char *Nombre)
{
    return TextoADecimal(DatoEntrada(Datos, Nombre)).value_or(Decimal());
}

int EnteroEntrada(const QString &Datos, const char *Nombre)
{
    // A missing, empty or non-integer text gives 0; "12.5" is not cut to 12.
    bool ok = false;
    const int valor = DatoEntrada(Datos, Nombre).toInt(&ok);
    return ok ? valor : 0;
}

// The date part of a regional date (or date-time) text; a text that is not a date raises.
QDateTime FechaEntrada(const QString &Datos, const char *Nombre, bool Obligatoria)
{
    // Everything after the first space is dropped, so a time behind the date plays no part. An
    // empty text is accepted only for an optional date; for a mandatory one it goes on to the
    // conversion.
    const QString texto = DatoEntrada(Datos, Nombre).section(u' ', 0, 0);
    if (texto.isEmpty() && !Obligatoria)
        return {};
    TDateTime fecha;
    if (!TryStrToDateTime(texto, fecha))
        throw EConvertError(QStringLiteral("'") + texto + QStringLiteral("' no es una fecha válida"));
    // Set to midnight, so that the movement's date carries no time of day.
    return QDateTime(fecha.ToQDate(), QTime(0, 0));
}

QDateTime HoraEntrada(const QString &Datos)
{
    const QString texto = DatoEntrada(Datos, "Hora");
    // Times are carried on day zero of TDateTime, so that only the time of day has meaning; an
    // empty text is midnight on that day.
    if (texto.isEmpty())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    TDateTime hora;
    if (!TryStrToDateTime(texto, hora))
        throw EConvertError(QStringLiteral("'") + texto + QStringLiteral("' no es una hora válida"));
    return QDateTime(QDate(1899, 12, 30), hora.ToQTime());
}

// Articles that are really references to another document; their receipt lines make no stock
// movement.
bool EsReferenciaDocumentoEntrada(const QString &Articulo)
{
    return EsReferenciaOF(Articulo) || EsReferenciaOT(Articulo) || EsReferenciaUC(Articulo) || EsReferenciaUE(Articulo);
}

// One of the receipts mask's six values: the concept or the account of a function.
struct TLineaMascara
{
    QString Concepto;
    QString Cuenta;
};

// Whether the line belongs to an invoice already posted (none while purchase invoices are not installed).
bool FacturaContabilizada(const QVariantMap &Linea)
{
    // A line without an invoice number is settled here without a query. The number is looked up
    // together with the supplier, since two suppliers may use the same one.
    const QString factura = Linea.value(QStringLiteral("NumeroFactura")).toString().trimmed();
    return !factura.isEmpty() &&
           bd::Valor(
               QStringLiteral("SELECT Contabilizada FROM FACTURAC WHERE CodigoProveedor = ? AND NumeroFactura = ?"),
               {Linea.value(QStringLiteral("CodigoProveedor")), factura}, bd::SiHayTabla())
                   .toString()
                   .trimmed() == u"SI";
}

} // namespace

Decimal TMDCompras::PrecioMovimientoEntrada(const Decimal &Precio, const Decimal &Importe, const Decimal &Cantidad,
                                            bool HayDescuento, const Decimal &Cambio)
{
    // Without discounts the line price at the rate is already the unit price. With them the price
    // comes from the amount, which has the discounts in it: 90 at the rate over a quantity of 10
    // gives 9, to six decimals.
    if (!HayDescuento)
        return ModuloDatos->ValorAlCambio(Precio, Cambio);
    // A line without quantity has no unit price, and the division below would fail.
    if (Cantidad.IsZero())
        return Decimal();
    return ModuloDatos->ValorAlCambio(Importe, Cambio).Divided(Cantidad.Abs(), 6);
}

QString TMDCompras::InsertarMovimientoRegistroEntrada(const QString &Datos, const QString &Opciones)
{
    const QString articulo = DatoEntrada(Datos, "CodigoArticulo");
    if (EsReferenciaDocumentoEntrada(articulo) || !MDAlmacen)
        return {};
    TDatosMovimiento movimiento;
    movimiento.CodigoArticulo = articulo;
    // The dates and the time are converted before InsertarMovimiento is called, so a text that
    // cannot be read raises while the database is still untouched.
    movimiento.Fecha = FechaEntrada(Datos, "Fecha", true);
    movimiento.Hora = HoraEntrada(Datos);
    movimiento.FechaCaducidad = FechaEntrada(Datos, "FechaCaducidad", false);
    // An article bought in an alternative unit is moved by Cantidad2, and its price must then come
    // from the amount, as if there were a discount. An amount of 50 for a Cantidad of 10 and a
    // Cantidad2 of 25 gives a price of 2, not 5.
    const bool alternativa = MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Compra"));
    const Decimal cantidad = CifraEntrada(Datos, alternativa ? "Cantidad2" : "Cantidad");
    // The sign chooses the type, and the movement itself carries absolute figures: a quantity of
    // -5 becomes an "SDC" of 5.
    movimiento.TipoMovimiento = cantidad.Sign() < 0 ? QStringLiteral("SDC") : QStringLiteral("EC");
    const Decimal cambio = CifraEntrada(Datos, "Cambio");
    const Decimal importe = CifraEntrada(Datos, "Importe");
    const bool descuento = alternativa || !CifraEntrada(Datos, "Dto1").IsZero() ||
                           !CifraEntrada(Datos, "Dto2").IsZero() || !CifraEntrada(Datos, "Dto3").IsZero();
    movimiento.Precio = PrecioMovimientoEntrada(CifraEntrada(Datos, "Precio"), importe, cantidad, descuento, cambio);
    movimiento.Importe = ModuloDatos->ValorAlCambio(importe, cambio).Abs();
    movimiento.Cantidad = cantidad.Abs();
    movimiento.CodigoCuenta = EnteroEntrada(Datos, "CodigoProveedor");
    movimiento.CodigoAlmacen = DatoEntrada(Datos, "CodigoAlmacenEntrada");
    // The default entry warehouse is used only under warehouse control and when the line names
    // none.
    if (MDAlmacen->ControlAlmacenes() && movimiento.CodigoAlmacen.isEmpty())
        movimiento.CodigoAlmacen = MDAlmacen->Parametro(QStringLiteral("AlmacenEntrada")).trimmed();
    movimiento.NumeroDocumento = EnteroEntrada(Datos, "NumeroRegistro");
    movimiento.LineaDocumento = EnteroEntrada(Datos, "Linea");
    movimiento.NumeroLote = DatoEntrada(Datos, "NumeroLote");
    movimiento.Version = DatoEntrada(Datos, "Version");
    movimiento.Ubicacion = DatoEntrada(Datos, "Ubicacion");
    int numero = 0;
    // Only "SinRegeneracion" is handed on; anything else in Opciones has no effect here. On
    // failure the line keeps the movement number it had.
    if (!MDAlmacen->InsertarMovimiento(
            movimiento,
            Opciones.contains(QLatin1String("SinRegeneracion")) ? QStringLiteral("SinRegeneracion") : QString(),
            numero))
        return TextoMovimientoNoRegistrado;
    // Ties the line to its movement, using the same document number and line that the movement was
    // given.
    bd::Ejecutar(QStringLiteral("UPDATE LENTRADA SET NumeroMovimiento = ? WHERE NumeroRegistro = ? AND Linea = ?"),
                 {numero, movimiento.NumeroDocumento, movimiento.LineaDocumento});
    return QString::number(numero);
}

QString TMDCompras::InsertarMovimientoAlbaranConsignacion(const QString &Datos, const QString &Opciones)
{
    const QString articulo = DatoEntrada(Datos, "CodigoArticulo");
    if (articulo.isEmpty() || DatoEntrada(Datos, "CodigoAlmacenEntrada").isEmpty() || !MDAlmacen)
        return {};
    TDatosMovimiento movimiento;
    movimiento.CodigoArticulo = articulo;
    movimiento.Fecha = FechaEntrada(Datos, "Fecha", true);
    movimiento.Hora = HoraEntrada(Datos);
    movimiento.CodigoCuenta = EnteroEntrada(Datos, "CodigoProveedor");
    // The type gives the direction, so the quantity goes in without its sign. No price or amount
    // is set for these movements.
    movimiento.Cantidad = CifraEntrada(Datos, "Cantidad").Abs();
    movimiento.NumeroDocumento = EnteroEntrada(Datos, "NumeroAlbaran");
    movimiento.LineaDocumento = EnteroEntrada(Datos, "Linea");
    movimiento.NumeroLote = DatoEntrada(Datos, "NumeroLote");
    movimiento.Version = DatoEntrada(Datos, "Version");
    const QString opciones =
        Opciones.contains(QLatin1String("SinRegeneracion")) ? QStringLiteral("SinRegeneracion") : QString();
    QString resultado;
    // One record serves both movements, changing only its type and warehouse. The exit comes
    // first, and callers rely on that order to tell the numbers apart: "501|502|" is exit 501 and
    // entry 502.
    for (auto [tipo, almacen, columna] : {std::tuple{"ST", "CodigoAlmacenSalida", "NumeroMovimientoSalida"},
                                          std::tuple{"ET", "CodigoAlmacenEntrada", "NumeroMovimientoEntrada"}}) {
        movimiento.TipoMovimiento = QString::fromLatin1(tipo);
        movimiento.CodigoAlmacen = DatoEntrada(Datos, almacen);
        int numero = 0;
        if (!MDAlmacen->InsertarMovimiento(movimiento, opciones, numero)) {
            // The error text takes the number's place, so the other number keeps its position. A
            // failed exit does not stop the entry from being tried.
            resultado += TextoMovimientoNoRegistrado + u'|';
            continue;
        }
        // The column name comes from the fixed pairs above, as a parameter cannot stand for it.
        bd::Ejecutar(QStringLiteral("UPDATE LALBACOP SET ") + QString::fromLatin1(columna) +
                         QStringLiteral(" = ? WHERE NumeroAlbaran = ? AND Linea = ?"),
                     {numero, movimiento.NumeroDocumento, movimiento.LineaDocumento}, bd::SiHayTabla());
        resultado += QString::number(numero) + u'|';
    }
    return resultado;
}

bool TMDCompras::ModificarAsientoRegistroEntrada(int NumeroRegistro, int ElEjercicio, int NumeroAsiento)
{
    // Unless receipts are posted automatically there is no entry to keep up, which counts as in
    // order.
    if (!MDContabilidad || MDContabilidad->Parametro(QStringLiteral("ContabilAutoRecepciones")).trimmed() != u"SI")
        return true;
    try {
        // Deleted before the receipt is looked up, so that the entry of a receipt already deleted
        // still goes; the missing row then ends the method with true.
        if (NumeroAsiento != 0 && !MDContabilidad->EliminarAsiento(ElEjercicio, NumeroAsiento))
            return false;
        const QVariantMap entrada = bd::Fila(QStringLiteral("SELECT Fecha, NumeroAlbaran, Cambio, NumeroAsiento FROM "
                                                            "ENTRADA WHERE NumeroRegistro = ?"),
                                             {NumeroRegistro});
        if (entrada.isEmpty())
            return true;
        const QDate fecha = entrada.value(QStringLiteral("Fecha")).toDateTime().date();
        int ejercicio = ElEjercicio;
        // With no entry named by the caller, the year comes from the receipt's date and the number
        // from the receipt itself. A named entry keeps the caller's year and number, so the two
        // must belong together.
        if (NumeroAsiento == 0) {
            ejercicio = MDContabilidad->GetEjercicio(fecha);
            NumeroAsiento = entrada.value(QStringLiteral("NumeroAsiento")).toInt();
            if (NumeroAsiento != 0 && !MDContabilidad->EliminarAsiento(ejercicio, NumeroAsiento))
                return false;
        }
        const int diario = MDContabilidad->Parametro(QStringLiteral("NumeroDiarioRecepciones")).toInt();
        // Only a receipt that never had an entry takes a new number; otherwise the deleted entry's
        // number is used again.
        if (NumeroAsiento == 0)
            NumeroAsiento = MDContabilidad->SiguienteAsientoDisponible(ejercicio, diario);

        const int mascara = MDContabilidad->Parametro(QStringLiteral("NumeroMascaraRecepciones")).toInt();
        // Finds the mask's line by the function of its concept, so the order of the lines in the
        // mask does not matter. A function without a line gives two empty texts, which the check
        // below refuses.
        auto lineaMascara = [mascara](const QString &Funcion) {
            const QVariantMap fila = bd::Fila(QStringLiteral("SELECT TOP 1 M.CodigoConcepto, M.CodigoCuenta FROM "
                                                             "LMASCARA M JOIN CONCEPTO C ON M.CodigoConcepto = "
                                                             "C.Codigo WHERE M.NumeroMascara = ? AND C.Funcion = ?"),
                                              {mascara, Funcion});
            return TLineaMascara{fila.value(QStringLiteral("CodigoConcepto")).toString().trimmed(),
                                 fila.value(QStringLiteral("CodigoCuenta")).toString().trimmed()};
        };
        const TLineaMascara proveedores = lineaMascara(QStringLiteral("Proveedores Varios"));
        const TLineaMascara compras = lineaMascara(QStringLiteral("Compras"));
        const TLineaMascara diferencias = lineaMascara(QStringLiteral("Diferencias Cambio"));
        // All three are required even when no exchange difference arises, so that a gap in the
        // mask shows before anything new is written.
        for (const TLineaMascara &l : {proveedores, compras, diferencias})
            if (l.Concepto.isEmpty() || l.Cuenta.isEmpty()) {
                MensajeAviso(QStringLiteral("¡La máscara es incorrecta!. Debe definir líneas con los conceptos de "
                                            "Proveedores Varios, Compras y Diferencias de Cambio en la máscara!"));
                return false;
            }

        // The amounts per purchase account, in the order each account first comes; lines of a posted invoice
        // are carried by the invoice's own entry.
        QStringList cuentas;
        // The hash has no order of its own, so cuentas keeps the accounts in the order they came.
        // Lines of 100 to A, 50 to B and 25 to A give A 125, B 50 and a total of 175.
        QHash<QString, Decimal> importes;
        Decimal total;
        for (const QVariantMap &linea :
             bd::Filas(QStringLiteral("SELECT CodigoArticulo, Importe, CodigoProveedor, NumeroFactura FROM LENTRADA "
                                      "WHERE NumeroRegistro = ? ORDER BY Linea"),
                       {NumeroRegistro})) {
            // A NULL amount counts as zero, and the line is skipped.
            const Decimal importe = Decimal::FromVariant(linea.value(QStringLiteral("Importe"))).value_or(Decimal());
            if (importe.IsZero() || FacturaContabilizada(linea))
                continue;
            const QString articulo = linea.value(QStringLiteral("CodigoArticulo")).toString().trimmed();
            QString cuenta;
            // A production order reference takes the purchase account of its operation, found by
            // order and sequence; any other line takes the article's account.
            if (EsReferenciaOF(articulo))
                cuenta =
                    bd::Valor(QStringLiteral("SELECT C.CuentaCompras FROM CODIGOOP C JOIN OORDEN O ON C.Codigo = "
                                             "O.CodigoOperacion WHERE O.NumeroOrden = ? AND O.NumeroSecuencia = ?"),
                              {ParteReferenciaDocumento(QStringLiteral("OF"), articulo).toInt(),
                               ParteReferenciaDocumento(QStringLiteral("SEC"), articulo).toInt()},
                              bd::SiHayTabla())
                        .toString()
                        .trimmed();
            else
                cuenta = bd::Valor(QStringLiteral("SELECT CuentaCompras FROM ARTICULO WHERE Codigo = ?"), {articulo})
                             .toString()
                             .trimmed();
            // Covers an article or operation that is not found as well as one without an account.
            if (cuenta.isEmpty())
                cuenta = compras.Cuenta;
            if (!importes.contains(cuenta))
                cuentas << cuenta;
            importes[cuenta] += importe;
            total += importe;
        }
        // Nothing is left to post, and any earlier entry is already deleted, so the receipt must
        // stop pointing to its number.
        if (cuentas.isEmpty()) {
            bd::Ejecutar(QStringLiteral("UPDATE ENTRADA SET NumeroAsiento = 0 WHERE NumeroRegistro = ?"),
                         {NumeroRegistro});
            return true;
        }

        const Decimal cambio = Decimal::FromVariant(entrada.value(QStringLiteral("Cambio"))).value_or(Decimal());
        const int general = MDContabilidad->Parametro(QStringLiteral("NumeroDiarioGeneral")).toInt();
        const QString descripcion =
            QStringLiteral("S.Alb: ") + entrada.value(QStringLiteral("NumeroAlbaran")).toString().trimmed();
        const QString documento = QString::number(NumeroRegistro);
        // The number answered, not the one asked for, is used for the postings and stored on the
        // receipt; 0 means that no entry was made.
        NumeroAsiento =
            MDContabilidad->AgregarAsiento(ejercicio, NumeroAsiento, fecha, diario, QStringLiteral("Normal"));
        if (NumeroAsiento == 0)
            return false;
        // Reads NumeroAsiento by reference, so it must be called only after AgregarAsiento has set
        // it. True when the posting got a number.
        auto apunte = [&](const TLineaMascara &Linea, const QString &Cuenta, const QString &Contrapartida,
                          const Decimal &Debe, const Decimal &Haber) {
            return MDContabilidad->AgregarApunte(ejercicio, NumeroAsiento, 0, fecha, general, QStringLiteral("Normal"),
                                                 Cuenta, Linea.Concepto.toInt(), descripcion, documento, Contrapartida,
                                                 Debe, Haber, {}, {}, Decimal()) != 0;
        };
        // One credit to the supplier account for the whole receipt, with the mask's purchase
        // account as its counterpart.
        bool escrito = apunte(proveedores, proveedores.Cuenta, compras.Cuenta, Decimal(),
                              ModuloDatos->ValorAlCambio(total, cambio));
        // One debit per account. Testing escrito first means that nothing more is posted after the
        // first failure.
        for (const QString &cuenta : cuentas)
            escrito = escrito && apunte(compras, cuenta, proveedores.Cuenta,
                                        ModuloDatos->ValorAlCambio(importes.value(cuenta), cambio), Decimal());
        // The total is converted once and each account's sum on its own, so the two sides may not
        // match to the last cent. A difference of 0.01 is posted as a credit of 0.01, and one of
        // -0.01 as a debit of 0.01.
        Decimal descuadre;
        if (escrito && !MDContabilidad->CuadreAsientoOK(ejercicio, NumeroAsiento, descuadre))
            escrito = descuadre.Sign() > 0
                          ? apunte(diferencias, diferencias.Cuenta, proveedores.Cuenta, Decimal(), descuadre)
                          : apunte(diferencias, diferencias.Cuenta, proveedores.Cuenta, descuadre.Abs(), Decimal());
        // The flag can report a failure that the return values did not show. It is cleared here
        // because the caller learns of the failure from the false result.
        if (!escrito || TransaccionConError) {
            TransaccionConError = false;
            return false;
        }
        // Stored only once the entry is complete, so the receipt never takes the number of a
        // half-written one.
        bd::Ejecutar(QStringLiteral("UPDATE ENTRADA SET NumeroAsiento = ? WHERE NumeroRegistro = ?"),
                     {NumeroAsiento, NumeroRegistro});
        return true;
    } catch (const std::exception &error) {
        // An exception from any step above ends as a warning and false, so the caller has one kind
        // of failure to handle.
        MensajeAviso(QStringLiteral("¡Error modificando el asiento del registro de entrada!. Motivo: ") +
                     TextoExcepcion(error));
        return false;
    }
}

QString TMDCompras::PostprocesarEntrada(int, const QString &)
{
    return {};
}

} // namespace qvn
