/*
 * Keeps what a goods receipt line causes elsewhere in step with the line: stock movements,
 * consignment transfers, subcontracting reports, material parts and order states. LineaGrabada is
 * the hub: it undoes what the earlier state of the line wrote and writes the effects again from
 * the stored row. Effects other than the line's own movement are found again through LENTRADAEF,
 * which holds a kind and a key for each. Saving, deleting, reposting and importing run inside
 * EnUnidad, where a false result or a standard exception rolls everything back, so a step that
 * fails just returns false.
 */
#include "EfectosEntrada.h"

#include "MDCompras.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNComponents.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/os/Clock.h>
#include <warehouse/MDAlmacen.h>

#include <algorithm>

namespace qvn::efectos_entrada {

namespace {

const QString TextoTransaccionNoCompletada =
    QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.");

// A value that cannot be turned into a figure counts as zero, so a caller cannot tell it from a
// stored zero.
Decimal CifraFila(const QVariantMap &Fila, const char *Columna)
{
    return Decimal::FromVariant(Fila.value(QString::fromLatin1(Columna))).value_or(Decimal());
}

// A column absent from the row reads as empty text. Trimming lets padded values compare equal to
// the literals used in this code.
QString TextoFila(const QVariantMap &Fila, const char *Columna)
{
    return Fila.value(QString::fromLatin1(Columna)).toString().trimmed();
}

QString ReferenciaLineaEntrada(int NumeroRegistro, int Linea)
{
    return QString::number(NumeroRegistro) + u'/' + QString::number(Linea);
}

// Such a code names a document and not a stocked article, so neither the line's own movement nor
// the exit to a work order is recorded for it.
bool EsArticuloDeDocumento(const QString &Articulo)
{
    return EsReferenciaOF(Articulo) || EsReferenciaOT(Articulo) || EsReferenciaUC(Articulo) || EsReferenciaUE(Articulo);
}

// The line's stock movement at its header's date, time, rate and supplier; its number (0 for none).
bool RegistrarMovimiento(const QVariantMap &Fila, int &NumeroMovimiento)
{
    // Set before the early return below, so that a line without a movement stores 0 and not
    // whatever the caller's variable held.
    NumeroMovimiento = 0;
    const QString articulo = TextoFila(Fila, "CodigoArticulo");
    if (articulo.isEmpty() || EsArticuloDeDocumento(articulo))
        return true;
    // With an alternative purchase unit the stock is counted in Cantidad2; otherwise Cantidad is
    // used.
    const bool alternativa = MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Compra"));
    const Decimal cantidad = CifraFila(Fila, alternativa ? "Cantidad2" : "Cantidad");
    // The stored price goes with Cantidad, as the amount computed in ImportarLinea shows. A
    // movement counted in Cantidad2 therefore raises this flag just as a discount does, and the
    // price is worked out accordingly in PrecioMovimientoEntrada.
    const bool descuento = alternativa || !CifraFila(Fila, "Dto1").IsZero() || !CifraFila(Fila, "Dto2").IsZero() ||
                           !CifraFila(Fila, "Dto3").IsZero();
    const Decimal cambio = CifraFila(Fila, "CambioEntrada");
    const Decimal importe = CifraFila(Fila, "Importe");
    TDatosMovimiento movimiento;
    movimiento.CodigoArticulo = articulo;
    // Date and time are stored apart: the date with a midnight time, and the time on 30 December
    // 1899, the zero day of Delphi and OLE dates. Rows are later compared for equality on both
    // columns, so the two halves must keep this form.
    movimiento.Fecha = QDateTime(Fila.value(QStringLiteral("FechaEntrada")).toDateTime().date(), QTime(0, 0));
    movimiento.Hora = QDateTime(QDate(1899, 12, 30), Fila.value(QStringLiteral("HoraEntrada")).toDateTime().time());
    // The sign is carried by the type, because quantity and amount are stored without it below: a
    // line of -5 becomes an "SDC" movement of 5, and a line of 5 an "EC" movement of 5. A zero
    // quantity counts as "EC".
    movimiento.TipoMovimiento = cantidad.Sign() < 0 ? QStringLiteral("SDC") : QStringLiteral("EC");
    movimiento.CodigoCuenta = Fila.value(QStringLiteral("ProveedorEntrada")).toInt();
    movimiento.CodigoAlmacen = TextoFila(Fila, "CodigoAlmacenEntrada");
    // The default warehouse is taken only when warehouses are controlled and the line names none;
    // without that control an empty code goes through as it is.
    if (MDAlmacen->ControlAlmacenes() && movimiento.CodigoAlmacen.isEmpty())
        movimiento.CodigoAlmacen = MDAlmacen->Parametro(QStringLiteral("AlmacenEntrada")).trimmed();
    movimiento.Cantidad = cantidad.Abs();
    movimiento.Precio =
        TMDCompras::PrecioMovimientoEntrada(CifraFila(Fila, "Precio"), importe, cantidad, descuento, cambio);
    movimiento.Importe = ModuloDatos->ValorAlCambio(importe, cambio).Abs();
    movimiento.NumeroDocumento = Fila.value(QStringLiteral("NumeroRegistro")).toInt();
    movimiento.LineaDocumento = Fila.value(QStringLiteral("Linea")).toInt();
    movimiento.NumeroLote = TextoFila(Fila, "NumeroLote");
    const QDateTime caducidad = Fila.value(QStringLiteral("FechaCaducidad")).toDateTime();
    // A date on or before the zero day stands for no date, so the movement's expiry is left unset.
    if (caducidad.isValid() && caducidad.date() > QDate(1899, 12, 30))
        movimiento.FechaCaducidad = caducidad;
    movimiento.Version = TextoFila(Fila, "Version");
    movimiento.Ubicacion = TextoFila(Fila, "Ubicacion");
    return MDAlmacen->InsertarMovimiento(movimiento, {}, NumeroMovimiento);
}

// Its result is false in every case, so a failing step can tell the user and fail in a single
// return statement.
bool Avisado(const QString &Texto)
{
    MensajeAviso(Texto);
    return false;
}

// How receipt lines get inspection reports (quality's GenerarInfInspRecepcion): "SI", "OP" (optional) or none.
QString ModoInspeccionRecepcion()
{
    return bd::Valor(QStringLiteral("SELECT GenerarInfInspRecepcion FROM PARACALI"), {}, bd::SiHayTabla())
        .toString()
        .trimmed();
}

bool TieneInspeccionesTerminadas(const QString &Documento)
{
    // Only the existence of a finished report matters: the number is read but not used, and a
    // valid value means that a row was found.
    return bd::Valor(QStringLiteral("SELECT NumeroInforme FROM INSPECC WHERE NumeroDocumento = ? AND Estado = "
                                    "'Terminado'"),
                     {Documento}, bd::SiHayTabla())
        .isValid();
}

// ---- the work report of a subcontracted operation ----

const QString EfectoParte = QStringLiteral("PARTE");
// Reports of one date and time clash on their key: each try takes the next second, this many at the most.
constexpr int IntentosParte = 100;

// The text stored as the link's key: ISO date, a bar and the time to the second.
// DeshacerParteSubcontratacion splits it at the bar and parses it with the same two formats, so
// both must change together. Operator and report number are left out because these reports have 0
// in both.
QString ClaveParte(const QDateTime &Fecha, const QDateTime &Hora)
{
    return Fecha.date().toString(Qt::ISODate) + u'|' + Hora.time().toString(QStringLiteral("HH:mm:ss"));
}

// Order number and sequence, in that order. A part that is missing or not a number becomes 0, and
// the lookups that follow then search for 0.
std::pair<int, int> OperacionDeReferencia(const QString &Referencia)
{
    return {ParteReferenciaDocumento(QStringLiteral("OF"), Referencia).toInt(),
            ParteReferenciaDocumento(QStringLiteral("SEC"), Referencia).toInt()};
}

// The values a material part takes from its receipt line: the quantity, the unit cost and the amount in the
// base currency, and the header's date and time.
struct TMaterialEntrada
{
    Decimal Cantidad, Precio, Importe;
    QDateTime Fecha, Hora;
};

// Works from Cantidad even for an article with an alternative unit, and keeps the sign of quantity
// and amount. RegistrarMovimiento differs on both points, so the two are not interchangeable.
TMaterialEntrada MaterialEntrada(const QVariantMap &Fila)
{
    const Decimal cantidad = CifraFila(Fila, "Cantidad");
    const Decimal cambio = CifraFila(Fila, "CambioEntrada");
    const Decimal importe = CifraFila(Fila, "Importe");
    const bool descuento =
        !CifraFila(Fila, "Dto1").IsZero() || !CifraFila(Fila, "Dto2").IsZero() || !CifraFila(Fila, "Dto3").IsZero();
    return {cantidad,
            TMDCompras::PrecioMovimientoEntrada(CifraFila(Fila, "Precio"), importe, cantidad, descuento, cambio),
            ModuloDatos->ValorAlCambio(importe, cambio),
            QDateTime(Fila.value(QStringLiteral("FechaEntrada")).toDateTime().date(), QTime(0, 0)),
            QDateTime(QDate(1899, 12, 30), Fila.value(QStringLiteral("HoraEntrada")).toDateTime().time())};
}

// The row an effect of the line wrote, linked to the line by its kind and key.
void EnlazarEfecto(const QVariantMap &Fila, const QString &Tipo, const QString &Clave)
{
    const QVariant registro = Fila.value(QStringLiteral("NumeroRegistro"));
    const QVariant linea = Fila.value(QStringLiteral("Linea"));
    // Numbers the link in the same statement that inserts it. MAX without grouping returns one row
    // even when the line has no links yet, so the first gets 1 and the next 2. Register and line
    // are bound twice, once as values and once as the filter.
    bd::Ejecutar(
        QStringLiteral("INSERT INTO LENTRADAEF (NumeroRegistro, Linea, Orden, Tipo, Clave) SELECT ?, ?, "
                       "ISNULL(MAX(Orden), 0) + 1, ?, ? FROM LENTRADAEF WHERE NumeroRegistro = ? AND Linea = ?"),
        {registro, linea, Tipo, Clave, registro, linea});
}

// The exit of a material to a production or work order ("SOF"); false once told.
bool SalidaMaterial(const QString &Articulo, const TMaterialEntrada &Material, const QString &Almacen, int Orden,
                    const QVariantMap &Fila, const QString &Ubicacion, bool ConLote, int &Movimiento)
{
    // The movement's document is the order and not the receipt, so the way back to the line is not
    // in the movement itself. The callers store the number returned in Movimiento in their
    // material part and link that part to the line. ConLote decides whether the line's lot and
    // version go along; the work-order caller passes false.
    TDatosMovimiento salida;
    salida.CodigoArticulo = Articulo;
    salida.Fecha = Material.Fecha;
    salida.Hora = Material.Hora;
    salida.TipoMovimiento = QStringLiteral("SOF");
    salida.CodigoAlmacen = Almacen;
    salida.Cantidad = Material.Cantidad;
    salida.NumeroDocumento = Orden;
    if (ConLote) {
        salida.NumeroLote = TextoFila(Fila, "NumeroLote");
        salida.Version = TextoFila(Fila, "Version");
    }
    salida.Ubicacion = Ubicacion;
    return MDAlmacen->InsertarMovimiento(salida, {}, Movimiento) ||
           Avisado(QStringLiteral("¡ Movimiento no registrado !"));
}

// ---- consignment stock ----

const QString EfectoConsignacion = QStringLiteral("CONSIG");

// An article bought from a supplier who keeps it on consignment here ("TraspasoConsignacion"): its components move
// out of the consignment warehouse as the received article (or the subcontracted operation) uses them. Every
// movement is linked to the line; one that cannot be recorded fails the line.
bool TraspasarConsignacion(const QVariantMap &Fila)
{
    const QString articulo = TextoFila(Fila, "CodigoArticulo");
    // For a subcontracted operation the line's code is only a reference, so the article checked
    // for consignment is the component that the operation makes. For any other line it is the
    // received article itself.
    const bool operacionOF = EsReferenciaOF(articulo);
    QString comprobado = articulo;
    int orden = 0;
    QVariant operacion;
    if (operacionOF) {
        const auto [numero, secuencia] = OperacionDeReferencia(articulo);
        orden = numero;
        const QVariantMap op = bd::Fila(QStringLiteral("SELECT CodigoComponente, NumeroOperacion FROM OORDEN WHERE "
                                                       "NumeroOrden = ? AND NumeroSecuencia = ?"),
                                        {numero, secuencia}, bd::SiHayTabla());
        comprobado = TextoFila(op, "CodigoComponente");
        operacion = op.value(QStringLiteral("NumeroOperacion"), 0);
    }
    // An article not marked "SI" has nothing to transfer. This return and the two below are
    // successes, since false would roll back the whole receipt.
    if (bd::Valor(QStringLiteral("SELECT TraspasoConsignacion FROM ARTICULO WHERE Codigo = ?"), {comprobado})
            .toString()
            .trimmed() != u"SI")
        return true;
    const QVariantMap proveedor = bd::Fila(QStringLiteral("SELECT CodigoAlmacenConsignacion FROM PROVEEDR WHERE Codigo "
                                                          "= ?"),
                                           {Fila.value(QStringLiteral("ProveedorEntrada"))});
    if (proveedor.isEmpty())
        return true;
    const QString consignacion = TextoFila(proveedor, "CodigoAlmacenConsignacion");
    const QString produccion = MDAlmacen->Parametro(QStringLiteral("AlmacenProduccion")).trimmed();
    // For an operation this is the production warehouse that receives the components. For a plain
    // article it is the consignment warehouse, which the steps below use as the place the
    // components leave.
    const QString destino = operacionOF ? produccion : consignacion;
    if (destino.isEmpty())
        return true;
    // An operation takes its components from the order, limited to its article and operation
    // number. A plain article uses its component list without a route, leaving out the rows of
    // kind "Desperdicio".
    const QList<QVariantMap> componentes =
        operacionOF ? bd::Filas(QStringLiteral("SELECT CodigoComponente, Cantidad FROM CORDEN WHERE NumeroOrden = ? "
                                               "AND CodigoArticulo = ? AND NumeroOperacion = ?"),
                                {orden, comprobado, operacion}, bd::SiHayTabla())
                    : bd::Filas(QStringLiteral("SELECT CodigoComponente, Cantidad FROM COMPONEN WHERE CodigoArticulo = "
                                               "? AND CodigoRuta = '' AND Tipo <> 'Desperdicio'"),
                                {articulo}, bd::SiHayTabla());
    const TMaterialEntrada material = MaterialEntrada(Fila);
    // From where to where each component goes: out of consignment into production, and used there.
    const QList<std::pair<const char *, QString>> pasos =
        operacionOF ? QList<std::pair<const char *, QString>>{{"ST", consignacion}, {"ET", destino}}
                    : QList<std::pair<const char *, QString>>{{"ST", destino}, {"ET", produccion}, {"SOF", produccion}};
    // Each component passes through its steps in the order listed: two movements for an operation,
    // three for a plain article. With 4 components that makes 8 or 12 movements, each with its own
    // link.
    for (const QVariantMap &componente : componentes)
        for (const auto &[tipo, almacen] : pasos) {
            TDatosMovimiento m;
            m.CodigoArticulo = TextoFila(componente, "CodigoComponente");
            m.Fecha = material.Fecha;
            m.Hora = material.Hora;
            m.TipoMovimiento = QString::fromLatin1(tipo);
            m.CodigoCuenta = Fila.value(QStringLiteral("ProveedorEntrada")).toInt();
            m.CodigoAlmacen = almacen;
            // A component with quantity 2 on a line of 10 moves 20 at each step, so what leaves
            // one warehouse equals what enters the next.
            m.Cantidad = CifraFila(componente, "Cantidad") * material.Cantidad;
            m.NumeroDocumento = Fila.value(QStringLiteral("NumeroRegistro")).toInt();
            m.LineaDocumento = Fila.value(QStringLiteral("Linea")).toInt();
            m.Ubicacion = MDAlmacen->UbicacionSalidaAlmacen(almacen);
            int numero = 0;
            if (!MDAlmacen->InsertarMovimiento(m, {}, numero))
                return Avisado(QStringLiteral("¡ Movimiento no registrado !"));
            // Linked right after it is recorded, because these movement numbers are kept nowhere
            // else and the undo finds them only through the links.
            EnlazarEfecto(Fila, EfectoConsignacion, QString::number(numero));
        }
    return true;
}

// The consignment movements the line wrote, by their links; one that cannot be removed fails the line.
bool EliminarMovimientosConsignacion(int NumeroRegistro, int Linea)
{
    // Works from the links alone, so it needs neither the article nor the components, which may
    // have changed since the transfer. A line without links passes through without effect.
    for (const QVariantMap &enlace :
         bd::Filas(QStringLiteral("SELECT Clave FROM LENTRADAEF WHERE NumeroRegistro = ? AND Linea = ? AND Tipo = ?"),
                   {NumeroRegistro, Linea, EfectoConsignacion})) {
        const QString numero = TextoFila(enlace, "Clave");
        if (!MDAlmacen->EliminarMovimiento(numero.toInt()))
            return Avisado(QStringLiteral("¡No ha sido posible eliminar el movimiento ") + numero + u'!');
    }
    // The links go after the loop, once each movement has been removed; a failure above returns
    // first and leaves them in place.
    bd::Ejecutar(QStringLiteral("DELETE FROM LENTRADAEF WHERE NumeroRegistro = ? AND Linea = ? AND Tipo = ?"),
                 {NumeroRegistro, Linea, EfectoConsignacion});
    return true;
}

// The report written by the receipt for the operation of an "OF:" line, posted to its order and linked to the line.
bool GenerarParteSubcontratacion(const QVariantMap &Fila)
{
    const QString articulo = TextoFila(Fila, "CodigoArticulo");
    const auto [orden, secuencia] = OperacionDeReferencia(articulo);
    const QVariantMap operacion =
        bd::Fila(QStringLiteral("SELECT CodigoComponente, NumeroOperacion, CantidadLote FROM OORDEN WHERE NumeroOrden "
                                "= ? AND NumeroSecuencia = ?"),
                 {orden, secuencia}, bd::SiHayTabla());
    // A reference to an operation that does not exist writes no report, and the line is still
    // accepted.
    if (operacion.isEmpty())
        return true;
    // The finished quantity is read from Cantidad2 when the reference has an alternative purchase
    // unit or when the operation has a lot quantity above zero.
    const bool segunda = MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Compra")) ||
                         CifraFila(operacion, "CantidadLote").Sign() > 0;
    const Decimal terminada = CifraFila(Fila, segunda ? "Cantidad2" : "Cantidad");
    // What was pending before this line: an ordered line's quantity already counts as received.
    Decimal pendiente = MDAlmacen->CantidadPteRecibir(articulo);
    if (Fila.value(QStringLiteral("NumeroPedido")).toInt() != 0)
        pendiente += CifraFila(Fila, "Cantidad");
    const QDateTime fecha(Fila.value(QStringLiteral("FechaEntrada")).toDateTime().date(), QTime(0, 0));
    QDateTime hora(QDate(1899, 12, 30), Fila.value(QStringLiteral("HoraEntrada")).toDateTime().time());
    // Tries successive seconds until operator 0 and report 0 have no row at that date and time. If
    // 10:15:00 and 10:15:01 are taken, the report gets 10:15:02. The time of the line and 99
    // seconds after it are tried; when all 100 are taken the line fails with a message.
    for (int intento = 1; bd::Valor(QStringLiteral("SELECT COUNT(*) FROM PARTE WHERE CodigoOperario = 0 AND Fecha = ? "
                                                   "AND Hora = ? AND NumeroParte = 0"),
                                    {fecha, hora})
                              .toInt() > 0;
         ++intento) {
        if (intento >= IntentosParte)
            return Avisado(QStringLiteral("¡No ha sido posible agregar el Parte!. Motivo: no queda hora libre para el "
                                          "parte de la operación ") +
                           articulo);
        hora = hora.addSecs(1);
    }
    // GradoAvance is "3" when this line covers what was pending and "2" when some remains. With 10
    // ordered, 4 received before and 6 now, the pending figure is already 0; adding this line's 6
    // back gives 6, and 6 finished pieces reach it, so "3" is stored. Without the addition a
    // partial receipt could look complete.
    bd::Ejecutar(
        QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, NumeroOrden, "
                       "NumeroSecuencia, CodigoProceso, CantidadTerminada, GradoAvance, CantidadDefectuosas, "
                       "CodigoComponente, NumeroOperacion, PiezasContables, Importe) VALUES (0, ?, ?, 0, ?, ?, "
                       "?, ?, ?, 0, ?, ?, 'SI', ?)"),
        {fecha, hora, orden, secuencia, Fila.value(QStringLiteral("ProveedorEntrada")).toString(),
         terminada.ToVariant(), terminada >= pendiente ? QStringLiteral("3") : QStringLiteral("2"),
         operacion.value(QStringLiteral("CodigoComponente")), operacion.value(QStringLiteral("NumeroOperacion")),
         ModuloDatos->ValorAlCambio(CifraFila(Fila, "Importe"), CifraFila(Fila, "CambioEntrada")).ToVariant()});
    // The hook gets only the key of the report, so the row must exist before it is called. When no
    // hook is set, the report stays without being posted.
    const auto &actualizar = TMDCompras::Ganchos().ActualizarParte;
    if (actualizar && !actualizar(0, fecha, hora, 0))
        return false;
    // The key is built from the time found by the loop, which may be later than the header's. With
    // the header's time the undo could hit the report of another line.
    EnlazarEfecto(Fila, EfectoParte, ClaveParte(fecha, hora));
    return true;
}

// ---- the materials a production order takes from a receipt ----

const QString EfectoMaterial = QStringLiteral("PARTMAT");
// Kept apart from "PARTMAT" because the keys differ: that kind stores order, component and line
// joined by bars, this one a single part number. Each undo reads only its own kind.
const QString EfectoMaterialOT = QStringLiteral("PARTMATF");

// Only "SI" counts: an empty or absent parameter means that the goods are issued to the order.
bool MantieneStockEntradasComp()
{
    return bd::Valor(QStringLiteral("SELECT MantenerStockEntradasComp FROM PARAPROD"), {}, bd::SiHayTabla())
               .toString()
               .trimmed() == u"SI";
}

// A line whose destination is a production order ("OF:"): a material part of the order's operation and the
// material's exit from stock to it ("SOF"), linked to the line. Nothing while receipts for components keep their
// stock (PARAPROD.MantenerStockEntradasComp): the entry of the goods stays.
bool GenerarParteMaterialesOF(const QVariantMap &Fila)
{
    if (MantieneStockEntradasComp())
        return true;
    const QString destino = TextoFila(Fila, "Destino");
    const auto [orden, secuencia] = OperacionDeReferencia(destino);
    QVariantMap operacion =
        bd::Fila(QStringLiteral("SELECT CodigoComponente, NumeroOperacion FROM OORDEN WHERE NumeroOrden = ? AND "
                                "NumeroSecuencia = ?"),
                 {orden, secuencia}, bd::SiHayTabla());
    // When the operation is not found, a destination that names just an order falls back to the
    // article the order makes. A destination with a "/" or an unknown order writes no part, and
    // the line is still accepted. The fallback row has no operation number, so the part is stored
    // without one.
    if (operacion.isEmpty()) {
        const QVariant articulo =
            bd::Valor(QStringLiteral("SELECT CodigoArticulo FROM ORDEN WHERE Numero = ?"), {orden}, bd::SiHayTabla());
        if (!articulo.isValid() || destino.contains(u'/'))
            return true;
        operacion = {{QStringLiteral("CodigoComponente"), articulo}};
    }
    const QString componente = TextoFila(operacion, "CodigoComponente");
    const QString articulo = TextoFila(Fila, "CodigoArticulo");
    const TMaterialEntrada material = MaterialEntrada(Fila);
    // Lines are counted per order and component, so the first part of a component gets 1, whatever
    // the other components of the order have.
    const int linea = bd::Valor(QStringLiteral("SELECT ISNULL(MAX(Linea), 0) + 1 FROM PARTMAT WHERE NumeroOrden = ? "
                                               "AND CodigoComponente = ?"),
                                {orden, componente})
                          .toInt();
    int movimiento = 0;
    // Which warehouse an order takes from is answered by a hook. When none is set, the exit
    // carries an empty warehouse code.
    const auto &almacenOF = TMDCompras::Ganchos().CodigoAlmacenOF;
    // A line without an article, or for another operation, makes no exit from stock. Its part is
    // still written, with movement number 0. The exit comes before the insert because the part
    // stores the number it returns.
    if (!articulo.isEmpty() && !EsReferenciaOF(articulo) &&
        !SalidaMaterial(articulo, material, almacenOF ? almacenOF(orden) : QString(), orden, Fila,
                        MDAlmacen->UbicacionSalidaOF(QString::number(orden)), true, movimiento))
        return false;
    bd::Ejecutar(QStringLiteral("INSERT INTO PARTMAT (NumeroOrden, CodigoComponente, Linea, NumeroOperacion, "
                                "CodigoMaterial, Descripcion, NumeroLote, Version, Fecha, Hora, Cantidad, Precio, "
                                "Importe, NumeroMovimiento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {orden, componente, linea, operacion.value(QStringLiteral("NumeroOperacion")), articulo,
                  TextoFila(Fila, "Descripcion"), TextoFila(Fila, "NumeroLote"), TextoFila(Fila, "Version"),
                  material.Fecha, material.Hora, material.Cantidad.ToVariant(), material.Precio.ToVariant(),
                  material.Importe.ToVariant(), movimiento});
    // The undo splits this key at the bars and expects order, component and line in this order.
    EnlazarEfecto(Fila, EfectoMaterial, QString::number(orden) + u'|' + componente + u'|' + QString::number(linea));
    return true;
}

// The material parts the line wrote, with their exits from stock, by their links.
bool DeshacerParteMaterialesOF(int NumeroRegistro, int Linea)
{
    for (const QVariantMap &enlace :
         bd::Filas(QStringLiteral("SELECT Clave FROM LENTRADAEF WHERE NumeroRegistro = ? AND Linea = ? AND Tipo = ?"),
                   {NumeroRegistro, Linea, EfectoMaterial})) {
        // The pieces are converted back to the types of the PARTMAT key, and the same three values
        // serve both to read the movement and to delete the part.
        const QStringList clave = enlace.value(QStringLiteral("Clave")).toString().split(u'|');
        const QVariantList parte{clave.value(0).toInt(), clave.value(1), clave.value(2).toInt()};
        // The number of the exit is kept in the part, so it must be read before the part is
        // deleted; afterwards the movement could no longer be found.
        const int movimiento = bd::Valor(QStringLiteral("SELECT NumeroMovimiento FROM PARTMAT WHERE NumeroOrden = ? "
                                                        "AND CodigoComponente = ? AND Linea = ?"),
                                         parte)
                                   .toInt();
        if (!MDAlmacen->EliminarMovimiento(movimiento))
            return Avisado(QStringLiteral("¡ Movimiento no Eliminado !"));
        bd::Ejecutar(QStringLiteral("DELETE FROM PARTMAT WHERE NumeroOrden = ? AND CodigoComponente = ? AND Linea = ?"),
                     parte);
    }
    // Removed once each linked part is gone, so that a line saved again starts without old links
    // and its new ones are numbered from what remains.
    bd::Ejecutar(QStringLiteral("DELETE FROM LENTRADAEF WHERE NumeroRegistro = ? AND Linea = ? AND Tipo = ?"),
                 {NumeroRegistro, Linea, EfectoMaterial});
    return true;
}

// A line whose destination is a work order ("OT:") or one of its units ("UC:"): the work order's material part
// and, unless the work orders' parameters say "NO", the material's exit ("SOF") from the manufacturing warehouse,
// linked to the line. A unit the work order lacks leaves the part without unit.
bool GenerarParteMaterialesOT(const QVariantMap &Fila)
{
    const QString destino = TextoFila(Fila, "Destino");
    const int orden = ParteReferenciaDocumento(QStringLiteral("OT"), destino).toInt();
    QString unidad = ParteReferenciaDocumento(QStringLiteral("UC"), destino);
    // The order itself is checked only when the unit is not found in it. If the order exists, the
    // part is kept for the order as a whole; if not, nothing is written and the line is accepted.
    if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM UDADCOM WHERE NumeroOrden = ? AND Unidad = ?"), {orden, unidad},
                  bd::SiHayTabla())
            .toInt() == 0) {
        if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM ORDENF WHERE Numero = ?"), {orden}, bd::SiHayTabla())
                .toInt() == 0)
            return true;
        unidad.clear();
    }
    const QString articulo = TextoFila(Fila, "CodigoArticulo");
    const TMaterialEntrada material = MaterialEntrada(Fila);
    int movimiento = 0;
    // Here only "NO" turns the exit off, so an absent parameter leaves it on, unlike
    // MantieneStockEntradasComp, where only "SI" has an effect. A line without an article, or
    // whose code refers to a document, keeps movement 0 and still gets its part.
    const bool conMovimiento =
        bd::Valor(QStringLiteral("SELECT GenerarMovimientoMaterial FROM PARAFABR"), {}, bd::SiHayTabla())
                .toString()
                .trimmed() != u"NO" &&
        !articulo.isEmpty() && !EsArticuloDeDocumento(articulo);
    // The false before the last argument leaves the lot and version out of this exit, whereas the
    // exit to a production order carries them.
    if (conMovimiento &&
        !SalidaMaterial(articulo, material, MDAlmacen->Parametro(QStringLiteral("AlmacenFabricacion")).trimmed(), orden,
                        Fila, MDAlmacen->UbicacionSalidaOT(QString::number(orden)), false, movimiento))
        return false;
    // Parts are numbered over the whole table and not per order, which is why the number alone is
    // enough as the link's key.
    const int parte =
        bd::Valor(QStringLiteral("SELECT ISNULL(MAX(NumeroParte), 0) + 1 FROM PARTMATF"), {}, bd::SiHayTabla()).toInt();
    bd::Ejecutar(QStringLiteral("INSERT INTO PARTMATF (NumeroParte, NumeroOrden, Unidad, CodigoArticulo, "
                                "CodigoProveedor, Descripcion, Fecha, Hora, Cantidad, Precio, Importe, "
                                "NumeroMovimiento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {parte, orden, unidad, articulo, Fila.value(QStringLiteral("ProveedorEntrada")),
                  TextoFila(Fila, "Descripcion"), material.Fecha, material.Hora, material.Cantidad.ToVariant(),
                  material.Precio.ToVariant(), material.Importe.ToVariant(), movimiento},
                 bd::SiHayTabla());
    EnlazarEfecto(Fila, EfectoMaterialOT, QString::number(parte));
    return true;
}

