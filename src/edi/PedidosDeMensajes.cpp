// Customer orders from a stored message: schedules replace what earlier ones
// left pending and are reduced by what was shipped after the note the
// customer acknowledged; firm orders are appended to their order.
#include "LecturaMensajesEDI.h"
#include "PlantillaEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDPedidos.h>
#include <platform/data/Field.h>
#include <platform/rtl/Exceptions.h>
#include <platform/sql/SqlEngine.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// Written to new headers and lines. It has to match the literal 'Pendiente' in the query below, or
// later schedules would not find the lines made here.
const QString PendienteEDI = QStringLiteral("Pendiente");

// The pending lines of an article for a customer and delivery point, earliest first.
const QString LineasPendientesEDI = QStringLiteral(
    "SELECT L.NumeroRegistro, L.Linea, L.Cantidad FROM LPEDIDO L JOIN PEDIDO P ON L.NumeroRegistro = "
    "P.NumeroRegistro WHERE L.CodigoArticulo = ? AND P.CodigoCliente = ? AND ISNULL(P.CodigoDireccionEnvio, '') = ? "
    "AND L.Estado = 'Pendiente' ORDER BY L.NumeroRegistro, L.Linea");

// Gives the VAT mode for an order number, or an empty text when the invoicing module does not
// exist. Header and line both ask here, so they use the same rule for one order.
QString ModalidadIVAPedidoEDI(int NumeroRegistro)
{
    return MDFacturacion ? MDFacturacion->CalculaModalidadIVASerie(NumeroRegistro) : QString();
}

} // namespace

