/*
 * Walks the customers of a range and, for each one with receipts to bill, writes an ALBARAN header
 * and its LALBARAN lines inside one transaction. Cabecera prepares the header values, and the
 * lines reuse its agent, date and hour so that commissions and stock movements agree with the
 * note. InsertarCabecera settles the number before any line is written, because lines and
 * movements both carry it. For a line with an article the movement goes first, as the row stores
 * the movement's number. Errors inside the transaction become entries in Incidencias; those of the
 * queries before it leave the run and reach the caller.
 */
#include "RecibosAlbaran.h"

#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/DatabaseError.h>
#include <platform/os/Clock.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// These texts are compared exactly, case included, so a receipt that spells one differently counts
// as another periodicity and is billed without being checked.
const QStringList PeriodicidadesMarcables{QStringLiteral("Mensual"), QStringLiteral("Trimestral"),
                                          QStringLiteral("Semestral"), QStringLiteral("Anual")};

// The customer's columns a note takes as they are.
const char *const CamposCliente[] = {
    "CodigoAgente",
    "CodigoMoneda",
    "CodigoTransporte",
    "Reexpedidor",
    "CodigoReexpedidor",
    "Nombre",
    "RazonSocial",
    "Direccion",
    "CodigoPostal",
    "Poblacion",
    "Provincia",
    "Pais",
    "CIF",
    "DtoPPago",
    "RgoFinanciacion",
    "DtoComercial",
    "TipoPortes",
    "CodigoAgrupacion",
    "CodigoEntidad",
    "CodigoSucursal",
    "DigitosControl",
    "NumeroCuenta",
    "CodigoIBAN",
    "CodigoSWIFT",
    "PorcentajeRetencionIRPF",
};

// The receipt's columns a line takes as they are.
const char *const CamposRecibo[] = {
    "CodigoArticulo", "Descripcion", "DescripcionAmpliada", "Cantidad",     "Precio", "Dto1", "Dto2",
    "Dto3",           "Importe",     "PorcentajeIVA",       "PorcentajeRgo"};

QString Texto(const QVariantMap &Fila, const char *Campo)
{
    return Fila.value(QString::fromLatin1(Campo)).toString().trimmed();
}

// An empty range accepts everything, and so does a missing ModuloDatos. The same range text is
// applied to customers and to articles, with Tabla telling which.
bool EnRango(const QString &Tabla, const QString &Clave, const QString &Rango)
{
    return Rango.trimmed().isEmpty() || !ModuloDatos ||
           ModuloDatos->CumpleCondicionesRangoGA(Tabla, Clave, Rango, QString());
}

// The header row of the customer's note, all but its number.
QVariantMap Cabecera(const TGeneracionRecibos &G, const QVariantMap &Cliente, const QVariantMap &Serie)
{
    QVariantMap r;
    for (const char *c : CamposCliente)
        r.insert(QString::fromLatin1(c), Cliente.value(QString::fromLatin1(c)));
    const int codigo = Cliente.value(QStringLiteral("Codigo")).toInt();
    r.insert(QStringLiteral("CodigoCliente"), codigo);
    r.insert(QStringLiteral("Fecha"), QDateTime(G.Fecha, QTime(0, 0)));
    const QTime ahora = Clock::Now().time();
    // The hour is a date-time on 30 December 1899, day zero of TDateTime, so that it reads as a
    // pure time; milliseconds are dropped.
    r.insert(QStringLiteral("Hora"),
             QDateTime(QDate(1899, 12, 30), QTime(ahora.hour(), ahora.minute(), ahora.second())));
    // The payment form of the series wins over the customer's; zero, also the result when the
    // series has no row, leaves the customer's.
    const int formaPago = Serie.value(QStringLiteral("FormaPago")).toInt();
    r.insert(QStringLiteral("CodigoFPago"),
             formaPago != 0 ? QVariant(formaPago) : Cliente.value(QStringLiteral("CodigoFPago")));
    if (ModuloDatos)
        r.insert(QStringLiteral("Cambio"),
                 ModuloDatos->CambioMonedaExacto(Cliente.value(QStringLiteral("CodigoMoneda")).toInt()).ToVariant());
    const QString modalidad = Texto(Serie, "ModalidadIVA");
    if (MDAlmacen) {
        r.insert(QStringLiteral("PorcentajeIVAPortes"), MDAlmacen->PorcentajeIVAPortes(codigo, modalidad).ToVariant());
        r.insert(QStringLiteral("PorcentajeRgoPortes"), MDAlmacen->PorcentajeRgoPortes(codigo, modalidad).ToVariant());
    }
    return r;
}