// The work-order material parts the line wrote, with their exits from stock, by their links.
bool DeshacerParteMaterialesOT(int NumeroRegistro, int Linea)
{
    for (const QVariantMap &enlace :
         bd::Filas(QStringLiteral("SELECT Clave FROM LENTRADAEF WHERE NumeroRegistro = ? AND Linea = ? AND Tipo = ?"),
                   {NumeroRegistro, Linea, EfectoMaterialOT})) {
        const int parte = enlace.value(QStringLiteral("Clave")).toInt();
        // The exit is removed first because its number is stored in the part that the next
        // statement deletes.
        if (!MDAlmacen->EliminarMovimiento(
                bd::Valor(QStringLiteral("SELECT NumeroMovimiento FROM PARTMATF WHERE NumeroParte = ?"), {parte},
                          bd::SiHayTabla())
                    .toInt()))
            return Avisado(QStringLiteral("¡ Movimiento no Eliminado !"));
        bd::Ejecutar(QStringLiteral("DELETE FROM PARTMATF WHERE NumeroParte = ?"), {parte}, bd::SiHayTabla());
    }
    bd::Ejecutar(QStringLiteral("DELETE FROM LENTRADAEF WHERE NumeroRegistro = ? AND Linea = ? AND Tipo = ?"),
                 {NumeroRegistro, Linea, EfectoMaterialOT});
    return true;
}