// Returns true only when the whole message has been processed. False with an empty Error means a
// type that is neither open nor closed; false with a text means that the work failed, and the user
// has seen the same text. An empty type counts as open. Open messages replace and re-adjust
// pending lines group by group, closed ones only add.
bool TMDOdette::GenerarPedidosDeCliente(const QString &NumeroMensaje, QString *Error)
{
    if (Error)
        Error->clear();
    const QString tipo =
        bd::Valor(QStringLiteral("SELECT Tipo FROM DELINS WHERE NumeroMensaje = ?"), {NumeroMensaje}).toString();
    const bool abierto = tipo.isEmpty() || tipo == u"Pedido Abierto";
    if (!abierto && tipo != u"Pedido Cerrado")
        return false;
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"),
                                     abierto ? QStringLiteral("Generando Pedidos Abiertos")
                                             : QStringLiteral("Generando Pedidos Cerrados"),
                                     QStringLiteral("Generando..."));
    // The work runs inside the lambda and its failure comes back as a text, empty on success. So
    // the lines after it run in both cases, and the progress message is taken away too.
    QString error = ErrorDeLecturaEDI([&] {
        // Spans all the lines of the message. An exception leaves the lambda before Finalizar is
        // reached, so a message is completed as a whole or not at all.
        TTransaccion transaccion;
        QList<TLineaPedidoEDI> lineas;
        // The lines are collected in a list before any is processed, as the processing updates
        // LDELINS itself. The order by Linea matters, because the groups below are runs of
        // neighbouring lines.
        for (const QVariantMap &f :
             bd::Filas(QStringLiteral("SELECT L.NumeroMensaje, L.Linea, D.CodigoCliente, D.FechaMensaje, "
                                      "L.CodigoArticulo, L.CodigoDireccionEnvio, L.SuPedido, L.Cantidad, "
                                      "L.FechaEntrega, L.UltimoAlbaran, L.Precio, L.Dto1, L.Dto2, L.Dto3, "
                                      "L.TipoEntrega, L.SituacionPrograma, L.Observaciones FROM LDELINS L JOIN DELINS "
                                      "D ON L.NumeroMensaje = D.NumeroMensaje WHERE L.NumeroMensaje = ? "
                                      "ORDER BY L.Linea"),
                       {NumeroMensaje})) {
            const auto texto = [&](const char *c) { return f.value(QString::fromLatin1(c)).toString(); };
            const auto numero = [&](const char *c) { return DecimalEDI(f.value(QString::fromLatin1(c))); };
            // The values are matched to the members by position, not by name: a member added to
            // TLineaPedidoEDI or moved in it must be added or moved here too.
            lineas << TLineaPedidoEDI{texto("NumeroMensaje"),
                                      texto("CodigoArticulo"),
                                      texto("CodigoDireccionEnvio"),
                                      texto("SuPedido"),
                                      texto("TipoEntrega"),
                                      texto("SituacionPrograma"),
                                      texto("Observaciones"),
                                      f.value(QStringLiteral("Linea")).toInt(),
                                      f.value(QStringLiteral("CodigoCliente")).toInt(),
                                      f.value(QStringLiteral("UltimoAlbaran")).toInt(),
                                      FechaEDI(f.value(QStringLiteral("FechaMensaje"))),
                                      FechaEDI(f.value(QStringLiteral("FechaEntrega"))),
                                      numero("Cantidad"),
                                      numero("Precio"),
                                      numero("Dto1"),
                                      numero("Dto2"),
                                      numero("Dto3")};
        }
        // A group is a run of lines of one article and delivery point.
        const TLineaPedidoEDI *anterior = nullptr;
        // For the articles A, A, B at one delivery point: the first A removes what was pending for
        // A, both A lines are added, then B re-adjusts A, removes its own old lines and is added;
        // the call after the loop re-adjusts B. Lines of one article and point must stand
        // together, as a second run would replace the first.
        for (const TLineaPedidoEDI &linea : lineas) {
            if (abierto && (!anterior || linea.CodigoArticulo != anterior->CodigoArticulo ||
                            linea.CodigoDireccionEnvio != anterior->CodigoDireccionEnvio)) {
                // The group just finished is re-adjusted only now, because ReajustaPedido works on
                // the pending lines stored in the database and needs all of them inserted.
                if (anterior && !anterior->CodigoArticulo.isEmpty())
                    ReajustaPedido(anterior->CodigoArticulo, anterior->CodigoCliente, anterior->CodigoDireccionEnvio);
                // A line the article of which is not known replaces nothing: the
                // pending lines without article are the customer's texts.
                if (!linea.CodigoArticulo.isEmpty())
                    EliminaPedidosPendientesAnteriores(linea.CodigoArticulo, linea.CodigoCliente,
                                                       linea.CodigoDireccionEnvio);
            }
            TratarLineaPedido(linea, abierto);
            // Points into lineas, which must not change while the loop runs.
            anterior = &linea;
        }
        // The last group has no following line to close it, so it is closed here.
        if (abierto && anterior && !anterior->CodigoArticulo.isEmpty())
            ReajustaPedido(anterior->CodigoArticulo, anterior->CodigoCliente, anterior->CodigoDireccionEnvio);
        // A transaction that cannot be completed is turned into an exception, so it takes the same
        // way out as other errors.
        if (!transaccion.Finalizar())
            throw EInOutError(QStringLiteral("¡ La transacción no ha sido completada !"));
    });
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    if (error.isEmpty())
        return true;
    // AltaCabeceraRegistro may have failed between Append and saving. Cancelling drops the
    // half-filled record, so the shared data set is not left in insert or edit state for its next
    // user.
    if (Pedido->State() == TDataSetState::dsInsert || Pedido->State() == TDataSetState::dsEdit)
        Pedido->Cancel();
    error = QStringLiteral("Error: ") + error;
    MensajeAviso(error);
    if (Error)
        *Error = error;
    return false;
}