// Inserts the header under the first free number from Numero; 0 when the
// user declined another number. A taken number asks before the next one.
int InsertarCabecera(QVariantMap Fila, int Numero)
{
    // Fila is a copy, so the number tried here never reaches the caller's header; the caller must
    // use the number returned.
    for (int intento = 1;; ++intento) {
        Fila.insert(QStringLiteral("NumeroAlbaran"), Numero);
        try {
            ventas::InsertarFila(QStringLiteral("ALBARAN"), Fila);
            return Numero;
        } catch (const std::exception &error) {
            // Only a clash on the primary key leads to another number. Any other error, or a clash
            // on the last attempt allowed, goes up to the caller and undoes the note.
            if (ClaveViolada(error) != TClaveViolada::Primaria || intento >= TModuloDatos::MaxReintentosGrabacion)
                throw;
        }
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("¡El albarán ") + QString::number(Numero) +
                                QStringLiteral(" ya existe!. ¿Desea que se reasigne uno nuevo?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI")
            return 0;
        // If 120 is taken and the user accepts, 121 is tried next, and the question comes again if
        // that one is taken too.
        ++Numero;
    }
}

} // namespace

bool ReciboOfrecido(const QString &Periodicidad, const QStringList &Marcadas)
{
    const QString p = Periodicidad.trimmed();
    // With only "Mensual" checked, "Mensual" passes, "Anual" does not, and a text outside the four
    // such as "Bienal" passes. A blank periodicity is never billed.
    return !p.isEmpty() && (!PeriodicidadesMarcables.contains(p) || Marcadas.contains(p));
}