// The reports the stored "OF:" line wrote taken out of their order and deleted: those linked to it or, for a line
// recorded before the links, the first report of its operation, date, quantity and amount.
bool DeshacerParteSubcontratacion(int NumeroRegistro, int Linea, const TLineaEntradaAlmacenada &Anterior)
{
    QList<std::pair<QDateTime, QDateTime>> partes;
    for (const QVariantMap &enlace :
         bd::Filas(QStringLiteral("SELECT Clave FROM LENTRADAEF WHERE NumeroRegistro = ? AND Linea = ? AND Tipo = ?"),
                   {NumeroRegistro, Linea, EfectoParte})) {
        const QStringList clave = enlace.value(QStringLiteral("Clave")).toString().split(u'|');
        // Rebuilds date and time in the form the report was inserted with, the time on the zero
        // day, so that the equality tests in the hook's key and in the delete find the row.
        partes.append({QDateTime(QDate::fromString(clave.value(0), Qt::ISODate), QTime(0, 0)),
                       QDateTime(QDate(1899, 12, 30), QTime::fromString(clave.value(1), QStringLiteral("HH:mm:ss")))});
    }
    // Only a line without links comes here. The earlier amount is converted at the header's rate,
    // as it is when a report is written, and quantity and amount are compared with a margin of
    // 0.00001 in place of strict equality. When several reports match, the earliest time is taken;
    // when none does, there is nothing to undo and the step succeeds.
    if (partes.isEmpty()) {
        const QVariantMap cabecera =
            bd::Fila(QStringLiteral("SELECT Fecha, Cambio FROM ENTRADA WHERE NumeroRegistro = ?"), {NumeroRegistro});
        const auto [orden, secuencia] = OperacionDeReferencia(Anterior.CodigoArticulo);
        const QVariantMap parte = bd::Fila(
            QStringLiteral("SELECT TOP 1 Fecha, Hora FROM PARTE WHERE NumeroOrden = ? AND NumeroSecuencia = ? AND "
                           "CodigoOperario = 0 AND Fecha = ? AND ABS(CantidadTerminada - ?) < 0.00001 AND ABS(Importe "
                           "- ?) < 0.00001 ORDER BY Hora"),
            {orden, secuencia, QDateTime(cabecera.value(QStringLiteral("Fecha")).toDateTime().date(), QTime(0, 0)),
             Anterior.Cantidad.ToVariant(),
             ModuloDatos->ValorAlCambio(Anterior.Importe, CifraFila(cabecera, "Cambio")).ToVariant()},
            bd::SiHayTabla());
        if (!parte.isEmpty())
            partes.append(
                {parte.value(QStringLiteral("Fecha")).toDateTime(), parte.value(QStringLiteral("Hora")).toDateTime()});
    }
    const auto &desactualizar = TMDCompras::Ganchos().DesactualizarParte;
    for (const auto &[fecha, hora] : partes) {
        // The reverse of the order used when writing: the report is first taken out of its order,
        // while its row still exists, and then deleted. If the hook refuses, the line fails and
        // the row is left.
        if (desactualizar && !desactualizar(0, fecha, hora, 0))
            return false;
        bd::Ejecutar(QStringLiteral("DELETE FROM PARTE WHERE CodigoOperario = 0 AND Fecha = ? AND Hora = ? AND "
                                    "NumeroParte = 0"),
                     {fecha, hora}, bd::SiHayTabla());
    }
    bd::Ejecutar(QStringLiteral("DELETE FROM LENTRADAEF WHERE NumeroRegistro = ? AND Linea = ? AND Tipo = ?"),
                 {NumeroRegistro, Linea, EfectoParte});
    return true;
}

} // namespace