// Takes one message line to its order line. It looks for an order to append to, creates a header
// when there is none, inserts the line and notes the order and line number back in the message
// line. For open orders the acknowledged delivery note is marked first, since ReajustaPedido reads
// that mark once the group ends.
void TMDOdette::TratarLineaPedido(const TLineaPedidoEDI &Linea, bool Abierto)
{
    if (Abierto) {
        try {
            MarcarUltimoAlbaranEnvioAceptado(Linea.CodigoArticulo, Linea.CodigoCliente, Linea.CodigoDireccionEnvio,
                                             Linea.UltimoAlbaran);
        } catch (const sql::SqlError &) {
            // The mark only helps the re-adjustment: the line is made without it.
        }
    }
    int registro = 0, linea = 0;
    // The article takes part in the search only for open orders. A further article under the same
    // customer reference therefore gets a header of its own, while the lines of a closed order
    // share one.
    BuscarRegistroYLinea(Abierto ? QStringLiteral("Pedido Abierto") : QStringLiteral("Pedido Cerrado"),
                         Abierto ? Linea.CodigoArticulo : QString(), Linea.CodigoCliente, Linea.SuPedido,
                         Linea.CodigoDireccionEnvio, registro, linea);
    if (registro == 0) {
        registro = AltaCabeceraRegistro(Linea);
        linea = 1;
    }
    AltaLineaRegistro(Linea, registro, linea);
    // Leaves the link from the message line to the order line made from it.
    bd::Ejecutar(QStringLiteral("UPDATE LDELINS SET NumeroRegistro = ?, LineaRegistro = ? WHERE NumeroMensaje = ? "
                                "AND Linea = ?"),
                 {registro, linea, Linea.NumeroMensaje, Linea.Linea});
}

// Finds the newest order, by highest number, of the customer, delivery point and customer
// reference, and returns the next free line number in it. Open orders must also contain the
// article. The state is not considered, so an order whose lines are finished is extended as well.
// Without a match NumeroRegistro is 0 and the caller creates the header.
void TMDOdette::BuscarRegistroYLinea(const QString &TipoPedido, const QString &CodigoArticulo, int CodigoCliente,
                                     const QString &SuPedido, const QString &CodigoDireccionEnvio, int &NumeroRegistro,
                                     int &LineaRegistro)
{
    const bool cerrado = TipoPedido == u"Pedido Cerrado";
    QVariantList valores{CodigoCliente, CodigoDireccionEnvio, SuPedido};
    // The article's condition is the first one in the WHERE clause, so its value has to be the
    // first parameter.
    if (!cerrado)
        valores.prepend(CodigoArticulo);
    const QVariantMap fila = bd::Fila(
        QStringLiteral("SELECT TOP 1 L.NumeroRegistro, L.Linea FROM LPEDIDO L JOIN PEDIDO P ON L.NumeroRegistro = "
                       "P.NumeroRegistro WHERE ") +
            (cerrado ? QString() : QStringLiteral("L.CodigoArticulo = ? AND ")) +
            QStringLiteral("P.CodigoCliente = ? AND ISNULL(P.CodigoDireccionEnvio, '') = ? AND ISNULL(P.SuPedido, '') "
                           "= ? ORDER BY L.NumeroRegistro DESC, L.Linea DESC"),
        valores);
    // A search without a result gives an empty map, and both numbers become 0.
    NumeroRegistro = fila.value(QStringLiteral("NumeroRegistro")).toInt();
    LineaRegistro = fila.value(QStringLiteral("Linea")).toInt();
    if (NumeroRegistro == 0)
        return;
    LineaRegistro = qMax(LineaRegistro, bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM LPEDIDO WHERE NumeroRegistro "
                                                                 "= ?"),
                                                  {NumeroRegistro})
                                            .toInt()) +
                    1;
}