TResultadoRecibos GenerarAlbaranesRecibos(const TGeneracionRecibos &G)
{
    TResultadoRecibos resultado;
    if (!MDFacturacion)
        return resultado;
    const QVariantMap serie =
        bd::Fila(QStringLiteral("SELECT FormaPago, ModalidadIVA FROM SERIE WHERE Codigo = ?"), {G.Serie});
    const bool almacenes = MDAlmacen && MDAlmacen->ControlAlmacenes();
    for (const QVariantMap &cliente :
         bd::Filas(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo BETWEEN ? AND ? ORDER BY Codigo"),
                   {G.DesdeCliente, G.HastaCliente})) {
        const int codigo = cliente.value(QStringLiteral("Codigo")).toInt();
        // The grouping must be equal, not merely compatible: an empty choice takes only the
        // customers that have no grouping.
        if (Texto(cliente, "CodigoAgrupacion") != G.Agrupacion.trimmed() ||
            !EnRango(QStringLiteral("CLIENTE"), QString::number(codigo), G.GruposAnalisis))
            continue;
        // The receipts are gathered before a number is asked for, so a customer with none to bill
        // uses up no note number.
        QList<QVariantMap> recibos;
        for (const QVariantMap &r :
             bd::Filas(QStringLiteral("SELECT * FROM RECIBO WHERE CodigoCliente = ? ORDER BY Linea"), {codigo}))
            if (ReciboOfrecido(Texto(r, "Periodicidad"), G.Periodicidades))
                recibos << r;
        if (recibos.isEmpty())
            continue;
        MostrarAviso(QStringLiteral("Aviso de Albarán:"), cliente.value(QStringLiteral("TextoAviso")).toString());

        const QVariantMap cabecera = Cabecera(G, cliente, serie);
        int numero = 0;
        try {
            // Leaving this block without Finalizar undoes the note. When the user declines a
            // number, the continue below leaves with no header inserted.
            TTransaccion transaccion;
            numero = InsertarCabecera(cabecera, MDFacturacion->NuevoNumeroAlbaran(G.Serie));
            if (numero <= 0)
                continue;
            int linea = 0;
            for (const QVariantMap &r : std::as_const(recibos)) {
                // A receipt without an article is not tested against the range: it is billed as a
                // plain text or amount line and moves no stock.
                const QString articulo = Texto(r, "CodigoArticulo");
                if (!articulo.isEmpty() && !EnRango(QStringLiteral("ARTICULO"), articulo, G.GruposAnalisis))
                    continue;
                if (G.Progreso)
                    G.Progreso(QStringLiteral("Generando Albarán: ") + QString::number(numero) +
                               QStringLiteral(" ... Cliente: ") + QString::number(codigo));
                QVariantMap fila;
                for (const char *c : CamposRecibo)
                    fila.insert(QString::fromLatin1(c), r.value(QString::fromLatin1(c)));
                fila.insert(QStringLiteral("NumeroAlbaran"), numero);
                fila.insert(QStringLiteral("Linea"), linea + 1);
                fila.insert(QStringLiteral("CodigoCliente"), codigo);
                const QString almacen = almacenes ? MDAlmacen->CodigoAlmacenSalida(0, QString()) : QString();
                fila.insert(QStringLiteral("CodigoAlmacenSalida"), almacen);
                const Decimal cantidad = ventas::Importe(r.value(QStringLiteral("Cantidad")));
                if (MDAlmacen) {
                    fila.insert(QStringLiteral("TipoComision"), MDAlmacen->TipoComisionVenta(articulo));
                    fila.insert(QStringLiteral("Comision"),
                                MDAlmacen
                                    ->ComisionVenta(codigo, cabecera.value(QStringLiteral("CodigoAgente")).toInt(),
                                                    articulo, cantidad,
                                                    cabecera.value(QStringLiteral("Fecha")).toDateTime())
                                    .ToVariant());
                }
                if (!articulo.isEmpty() && MDAlmacen) {
                    MDAlmacen->ComprobacionAlertaStockArticulo(articulo, almacen, {}, {}, {}, cantidad);
                    // The direction is in the type and the figures go without sign: a quantity of
                    // -3 with an amount of -30 is posted as "EDV" with 3 and 30. A quantity of
                    // zero counts as "SV".
                    const QString tipo = cantidad < Decimal() ? QStringLiteral("EDV") : QStringLiteral("SV");
                    int movimiento = 0;
                    // A refused movement would be the line's stock left unmoved: the note waits.
                    if (!MDAlmacen->InsertarMovimiento(articulo, cabecera.value(QStringLiteral("Fecha")).toDateTime(),
                                                       cabecera.value(QStringLiteral("Hora")).toDateTime(), tipo,
                                                       codigo, almacen, cantidad.Abs(), Decimal(),
                                                       ventas::Importe(r.value(QStringLiteral("Importe"))).Abs(),
                                                       numero, linea + 1, {}, {}, {}, {}, {}, movimiento))
                        throw Exception(QStringLiteral("Recibo ") + Texto(r, "Linea") + QStringLiteral(" (") +
                                        articulo + QStringLiteral("): ¡ Movimiento no registrado !"));
                    // The assembly movements hang from the movement just posted, so they need its
                    // number, and only "SV" movements have them. A refusal here also undoes the
                    // whole note.
                    if (tipo == u"SV" && movimiento != 0 && !MDAlmacen->InsertarMovimientosMontaje(movimiento))
                        throw Exception(QStringLiteral("¡ Movimiento no registrado !"));
                    fila.insert(QStringLiteral("NumeroMovimiento"), movimiento);
                }
                ventas::InsertarFila(QStringLiteral("LALBARAN"), fila);
                ++linea;
            }
            // A commit that fails must throw, or the number would be listed below as a note
            // written.
            if (!transaccion.Finalizar())
                throw Exception(QStringLiteral("¡ La transacción no ha sido completada !"));
            resultado.Albaranes << numero;
        } catch (const std::exception &e) {
            // The catch is inside the customer loop, so the reason is kept as text and the next
            // customer starts with a transaction of its own.
            resultado.Incidencias << QStringLiteral("Cliente ") + QString::number(codigo) +
                                         QStringLiteral(": ¡ La transacción no ha sido completada ! Motivo: ") +
                                         QString::fromUtf8(e.what());
        }
    }
    return resultado;
}

} // namespace qvn