// Takes a picture of the line as it is stored now. Call it before the row is overwritten, because
// LineaGrabada needs the earlier article, movement and quantities to undo and compare. For a line
// that does not exist the result is the empty structure, which means that there is nothing to
// undo.
TLineaEntradaAlmacenada LineaAlmacenada(int NumeroRegistro, int Linea)
{
    const QVariantMap fila = bd::Fila(
        QStringLiteral("SELECT CodigoArticulo, Destino, NumeroMovimiento, Cantidad, Cantidad2, NumeroPedido, "
                       "LineaPedido, NumeroFactura, Importe FROM LENTRADA WHERE NumeroRegistro = ? AND Linea = ?"),
        {NumeroRegistro, Linea});
    if (fila.isEmpty())
        return {};
    // The values are matched to the structure by position, so a field added or moved there needs
    // the same change here.
    return {true,
            TextoFila(fila, "CodigoArticulo"),
            TextoFila(fila, "Destino"),
            fila.value(QStringLiteral("NumeroMovimiento")).toInt(),
            CifraFila(fila, "Cantidad"),
            CifraFila(fila, "Cantidad2"),
            fila.value(QStringLiteral("NumeroPedido")).toInt(),
            fila.value(QStringLiteral("LineaPedido")).toInt(),
            TextoFila(fila, "NumeroFactura"),
            CifraFila(fila, "Importe")};
}