// Creates the order header and returns the number it was stored under. The fields are filled in
// layers: customer defaults, then the delivery address, then the data of the message, each
// overwriting the one before. Failures are thrown and end the processing of the whole message.
int TMDOdette::AltaCabeceraRegistro(const TLineaPedidoEDI &Linea)
{
    if (!ModuloDatos || !ModuloDatos->AbrirEIniciarTablaOK(Pedido))
        throw EInOutError(QStringLiteral("¡No se ha podido abrir la tabla de pedidos!"));
    // Series 0 is used unless the parameters ask for series. In that case the user is asked, with
    // the first code of SERIE proposed, and an answer that is not a number counts as 0.
    int serie = 0;
    if (bd::Valor(QStringLiteral("SELECT TOP 1 Series FROM PARAPEDI"), {}, bd::SiHayTabla()).toString() == u"SI") {
        QString valor = bd::Valor(QStringLiteral("SELECT TOP 1 Codigo FROM SERIE"), {}, bd::SiHayTabla()).toString();
        MensajePedirTexto(QStringLiteral("Introduzca la Serie por Defecto:"), valor);
        serie = valor.trimmed().toInt();
    }
    const int numero = MDPedidos->NuevoNumeroRegistro(serie);
    // A negative number reports that the series has none free.
    if (numero < 0)
        throw EConvertError(QStringLiteral("¡No hay número de pedido libre en la serie ") + QString::number(serie) +
                            QStringLiteral("!"));
    Pedido->Append();
    MDPedidos->AsignaDatosPedidoPorDefecto(Pedido, Linea.CodigoCliente);
    const QVariantMap direccion =
        bd::Fila(QStringLiteral("SELECT Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia, Pais FROM "
                                "DIRCCION WHERE CodigoCliente = ? AND Tipo = 'Envio' AND CodigoDireccion = ?"),
                 {Linea.CodigoCliente, Linea.CodigoDireccionEnvio});
    // The column names of the query serve as field names of the order, so a column added there
    // must exist in Pedido. If no address is found the loop does nothing and the defaults stay.
    for (auto campo = direccion.begin(); campo != direccion.end(); ++campo)
        Pedido->FieldByName(campo.key())->SetValue(campo.value());
    // Worked out from the new number before the record is saved, because the two carriage rates
    // below depend on it.
    const QString modalidad = ModalidadIVAPedidoEDI(numero);
    const auto asignar = [this](const char *Campo, const QVariant &Valor) {
        Pedido->FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
    };
    asignar("NumeroRegistro", numero);
    asignar("CodigoCliente", Linea.CodigoCliente);
    asignar("PorcentajeIVAPortes", MDAlmacen->PorcentajeIVAPortes(Linea.CodigoCliente, modalidad).ToVariant());
    asignar("PorcentajeRgoPortes", MDAlmacen->PorcentajeRgoPortes(Linea.CodigoCliente, modalidad).ToVariant());
    asignar("Fecha", FechaOVacia(Linea.FechaMensaje));
    asignar("SuPedido", Linea.SuPedido);
    asignar("CodigoDireccionEnvio", Linea.CodigoDireccionEnvio);
    asignar("Estado", PendienteEDI);
    TField *campoNumero = Pedido->FieldByName(QStringLiteral("NumeroRegistro"));
    ModuloDatos->GrabarRegistroSeguro(Pedido, campoNumero);
    // Read back from the field that went through the saving, not taken from numero, so the lines
    // are attached to the number actually in the record.
    return campoNumero->AsInteger();
}

// Builds an order line from three sources: the article's master data, the customer's own
// specification, which wins where it is filled, and the message line. The price comes from the
// message if it has one, otherwise from the customer's conditions. The order number must already
// exist, as currency and exchange rate are read from its header.
void TMDOdette::AltaLineaRegistro(const TLineaPedidoEDI &Linea, int NumeroRegistro, int LineaRegistro)
{
    const int cliente = Linea.CodigoCliente;
    const QString &articulo = Linea.CodigoArticulo;
    // An article that is empty or not found gives an empty map, so the line is still made, with
    // empty descriptions unless the customer's specification supplies them.
    const QVariantMap datos = bd::Fila(
        QStringLiteral("SELECT Descripcion, DescripcionAmpliada, Version FROM ARTICULO WHERE Codigo = ?"), {articulo});
    const bool versiones =
        bd::Valor(QStringLiteral("SELECT TOP 1 ControlVersion FROM PARAALMA"), {}, bd::SiHayTabla()).toString() ==
        u"SI";
    // Governs only whether the customer's extended description may replace the article's.
    const bool ampliada =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("IncorporarDAmpliadaVenta")) == u"SI";
    QString descripcion = datos.value(QStringLiteral("Descripcion")).toString();
    QString descripcionAmpliada = datos.value(QStringLiteral("DescripcionAmpliada")).toString();
    QString version = versiones ? datos.value(QStringLiteral("Version")).toString() : QString();
    // The values are read by position in the order of this field list: 0 description, 1 extended
    // description, 2 version.
    const QVariant especificacion = MDAlmacen->MirarEspecificacionCliente(
        cliente, articulo, QStringLiteral("Descripcion;DescripcionAmpliada;Version"));
    if (especificacion.isValid()) {
        const QVariantList valores = especificacion.toList();
        // An empty text in the specification keeps the article's value. A position missing from
        // the list reads as empty too.
        if (!valores.value(0).toString().isEmpty())
            descripcion = valores.value(0).toString();
        if (ampliada && !valores.value(1).toString().isEmpty())
            descripcionAmpliada = valores.value(1).toString();
        if (versiones && !valores.value(2).toString().isEmpty())
            version = valores.value(2).toString();
    }
    const QVariantMap pedido =
        bd::Fila(QStringLiteral("SELECT CodigoMoneda, Cambio FROM PEDIDO WHERE NumeroRegistro = ?"), {NumeroRegistro});
    // The flag tells a missing currency from a stored 0: only a value that cannot be converted
    // becomes 1.
    bool monedaValida = false;
    int moneda = pedido.value(QStringLiteral("CodigoMoneda")).toInt(&monedaValida);
    if (!monedaValida)
        moneda = 1;
    const Decimal cambio = DecimalEDI(pedido.value(QStringLiteral("Cambio")));
    Decimal precio = Linea.Precio, dto1 = Linea.Dto1, dto2 = Linea.Dto2, dto3 = Linea.Dto3;
    // A price of zero or less counts as not sent. Price and all three discounts are then taken
    // together from the customer's conditions for this date and quantity, so discounts sent
    // without a price are replaced as well.
    if (precio <= Decimal(0)) {
        const QVariantList rango = MDAlmacen
                                       ->MirarEspecificacionRangoCliente(
                                           cliente, articulo, Linea.FechaMensaje.ToQDateTime(), Linea.Cantidad, cambio)
                                       .toList();
        precio = DecimalEDI(rango.value(0));
        dto1 = DecimalEDI(rango.value(1));
        dto2 = DecimalEDI(rango.value(2));
        dto3 = DecimalEDI(rango.value(3));
    }
    const QString modalidad = ModalidadIVAPedidoEDI(NumeroRegistro);
    // Delivery type and programme status go in front of the remarks, separated by blanks, and the
    // result is cut to 40 characters. If both are empty the remarks stand alone, without leading
    // blanks.
    const QString observaciones =
        (Linea.TipoEntrega.isEmpty() && Linea.SituacionPrograma.isEmpty()
             ? Linea.Observaciones
             : Linea.TipoEntrega + u' ' + Linea.SituacionPrograma + u' ' + Linea.Observaciones)
            .left(40);
    // The goods have to leave earlier than the customer wants them. With three days in transit, a
    // date of 20 March gives 17 March in FechaEntrega, while FechaEntregaJIT keeps 20 March. An
    // empty date is not shifted.
    TDateTime entrega = Linea.FechaEntrega;
    if (!entrega.IsEmpty())
        entrega -= MDPedidos->CalculaDiasTransito(cliente, Linea.CodigoDireccionEnvio);
    // Importe is calculated from the same quantity, price and discounts that are stored beside it,
    // so a change to one of them belongs above this table. SuLineaPedido holds the line number of
    // the message, not that of the order.
    const std::pair<const char *, QVariant> valores[] = {
        {"NumeroRegistro", NumeroRegistro},
        {"Linea", LineaRegistro},
        {"CodigoCliente", cliente},
        {"CodigoArticulo", TextoOVacio(articulo)},
        {"Descripcion", TextoOVacio(descripcion.left(40))},
        {"DescripcionAmpliada", TextoOVacio(descripcionAmpliada)},
        {"Version", TextoOVacio(version)},
        {"Cantidad", Linea.Cantidad.ToVariant()},
        {"Fecha", FechaOVacia(Linea.FechaMensaje)},
        {"FechaEntregaJIT", FechaOVacia(Linea.FechaEntrega)},
        {"FechaEntrega", FechaOVacia(entrega)},
        {"Estado", PendienteEDI},
        {"PorcentajeIVA", MDAlmacen->PorcentajeIVAVenta(cliente, articulo, modalidad).ToVariant()},
        {"PorcentajeRgo", MDAlmacen->PorcentajeRgoVenta(cliente, articulo, modalidad).ToVariant()},
        {"Precio", precio.ToVariant()},
        {"Dto1", dto1.ToVariant()},
        {"Dto2", dto2.ToVariant()},
        {"Dto3", dto3.ToVariant()},
        {"Importe", MDAlmacen->CalculaImporteLinea(Linea.Cantidad, precio, dto1, dto2, dto3, moneda).ToVariant()},
        {"SuLineaPedido", QString::number(Linea.Linea)},
        {"Observaciones", TextoOVacio(observaciones)},
    };
    InsertarFilaEDI(QStringLiteral("LPEDIDO"), valores);
    // Comes after the insert, so that the order's state takes the new line into account.
    MDPedidos->AsignaEstadoPedido(NumeroRegistro);
}