// Numbers above UltimaLineaEntrada are kept for the generated ecological tax lines, so they are
// left out of the maximum; otherwise a user's line would land among them. An empty receipt gives 1
// and a last line of 7 gives 8. The result 0 means that no number is left, and callers must test
// for it.
int SiguienteLinea(int NumeroRegistro)
{
    const int linea =
        bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM LENTRADA WHERE NumeroRegistro = ? AND Linea <= ?"),
                  {NumeroRegistro, UltimaLineaEntrada})
            .toInt() +
        1;
    return linea > UltimaLineaEntrada ? 0 : linea;
}

// Expects the row to be stored already and Anterior to hold what it was before. It opens no
// transaction: a failure halfway leaves earlier steps done, so the caller must run it inside
// EnUnidad. The order is undo, then write, for each kind of effect. Importacion only suppresses
// the update of the order's state.
bool LineaGrabada(int NumeroRegistro, int Linea, const TLineaEntradaAlmacenada &Anterior, bool Importacion)
{
    // The generated tax lines move no stock and have no other effects, so they are accepted at
    // once.
    if (Linea > UltimaLineaEntrada)
        return true;
    if (!MDAlmacen || !MDCompras)
        return Avisado(QStringLiteral("¡ Movimiento no registrado !"));
    // The header's values get names of their own because the line has columns such as
    // CodigoProveedor too. The helpers read these names, so they depend on a row built by this
    // query and not on a plain LENTRADA row.
    const QVariantMap fila = bd::Fila(
        QStringLiteral("SELECT L.*, E.Fecha AS FechaEntrada, E.Hora AS HoraEntrada, E.Cambio AS CambioEntrada, "
                       "E.CodigoProveedor AS ProveedorEntrada FROM LENTRADA L JOIN ENTRADA E ON E.NumeroRegistro = "
                       "L.NumeroRegistro WHERE L.NumeroRegistro = ? AND L.Linea = ?"),
        {NumeroRegistro, Linea});
    if (fila.isEmpty())
        return Avisado(QStringLiteral("¡ Movimiento no registrado !"));
    // The old movement goes before the new one is recorded, or both quantities would be in stock:
    // a line changed from 10 to 12 would count 22.
    if (Anterior.Existe && !MDAlmacen->EliminarMovimiento(Anterior.NumeroMovimiento))
        return Avisado(QStringLiteral("Los movimientos asociados al registro de entrada: ") +
                       ReferenciaLineaEntrada(NumeroRegistro, Linea) + QStringLiteral(" no han sido eliminados."));
    if (Anterior.Existe && !EliminarMovimientosConsignacion(NumeroRegistro, Linea))
        return false;
    // Tests the earlier article and not the present one: a line that has changed from an operation
    // to a plain article still has its old report to undo.
    if (Anterior.Existe && EsReferenciaOF(Anterior.CodigoArticulo) &&
        !DeshacerParteSubcontratacion(NumeroRegistro, Linea, Anterior))
        return false;
    int movimiento = 0;
    if (!RegistrarMovimiento(fila, movimiento))
        return Avisado(QStringLiteral("¡ Movimiento no registrado !"));
    // Runs after the line's own movement, so for a plain article the received goods are in stock
    // before their components are used.
    if (!TraspasarConsignacion(fila))
        return false;
    if (EsReferenciaOF(TextoFila(fila, "CodigoArticulo")) && !GenerarParteSubcontratacion(fila))
        return false;
    // Runs whatever the present destination is. The links tell what was written, so a line whose
    // destination was changed or cleared loses its old part as well.
    if (Anterior.Existe && !DeshacerParteMaterialesOF(NumeroRegistro, Linea))
        return false;
    // A line that receives a subcontracted operation has written its report above and gets no
    // material part on top, even when its destination is a production order.
    if (!EsReferenciaOF(TextoFila(fila, "CodigoArticulo")) && EsReferenciaOF(TextoFila(fila, "Destino")) &&
        !GenerarParteMaterialesOF(fila))
        return false;
    if (Anterior.Existe && !DeshacerParteMaterialesOT(NumeroRegistro, Linea))
        return false;
    const QString destino = TextoFila(fila, "Destino");
    if ((EsReferenciaOT(destino) || EsReferenciaUC(destino)) && !GenerarParteMaterialesOT(fila))
        return false;
    // Stores the new movement number, which the next save or deletion reads back to undo it.
    // Without this the line would keep pointing at the movement removed above. The supplier is
    // copied from the header at the same time.
    bd::Ejecutar(
        QStringLiteral("UPDATE LENTRADA SET NumeroMovimiento = ?, CodigoProveedor = ? WHERE NumeroRegistro = ? "
                       "AND Linea = ?"),
        {movimiento, fila.value(QStringLiteral("ProveedorEntrada")), NumeroRegistro, Linea});
    const int pedido = fila.value(QStringLiteral("NumeroPedido")).toInt();
    // Both quantities are compared with the earlier row, and a new line always counts as changed.
    // The order's state is left alone when nothing changed, and also during an import, which sets
    // the states itself.
    const bool cantidadCambiada = !Anterior.Existe || Anterior.Cantidad != CifraFila(fila, "Cantidad") ||
                                  Anterior.Cantidad2 != CifraFila(fila, "Cantidad2");
    if (pedido != 0 && !Importacion && cantidadCambiada)
        MDCompras->ActualizarSituacionPedido(pedido, fila.value(QStringLiteral("LineaPedido")).toInt());
    return true;
}

// Undoes the effects of a line but does not delete the row, which the caller does afterwards: the
// earlier values are read from it. The checks that can refuse come before the first change.
bool AntesDeEliminarLinea(int NumeroRegistro, int Linea)
{
    const TLineaEntradaAlmacenada linea = LineaAlmacenada(NumeroRegistro, Linea);
    if (!linea.Existe)
        return true;
    const QString referencia = ReferenciaLineaEntrada(NumeroRegistro, Linea);
    const QString inspeccion = ModoInspeccionRecepcion();
    // Finished inspections block the deletion only when reports are in use, in either mode; with
    // any other setting the table is not consulted.
    if ((inspeccion == u"SI" || inspeccion == u"OP") && TieneInspeccionesTerminadas(referencia))
        return Avisado(
            QStringLiteral("La línea de registro: ") + referencia +
            QStringLiteral(" no puede eliminarse por tener Inspecciones asociadas que están Cumplimentadas."));
    if (!linea.NumeroFactura.isEmpty())
        return Avisado(QStringLiteral("La línea de registro: ") + referencia +
                       QStringLiteral(" no puede eliminarse por estar asociada a la factura N. ") +
                       linea.NumeroFactura);
    // These two failures only warn and the deletion goes on, whereas a failure in the stock or the
    // reports stops it.
    if (linea.NumeroPedido != 0 && linea.LineaPedido != 0 && MDCompras) {
        if (!MDCompras->AsignaEstadoPendienteLPedido(linea.NumeroPedido, linea.LineaPedido))
            MensajeAviso(QStringLiteral("El estado de la línea de pedido asociada al registro: ") + referencia +
                         QStringLiteral(" no ha sido actualizado a pendiente."));
        if (!MDCompras->AsignaEstadoPedido(linea.NumeroPedido))
            MensajeAviso(QStringLiteral("El estado global del pedido asociado al registro: ") + referencia +
                         QStringLiteral(" no ha sido asignado."));
    }
    // Goods of a deleted line must not stay in stock: the deletion stops here.
    if (!MDAlmacen || !MDAlmacen->EliminarMovimiento(linea.NumeroMovimiento))
        return Avisado(QStringLiteral("Los movimientos asociados al registro de entrada: ") + referencia +
                       QStringLiteral(" no han sido eliminados."));
    // Guarded by the article because this undo, when it finds no links, searches for a matching
    // report. The three below work from links alone and can run for any line.
    if (EsReferenciaOF(linea.CodigoArticulo) && !DeshacerParteSubcontratacion(NumeroRegistro, Linea, linea))
        return false;
    if (!EliminarMovimientosConsignacion(NumeroRegistro, Linea) || !DeshacerParteMaterialesOF(NumeroRegistro, Linea) ||
        !DeshacerParteMaterialesOT(NumeroRegistro, Linea))
        return false;
    // Comes last, after each step that can refuse, so the hook is not called for a line that
    // stays.
    if (const auto &eliminar = TMDCompras::Ganchos().EliminarInformeInspeccion)
        eliminar(referencia);
    return true;
}