// Clears what earlier schedules left pending for an article and delivery point, keeping what has
// already been sent. A line of 100 with 30 still to send becomes a finished line of 70; a line of
// 100 with all 100 to send is deleted. It must run before the new lines of the group are inserted,
// or it would remove them too.
void TMDOdette::EliminaPedidosPendientesAnteriores(const QString &CodigoArticulo, int CodigoCliente,
                                                   const QString &CodigoDireccionEnvio)
{
    int anterior = 0;
    for (const QVariantMap &fila :
         bd::Filas(LineasPendientesEDI, {CodigoArticulo, CodigoCliente, CodigoDireccionEnvio})) {
        const int registro = fila.value(QStringLiteral("NumeroRegistro")).toInt();
        const int linea = fila.value(QStringLiteral("Linea")).toInt();
        const Decimal cantidad = DecimalEDI(fila.value(QStringLiteral("Cantidad")));
        const Decimal pendiente = MDAlmacen->CantidadPteEnviarPedido(registro, linea);
        if (cantidad > pendiente)
            bd::Ejecutar(QStringLiteral("UPDATE LPEDIDO SET Cantidad = ?, Estado = 'Terminado' WHERE NumeroRegistro "
                                        "= ? AND Linea = ?"),
                         {(cantidad - pendiente).ToVariant(), registro, linea});
        else
            bd::Ejecutar(QStringLiteral("DELETE FROM LPEDIDO WHERE NumeroRegistro = ? AND Linea = ?"),
                         {registro, linea});
        // The rows come ordered by order number, so an order is settled once, when the next one
        // begins. For rows of the orders 7, 7, 9, order 7 is settled on reaching 9, and 9 after
        // the loop.
        if (anterior > 0 && anterior != registro)
            LiquidarPedidoEDI(anterior);
        anterior = registro;
    }
    if (anterior > 0)
        LiquidarPedidoEDI(anterior);
}

// Brings an order into line after lines were finished or deleted: its state is recalculated while
// lines remain, and a header left without lines is deleted.
void TMDOdette::LiquidarPedidoEDI(int NumeroRegistro)
{
    if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroRegistro = ?"), {NumeroRegistro}).toInt())
        MDPedidos->AsignaEstadoPedido(NumeroRegistro);
    else
        bd::Ejecutar(QStringLiteral("DELETE FROM PEDIDO WHERE NumeroRegistro = ?"), {NumeroRegistro});
}

// Takes goods sent after the acknowledged note off the new pending lines, earliest first, as the
// customer's schedule did not count them yet. With 50 sent and pending lines of 30 and 40, the
// first is finished and leaves 20, and the second is reduced to 20. Without an acknowledged note
// nothing is changed.
void TMDOdette::ReajustaPedido(const QString &CodigoArticulo, int CodigoCliente, const QString &CodigoDireccionEnvio)
{
    int acusado = 0;
    try {
        acusado = GetUltimoAlbaranEnvioAceptado(CodigoArticulo, CodigoCliente, CodigoDireccionEnvio);
    } catch (const sql::SqlError &) {
        return; // counts as no acknowledged note
    }
    if (acusado == 0)
        return;
    // Later shipments are recognised by a higher note number than the acknowledged one, not by
    // date.
    Decimal resto = DecimalEDI(
        bd::Valor(QStringLiteral("SELECT SUM(L.Cantidad) FROM LALBARAN L JOIN ALBARAN A ON L.NumeroAlbaran = "
                                 "A.NumeroAlbaran WHERE L.CodigoArticulo = ? AND A.CodigoCliente = ? AND "
                                 "ISNULL(A.CodigoDireccionEnvio, '') = ? AND L.NumeroAlbaran > ?"),
                  {CodigoArticulo, CodigoCliente, CodigoDireccionEnvio, acusado}));
    if (resto <= Decimal(0))
        return;
    int anterior = 0;
    for (const QVariantMap &fila :
         bd::Filas(LineasPendientesEDI, {CodigoArticulo, CodigoCliente, CodigoDireccionEnvio})) {
        const int registro = fila.value(QStringLiteral("NumeroRegistro")).toInt();
        const int linea = fila.value(QStringLiteral("Linea")).toInt();
        const Decimal pendiente = MDAlmacen->CantidadPteEnviarPedido(registro, linea);
        // The line can absorb the rest. What is subtracted comes off the ordered quantity, not the
        // pending one, so a part already sent stays included. The loop goes on with a rest of 0,
        // which leaves the quantities of later lines as they are.
        if (pendiente >= resto) {
            bd::Ejecutar(QStringLiteral("UPDATE LPEDIDO SET Cantidad = ? WHERE NumeroRegistro = ? AND Linea = ?"),
                         {(DecimalEDI(fila.value(QStringLiteral("Cantidad"))) - resto).ToVariant(), registro, linea});
            resto = 0;
        } else {
            // The line is covered completely by what was sent: it is finished with its quantity
            // unchanged, and only its pending part is used up.
            bd::Ejecutar(QStringLiteral("UPDATE LPEDIDO SET Estado = 'Terminado' WHERE NumeroRegistro = ? AND Linea "
                                        "= ?"),
                         {registro, linea});
            resto -= pendiente;
        }
        // As the rows are sorted by order, each order's state is recalculated once, after its last
        // line has been changed.
        if (anterior > 0 && anterior != registro)
            MDPedidos->AsignaEstadoPedido(anterior);
        anterior = registro;
    }
    if (anterior > 0)
        MDPedidos->AsignaEstadoPedido(anterior);
}

// Returns the highest note number carrying the mark for this article, customer and delivery point,
// or 0 when none is marked, which ReajustaPedido takes as nothing acknowledged.
int TMDOdette::GetUltimoAlbaranEnvioAceptado(const QString &CodigoArticulo, int CodigoCliente,
                                             const QString &CodigoDireccionEnvio)
{
    return bd::Valor(QStringLiteral("SELECT TOP 1 L.NumeroAlbaran FROM LALBARAN L JOIN ALBARAN A ON L.NumeroAlbaran = "
                                    "A.NumeroAlbaran WHERE L.UltimoEnvioAceptado = 'SI' AND L.CodigoArticulo = ? AND "
                                    "A.CodigoCliente = ? AND ISNULL(A.CodigoDireccionEnvio, '') = ? ORDER BY "
                                    "L.NumeroAlbaran DESC"),
                     {CodigoArticulo, CodigoCliente, CodigoDireccionEnvio})
        .toInt();
}

// Moves the mark to the given note, so that only one note is marked for an article, customer and
// delivery point. A number of 0 means that the message named no note, and the earlier mark stays.
void TMDOdette::MarcarUltimoAlbaranEnvioAceptado(const QString &CodigoArticulo, int CodigoCliente,
                                                 const QString &CodigoDireccionEnvio, int NumeroAlbaran)
{
    if (NumeroAlbaran == 0)
        return;
    const QString marcar = QStringLiteral("UPDATE L SET UltimoEnvioAceptado = ? FROM LALBARAN L JOIN ALBARAN A ON "
                                          "L.NumeroAlbaran = A.NumeroAlbaran WHERE L.CodigoArticulo = ? AND "
                                          "A.CodigoCliente = ? AND ISNULL(A.CodigoDireccionEnvio, '') = ?");
    // Clearing comes first, with the same statement and an empty value; the other way round it
    // would wipe the new mark. The value for SET is the first parameter in both calls.
    bd::Ejecutar(marcar, {QString(), CodigoArticulo, CodigoCliente, CodigoDireccionEnvio});
    bd::Ejecutar(marcar + QStringLiteral(" AND L.NumeroAlbaran = ?"),
                 {QStringLiteral("SI"), CodigoArticulo, CodigoCliente, CodigoDireccionEnvio, NumeroAlbaran});
}

} // namespace qvn