// Without the purchasing module there is no entry to amend, and that counts as success.
// CerrarCambiosEntrada gives only the register; EliminarEntrada also passes the year and entry
// number, since its header is gone by then.
bool ActualizarAsiento(int NumeroRegistro, int Ejercicio, int NumeroAsiento)
{
    if (!MDCompras || MDCompras->ModificarAsientoRegistroEntrada(NumeroRegistro, Ejercicio, NumeroAsiento))
        return true;
    return Avisado(QStringLiteral("¡No ha sido posible modificar el asiento del registro de entrada!"));
}

// Rebuilds the tax lines of a receipt from its ordinary lines, so edits made by hand to them are
// lost each time the receipt is closed. Runs only when the parameter is "SI" and the supplier's
// Origen is "Nacional".
void GenerarLineasImpuestoEcologico(int NumeroRegistro)
{
    if (!MDCompras || !MDAlmacen || MDCompras->Parametro(QStringLiteral("TieneImpuestoEcologico")) != u"SI")
        return;
    const QVariantMap cabecera =
        bd::Fila(QStringLiteral("SELECT E.CodigoProveedor, E.CodigoMoneda, P.Origen FROM ENTRADA E JOIN PROVEEDR P ON "
                                "P.Codigo = E.CodigoProveedor WHERE E.NumeroRegistro = ?"),
                 {NumeroRegistro});
    if (TextoFila(cabecera, "Origen") != u"Nacional")
        return;
    const int proveedor = cabecera.value(QStringLiteral("CodigoProveedor")).toInt();
    // The old tax lines go first; otherwise the new ones would meet the same line numbers, and
    // their quantities could enter the sum below.
    bd::Ejecutar(QStringLiteral("DELETE FROM LENTRADA WHERE NumeroRegistro = ? AND Linea > ?"),
                 {NumeroRegistro, UltimaLineaEntrada});
    int linea = UltimaLineaEntrada;
    // Articles that share an ecological article are added up into one line: quantities 4 and 6
    // give a single line of 10. The order by code gives the same numbering on each run.
    for (const QVariantMap &eco :
         bd::Filas(QStringLiteral(
                       "SELECT E.CodigoArticuloEco, SUM(L.Cantidad) AS Cantidad FROM LENTRADA L JOIN ECOARTIC E ON "
                       "L.CodigoArticulo = E.CodigoArticulo WHERE L.NumeroRegistro = ? GROUP BY "
                       "E.CodigoArticuloEco ORDER BY E.CodigoArticuloEco"),
                   {NumeroRegistro}, bd::SiHayTabla())) {
        const QString articulo = TextoFila(eco, "CodigoArticuloEco");
        // The tariff with the highest number gives the price; an article without one is added at
        // price zero.
        const Decimal precio =
            Decimal::FromVariant(bd::Valor(QStringLiteral("SELECT TOP 1 Precio FROM TARIFA WHERE CodigoArticulo = ? "
                                                          "ORDER BY NumeroTarifa DESC"),
                                           {articulo}, bd::SiHayTabla()))
                .value_or(Decimal());
        const QVariantMap descripcion = bd::Fila(
            QStringLiteral("SELECT Descripcion, DescripcionAmpliada FROM ARTICULO WHERE Codigo = ?"), {articulo});
        // The pair of characters is replaced before the single one, so that a Windows line break
        // becomes one space and leaves no stray carriage return behind.
        const QString ampliada = TextoFila(descripcion, "DescripcionAmpliada")
                                     .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                                     .replace(u'\n', u' ');
        const Decimal cantidad = CifraFila(eco, "Cantidad");
        bd::Ejecutar(QStringLiteral("INSERT INTO LENTRADA (NumeroRegistro, Linea, CodigoArticulo, Descripcion, "
                                    "DescripcionAmpliada, Cantidad, Precio, Importe, PorcentajeIVA, PorcentajeRgo, "
                                    "CodigoProveedor, NumeroMovimiento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                     {NumeroRegistro, ++linea, articulo, TextoFila(descripcion, "Descripcion"), ampliada,
                      cantidad.ToVariant(), precio.ToVariant(),
                      MDAlmacen
                          ->CalculaImporteLinea(cantidad, precio, Decimal(), Decimal(), Decimal(),
                                                cabecera.value(QStringLiteral("CodigoMoneda")).toInt())
                          .ToVariant(),
                      MDAlmacen->PorcentajeIVACompra(proveedor, articulo, {}).ToVariant(),
                      MDAlmacen->PorcentajeRgoCompra(proveedor, articulo, {}).ToVariant(), proveedor});
    }
}

// A separate step from GrabarLinea, which does not call it, and it can ask the user a question. A
// new line goes straight to generating; a changed one is first asked about and checked, and its
// old reports are removed before new ones are made.
void InformesInspeccionLinea(int NumeroRegistro, int Linea, bool Nueva)
{
    const QString modo = ModoInspeccionRecepcion();
    if (modo != u"SI" && modo != u"OP")
        return;
    const QString documento = ReferenciaLineaEntrada(NumeroRegistro, Linea);
    const TMDCompras::TGanchos &ganchos = TMDCompras::Ganchos();
    if (!Nueva) {
        if (!Confirmado(QStringLiteral("¡La entrada puede tener Informes de Inspección asociados!. ¿Desea generarlos "
                                       "de nuevo?. (Si contesta NO debería ajustarlos manualmente).")))
            return;
        // One finished report is enough to stop: the unfinished ones are then neither deleted nor
        // generated again.
        if (TieneInspeccionesTerminadas(documento)) {
            MensajeInformacion(QStringLiteral("La línea tiene Inspecciones asociadas que están Cumplimentadas. Deberá "
                                              "ajustarlas manualmenete."));
            return;
        }
        if (ganchos.EliminarInformeInspeccion)
            ganchos.EliminarInformeInspeccion(documento);
    }
    // Both modes pass the same options, and "OP" adds "Opcional". When no hook is set, nothing is
    // generated.
    if (ganchos.GenerarInformeInspeccion)
        ganchos.GenerarInformeInspeccion(
            documento, modo == u"SI" ? QStringLiteral("Generar,Cumplimentar por Frecuencia")
                                     : QStringLiteral("Generar,Cumplimentar por Frecuencia,Opcional"));
}

// To be called once after the lines have changed. The tax lines come first, so that the entry is
// amended when the receipt already has its final lines.
bool CerrarCambiosEntrada(int NumeroRegistro)
{
    GenerarLineasImpuestoEcologico(NumeroRegistro);
    return ActualizarAsiento(NumeroRegistro);
}

// Runs Accion as one unit: true commits, while false or a standard exception rolls back. Accion
// reports its own reasons, and this function adds the general message only when the transaction is
// its own.
bool EnUnidad(const std::function<bool()> &Accion)
{
    // After an earlier error no new work is accepted, and Accion is not run at all.
    if (TransaccionConError)
        return Avisado(TextoTransaccionNoCompletada);
    // Must be read before the transaction object below is created, while it still tells whether an
    // outer transaction was running. A nested call then leaves the final message to the outer one.
    const bool propia = !TransaccionIniciada;
    TTransaccion transaccion;
    if (!transaccion.Iniciada())
        return false;
    bool correcto = false;
    try {
        correcto = Accion();
    } catch (const EAbort &) {
        // An abort is a silent stop, as in Delphi: it rolls back like any failure but its text is
        // not shown.
        correcto = false;
    } catch (const std::exception &error) {
        MensajeAviso(TextoExcepcion(error));
        correcto = false;
    }
    if (!correcto) {
        transaccion.Deshacer();
        if (propia)
            MensajeAviso(TextoTransaccionNoCompletada);
        return false;
    }
    // The result of the commit is the result of the whole, so a commit that fails is a failure
    // even though Accion succeeded.
    return transaccion.Finalizar();
}

// The row must be stored before this call, and Anterior must have been read with LineaAlmacenada
// before that. An empty Anterior makes it a new line.
bool GrabarLinea(int NumeroRegistro, int Linea, const TLineaEntradaAlmacenada &Anterior)
{
    return EnUnidad(
        [&] { return LineaGrabada(NumeroRegistro, Linea, Anterior, false) && CerrarCambiosEntrada(NumeroRegistro); });
}

bool EliminarLinea(int NumeroRegistro, int Linea)
{
    return EnUnidad([&] {
        // Runs before the DELETE because it reads the stored line to find what to undo. The
        // closing step comes after it, so the tax lines are summed without the deleted line.
        if (!AntesDeEliminarLinea(NumeroRegistro, Linea))
            return false;
        bd::Ejecutar(QStringLiteral("DELETE FROM LENTRADA WHERE NumeroRegistro = ? AND Linea = ?"),
                     {NumeroRegistro, Linea});
        return CerrarCambiosEntrada(NumeroRegistro);
    });
}

// Writes the effects of each line again with the header's present date, time, rate and supplier.
// The stored row also serves as its own earlier state, so the old effects are undone while the
// quantities compare equal and the orders' states stay as they are. The tax lines are left out
// because closing the receipt rebuilds them.
bool RepostarLineas(int NumeroRegistro)
{
    return EnUnidad([&] {
        const QList<QVariantMap> lineas = bd::Filas(
            QStringLiteral("SELECT Linea FROM LENTRADA WHERE NumeroRegistro = ? AND Linea <= ? ORDER BY Linea"),
            {NumeroRegistro, UltimaLineaEntrada});
        for (const QVariantMap &l : lineas) {
            const int linea = l.value(QStringLiteral("Linea")).toInt();
            if (!LineaGrabada(NumeroRegistro, linea, LineaAlmacenada(NumeroRegistro, linea), false))
                return false;
        }
        return CerrarCambiosEntrada(NumeroRegistro);
    });
}

bool EliminarEntrada(int NumeroRegistro)
{
    // Checked before the transaction starts, so the refusal shows its own message without the
    // general one that follows a rollback.
    if (MDCompras && MDCompras->EsEntradaFacturada(NumeroRegistro))
        return Avisado(QStringLiteral("No se puede eliminar el registro: ") + QString::number(NumeroRegistro) +
                       QStringLiteral(" por estar ya facturado."));
    return EnUnidad([&] {
        // Read now because date and entry number are needed after the header has been deleted.
        const QVariantMap cabecera = bd::Fila(
            QStringLiteral("SELECT Fecha, NumeroAsiento FROM ENTRADA WHERE NumeroRegistro = ?"), {NumeroRegistro});
        // One line that refuses, for example because of a finished inspection, keeps the whole
        // receipt: the effects already undone for earlier lines come back with the rollback.
        for (const QVariantMap &l :
             bd::Filas(QStringLiteral("SELECT Linea FROM LENTRADA WHERE NumeroRegistro = ? ORDER BY Linea"),
                       {NumeroRegistro}))
            if (!AntesDeEliminarLinea(NumeroRegistro, l.value(QStringLiteral("Linea")).toInt()))
                return false;
        bd::Ejecutar(QStringLiteral("DELETE FROM LENTRADA WHERE NumeroRegistro = ?"), {NumeroRegistro});
        bd::Ejecutar(QStringLiteral("DELETE FROM ENTRADA WHERE NumeroRegistro = ?"), {NumeroRegistro});
        const int asiento = cabecera.value(QStringLiteral("NumeroAsiento")).toInt();
        // The year follows from the receipt's date. It is 0 when the receipt has no entry or the
        // accounting module is absent.
        const int ejercicio =
            asiento == 0 || !MDContabilidad
                ? 0
                : MDContabilidad->GetEjercicio(cabecera.value(QStringLiteral("Fecha")).toDateTime().date());
        // Used directly in place of CerrarCambiosEntrada, since the receipt no longer exists and
        // has no tax lines to rebuild.
        return ActualizarAsiento(NumeroRegistro, ejercicio, asiento);
    });
}

namespace {

// A new receipt's header from the order: its payment, currency, rate, carrier, address, discounts, freight,
// destinations and advance; the number taken.
int CabeceraDePedido(int NumeroPedido, const TCabeceraImportada &Cabecera)
{
    const QVariantMap pedido =
        bd::Fila(QStringLiteral(
                     "SELECT CodigoProveedor, CodigoFPago, CodigoMoneda, Cambio, CodigoTransporte, "
                     "CodigoDireccionRecepcion, DtoPPago, RgoFinanciacion, DtoComercial, DtoEspecial, ImporteAnticipo, "
                     "TipoPortes, DestinoContable, DestinoContable2 FROM PEDIDOC WHERE NumeroPedido = ?"),
                 {NumeroPedido});
    if (pedido.isEmpty())
        return 0;
    // The highest number plus one, so an empty table gives 1. It runs inside the caller's
    // transaction, together with the insert that uses it.
    const int numero = bd::Valor(QStringLiteral("SELECT MAX(NumeroRegistro) FROM ENTRADA")).toInt() + 1;
    const int proveedor = pedido.value(QStringLiteral("CodigoProveedor")).toInt();
    // These names and the values below are matched by position and must stay in the same order and
    // number.
    QStringList columnas{QStringLiteral("NumeroRegistro"),
                         QStringLiteral("Fecha"),
                         QStringLiteral("Hora"),
                         QStringLiteral("NumeroAlbaran"),
                         QStringLiteral("PorcentajeIVAPortes"),
                         QStringLiteral("PorcentajeRgoPortes"),
                         QStringLiteral("NumeroAsiento")};
    // Without a date and time given, the receipt is of now.
    const QDateTime ahora = Clock::Now();
    QVariantList valores{numero,
                         QDateTime(Cabecera.Fecha.isValid() ? Cabecera.Fecha.date() : ahora.date(), QTime(0, 0)),
                         QDateTime(QDate(1899, 12, 30), Cabecera.Hora.isValid() ? Cabecera.Hora.time() : ahora.time()),
                         Cabecera.NumeroAlbaran,
                         MDCompras->PorcentajeIVAPortes(proveedor).ToVariant(),
                         MDCompras->PorcentajeRgoPortes(proveedor).ToVariant(),
                         0};
    // Each column read from the order is written to ENTRADA under the same name. A column added to
    // the query above is therefore copied too, provided ENTRADA has one of that name and it is not
    // already in the fixed list.
    for (auto it = pedido.cbegin(); it != pedido.cend(); ++it) {
        columnas << it.key();
        valores << it.value();
    }
    bd::Ejecutar(QStringLiteral("INSERT INTO ENTRADA (") + columnas.join(QStringLiteral(", ")) +
                     QStringLiteral(") VALUES (") + QStringList(columnas.size(), QStringLiteral("?")).join(u',') + u')',
                 valores);
    return numero;
}

// One order line made a line of the receipt and posted; false once told.
bool ImportarLinea(int NumeroRegistro, const TLineaPedidoImportada &Elegida, const QString &CodigoAlmacen,
                   int CodigoMoneda)
{
    const QVariantMap pedido = bd::Fila(QStringLiteral("SELECT * FROM LPEDIDOC WHERE NumeroPedido = ? AND Linea = ?"),
                                        {Elegida.NumeroPedido, Elegida.Linea});
    // An order line that no longer exists is skipped without a message, and the import continues
    // with the next.
    if (pedido.isEmpty())
        return true;
    const int linea = SiguienteLinea(NumeroRegistro);
    if (linea == 0)
        return Avisado(QStringLiteral("¡ El registro ya existe !"));
    const QString articulo = TextoFila(pedido, "CodigoArticulo");
    if (!articulo.isEmpty()) {
        const QVariantMap ficha =
            bd::Fila(QStringLiteral("SELECT TextoAviso, Homologable FROM ARTICULO WHERE Codigo = ?"), {articulo});
        const QString aviso = TextoFila(ficha, "TextoAviso");
        if (!aviso.isEmpty())
            MostrarAviso(QStringLiteral("Aviso de Recepción:"), aviso + QStringLiteral("\r\n\r\nArtículo: ") +
                                                                    articulo + QStringLiteral(" - ") +
                                                                    TextoFila(pedido, "Descripcion"));
        // A warning only: the line is received all the same.
        if (MDCompras->Parametro(QStringLiteral("AlertaAvisosHomologacion")) == u"SI" && EsCodigoSinPrefijo(articulo) &&
            TextoFila(ficha, "Homologable") == u"SI" &&
            bd::Valor(QStringLiteral("SELECT COUNT(*) FROM HOMOARTI WHERE CodigoProveedor = ? AND CodigoArticulo = ?"),
                      {pedido.value(QStringLiteral("CodigoProveedor")), articulo}, bd::SiHayTabla())
                    .toInt() == 0)
            MensajeAviso(QStringLiteral("¡Artículo No Homologado!"));
    }
    // Left null when the article has no alternative unit; otherwise it is converted from the
    // quantity received and not copied from the order.
    QVariant cantidad2;
    if (MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Compra")))
        cantidad2 =
            MDAlmacen->ConvertirCantidad(Elegida.Cantidad, articulo, QStringLiteral("CompraAMedida")).ToVariant();
    // Computed again for the quantity received, because the order line may be received in part: 4
    // of 10 must not carry the amount of 10.
    const Decimal importe =
        MDAlmacen->CalculaImporteLinea(Elegida.Cantidad, CifraFila(pedido, "Precio"), CifraFila(pedido, "Dto1"),
                                       CifraFila(pedido, "Dto2"), CifraFila(pedido, "Dto3"), CodigoMoneda);
    // The given expiry date is kept only together with a given lot. Without a lot one is assigned
    // automatically and the expiry is stored as null.
    QString lote = Elegida.NumeroLote.trimmed();
    QVariant caducidad;
    if (!lote.isEmpty())
        caducidad = Elegida.FechaCaducidad;
    else
        lote = MDAlmacen->AsignaNumeroLoteAutomatico(QStringLiteral("EC"), NumeroRegistro, linea);
    // Price, discounts, rates and texts are copied inside the database from the order line, while
    // the bound values replace what depends on this receipt. Their order follows the placeholders:
    // key and warehouse, quantities, amount, destination, lot and expiry, then the order line of
    // the WHERE. The movement starts at 0 and LineaGrabada fills it in.
    bd::Ejecutar(QStringLiteral(
                     "INSERT INTO LENTRADA (NumeroRegistro, Linea, CodigoAlmacenEntrada, Ubicacion, CodigoProveedor, "
                     "CodigoArticulo, Version, Descripcion, DescripcionAmpliada, Cantidad, Cantidad2, Precio, Dto1, "
                     "Dto2, Dto3, Importe, PorcentajeIVA, PorcentajeRgo, DestinoContable, DestinoContable2, Destino, "
                     "NumeroLote, FechaCaducidad, NumeroPedido, LineaPedido, NumeroMovimiento) SELECT ?, ?, ?, ?, "
                     "CodigoProveedor, CodigoArticulo, Version, Descripcion, DescripcionAmpliada, ?, ?, Precio, Dto1, "
                     "Dto2, Dto3, ?, PorcentajeIVA, PorcentajeRgo, DestinoContable, DestinoContable2, ?, ?, ?, "
                     "NumeroPedido, Linea, 0 FROM LPEDIDOC WHERE NumeroPedido = ? AND Linea = ?"),
                 {NumeroRegistro, linea, CodigoAlmacen,
                  CodigoAlmacen.isEmpty() ? QString() : MDAlmacen->UbicacionEntradaAlmacen(CodigoAlmacen),
                  Elegida.Cantidad.ToVariant(), cantidad2, importe.ToVariant(),
                  DestinoImportado(TextoFila(pedido, "Destino")), lote, caducidad, Elegida.NumeroPedido,
                  Elegida.Linea});
    // The empty earlier state means there is nothing to undo, and true leaves the order's state to
    // this import.
    if (!LineaGrabada(NumeroRegistro, linea, {}, true))
        return false;
    // The state comes with the chosen line. Anything but exactly one updated row fails the import,
    // so goods are not received against an order line left in its old state.
    if (bd::Ejecutar(QStringLiteral("UPDATE LPEDIDOC SET Estado = ? WHERE NumeroPedido = ? AND Linea = ?"),
                     {Elegida.Estado, Elegida.NumeroPedido, Elegida.Linea}) != 1)
        return Avisado(QStringLiteral("¡ El estado del pedido no ha sido actualizado !"));
    return true;
}

} // namespace

// Makes one receipt from the chosen order lines, or adds them to an existing one when
// NumeroRegistro is not 0. Returns the register used, or 0 when nothing was imported.
int ImportarPedidos(int NumeroRegistro, const QList<TLineaPedidoImportada> &Lineas, const TCabeceraImportada &Cabecera,
                    const QString &CodigoAlmacen)
{
    if (Lineas.isEmpty() || !MDAlmacen || !MDCompras)
        return 0;
    QList<TLineaPedidoImportada> lineas = Lineas;
    // Brings the lines of each order together, which the loop over orders below relies on, and
    // sets their sequence in the receipt. The first line also decides which order gives a new
    // header its values.
    std::stable_sort(lineas.begin(), lineas.end(), [](const auto &a, const auto &b) {
        return std::pair(a.NumeroPedido, a.Linea) < std::pair(b.NumeroPedido, b.Linea);
    });
    int numero = NumeroRegistro;
    const bool correcto = EnUnidad([&] {
        const int proveedorPedido =
            bd::Valor(QStringLiteral("SELECT CodigoProveedor FROM PEDIDOC WHERE NumeroPedido = ?"),
                      {lineas.first().NumeroPedido})
                .toInt();
        // Zero asks for a new receipt. An existing one is accepted only when its supplier is that
        // of the first order.
        if (numero == 0) {
            numero = CabeceraDePedido(lineas.first().NumeroPedido, Cabecera);
            if (numero == 0)
                return false;
        } else if (bd::Valor(QStringLiteral("SELECT CodigoProveedor FROM ENTRADA WHERE NumeroRegistro = ?"), {numero})
                       .toInt() != proveedorPedido)
            return Avisado(QStringLiteral("¡El Código de Proveedor debe ser igual al del registro existente!"));
        const int moneda =
            bd::Valor(QStringLiteral("SELECT CodigoMoneda FROM ENTRADA WHERE NumeroRegistro = ?"), {numero}).toInt();
        // The pass's movements read each article's behaviour once and walk its later balances once.
        TMDAlmacen::TContabilizacionDocumento contabilizacion(*MDAlmacen);
        TMDAlmacen::TRegeneracionAgrupada saldos(*MDAlmacen);
        for (const TLineaPedidoImportada &l : lineas)
            if (!ImportarLinea(numero, l, CodigoAlmacen, moneda))
                return false;
        // The grouped balances are completed inside the unit, so that a failure here also rolls
        // back the movements they belong to.
        if (!saldos.Terminar())
            return false;
        // Each order's overall state is set once, after all line states are stored. With orders 5,
        // 5, 7 the exchange finds a change at the first 5 and at the 7, so two calls are made.
        int anterior = 0;
        for (const TLineaPedidoImportada &l : lineas)
            if (std::exchange(anterior, l.NumeroPedido) != l.NumeroPedido &&
                !MDCompras->AsignaEstadoPedido(l.NumeroPedido))
                return false;
        return CerrarCambiosEntrada(numero);
    });
    // A new number may already have been assigned when a later step failed; its header was rolled
    // back, so 0 is returned in its place.
    return correcto ? numero : 0;
}

// The margin absorbs rounding: with 10 pending, 9.99999 received gives "Terminado" because the sum
// reaches 10, while 9.999 gives "Pendiente". Receiving more than was pending also finishes the
// line.
QString EstadoTrasRecepcion(const Decimal &Pendiente, const Decimal &Cantidad)
{
    return Pendiente <= Cantidad + Decimal::FromString(u"0.00001") ? QStringLiteral("Terminado")
                                                                   : QStringLiteral("Pendiente");
}

// Fills the pending quantities in their order and returns one share for each, zeros included, so
// positions match the input. With 12 over 5, 0 and 4 the shares are 5, 0 and 4, and the 3 left
// over go to the last line that took something, giving 5, 0 and 7. If no line took anything,
// because the quantity or the pendings are not positive, all shares are zero.
QList<Decimal> RepartirCantidad(const Decimal &Cantidad, const QList<Decimal> &Pendientes)
{
    QList<Decimal> reparto;
    Decimal resto = Cantidad;
    qsizetype ultima = -1;
    for (const Decimal &pendiente : Pendientes) {
        Decimal tomada;
        if (resto.Sign() > 0 && pendiente.Sign() > 0) {
            tomada = std::min(pendiente, resto);
            resto -= tomada;
            // The size before the append below is the index this share is about to get.
            ultima = reparto.size();
        }
        reparto << tomada;
    }
    if (ultima >= 0 && resto.Sign() > 0)
        reparto[ultima] += resto;
    return reparto;
}

// For a destination of this kind only what follows the first comma is kept: one ending in
// "12,OF:34" becomes "OF:34". Without a comma the receipt line gets no destination, and
// destinations of other kinds pass through unchanged.
QString DestinoImportado(const QString &DestinoPedido)
{
    if (!EsReferenciaPP(DestinoPedido))
        return DestinoPedido;
    const int coma = DestinoPedido.indexOf(u',');
    return coma < 0 ? QString() : DestinoPedido.mid(coma + 1).trimmed();
}

} // namespace qvn::efectos_entrada
