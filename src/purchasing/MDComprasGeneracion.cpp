/*
 * Turns a text of Key=value lines into a purchase order header, an order line, or both. The text
 * overload checks the keys, settles supplier and series, then writes header and line through
 * PedidoC and LPedidoC inside one transaction; new numbers reach the caller once that has been
 * closed. The list overload splits rows of articles and calls the text overload once per row,
 * feeding the order number from one call into the next so that the rows gather in one order.
 */
#include "MDCompras.h"

#include "MDComprasExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDCommonComercial.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>

#include <QRegularExpression>
#include <warehouse/FuncionesAlmacen.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// The keys of a generation text, read once.
struct TDatosGeneracion
{
    explicit TDatosGeneracion(const QString &Datos) : texto(Datos) {}
    // Trimming makes a key that holds only blanks count as empty in the isEmpty tests of the
    // generation.
    QString operator()(const char *Clave) const { return ValorParametro(QString::fromLatin1(Clave), texto).trimmed(); }
    QString texto;
};

// A numeric key's value; empty is 0 (keys are checked before, NumerosValidos).
Decimal NumeroGenerado(const QString &Texto)
{
    // Nothing given and a given 0 both come out as 0. Where the difference matters, as with Precio
    // and Dto1, the generation tests the text itself with isEmpty.
    try {
        return TextoADecimal(Texto).value_or(Decimal());
    } catch (const std::exception &) {
        return {};
    }
}

// The numeric keys given are numbers; the first that is not is named (a text read as 0 would order nothing).
QString NumeroNoValido(const TDatosGeneracion &Datos)
{
    // The order of the keys decides which one is named when several are wrong. A further numeric
    // key read through NumeroGenerado belongs in this list too, or a bad text in it would pass as
    // 0. An empty result means that all five were accepted.
    for (const char *clave : {"Cantidad", "Cantidad2", "CantidadLote", "Precio", "Dto1"}) {
        const QString valor = Datos(clave);
        try {
            TextoADecimal(valor);
        } catch (const std::exception &) {
            return QStringLiteral("¡El valor \"") + valor + QStringLiteral("\" de ") + QString::fromLatin1(clave) +
                   QStringLiteral(" no es un número!");
        }
    }
    return {};
}

// A quantity as the user writes it (decimal comma), as the generation text takes it.
QString TextoCantidadGenerada(const Decimal &Cantidad)
{
    // 2.5 goes out as "2,5", which the text overload then reads back through NumeroGenerado.
    return Cantidad.Normalized().ToString().replace(u'.', u',');
}

// A line of a supplier's terms, none when nothing was found.
QVariantList Terminos(const QVariant &Respuesta)
{
    // An invalid answer becomes an empty list, so callers check the size before they index into
    // it.
    return Respuesta.isValid() ? Respuesta.toList() : QVariantList();
}

} // namespace

int TMDCompras::GeneraPedidoCompras(const QString &DatosPedido)
{
    // The line number is dropped here. 0 means that no order came out of the call; a failed line
    // on an existing order can still return that order's number.
    int numero = 0, linea = 0;
    GeneraPedidoCompras(DatosPedido, numero, linea);
    return numero;
}

void TMDCompras::GeneraPedidoCompras(const QString &DatosPedido, int &NumeroPedido, int &LineaPedido,
                                     const QString &Opciones)
{
    // A replaced operation takes over before any table is opened, and its version is not given
    // Opciones.
    if (MetodoExtImplementado(QStringLiteral("GeneraPedidoCompras"))) {
        MDComprasExt->GeneraPedidoCompras(DatosPedido, NumeroPedido, LineaPedido);
        return;
    }
    // Cleared first, so that each early return below leaves 0 in both, whatever the caller had in
    // them. The list overload passes its running number in here, which works because it has
    // already copied that number into the text.
    NumeroPedido = 0;
    LineaPedido = 0;
    const bool silencioso = Opciones.contains(QLatin1String("Silencioso"));
    // With Silencioso the caller has only the numbers to go by: a line that failed leaves
    // LineaPedido at 0.
    const auto avisar = [silencioso](const QString &Texto) {
        if (!silencioso)
            MensajeAviso(Texto);
    };
    if (!ModuloDatos || !ModuloDatos->AbrirEIniciarTablaOK(PedidoC) || !ModuloDatos->AbrirEIniciarTablaOK(LPedidoC))
        return;
    const TDatosGeneracion datos(DatosPedido);
    if (const QString fallo = NumeroNoValido(datos); !fallo.isEmpty()) {
        avisar(fallo);
        return;
    }
    QString pedido = datos("NumeroPedido");
    // A number of 0 asks for a new order, just as an empty key does.
    if (pedido == u"0")
        pedido.clear();
    const QString articulo = datos("CodigoArticulo");
    // The article code may instead be a reference to an operation. Its OF and SEC parts are then
    // the order and sequence numbers that find the row in OORDEN; for a plain article neither
    // number is used.
    const bool esOperacion = EsReferenciaOF(articulo);
    const int orden = ParteReferenciaDocumento(QStringLiteral("OF"), articulo).trimmed().toInt();
    const int secuencia = ParteReferenciaDocumento(QStringLiteral("SEC"), articulo).trimmed().toInt();

    // The supplier: an operation's process, or the one given, or the article's usual one.
    QVariantMap operacion, fichaArticulo;
    int proveedor = datos("CodigoProveedor").toInt();
    // For an operation the supplier given in the text is ignored, since CodigoProceso of the
    // operation serves as the supplier code. An operation that is not found ends the call without
    // a notice.
    if (esOperacion) {
        operacion = bd::Fila(QStringLiteral("SELECT CodigoProceso, CodigoComponente, NumeroOperacion FROM OORDEN WHERE "
                                            "NumeroOrden = ? AND NumeroSecuencia = ?"),
                             {orden, secuencia}, bd::SiHayTabla());
        if (operacion.isEmpty())
            return;
        proveedor = operacion.value(QStringLiteral("CodigoProceso")).toInt();
    } else {
        // Read even when the supplier is given, because PeriodoSuministro dates the line further
        // down. An unknown article stops the call only when the supplier had to come from it, so a
        // line with a supplier and a mere description can go on.
        fichaArticulo = bd::Fila(
            QStringLiteral("SELECT CodigoProveedor, PeriodoSuministro FROM ARTICULO WHERE Codigo = ?"), {articulo});
        if (datos("CodigoProveedor").isEmpty()) {
            if (fichaArticulo.isEmpty())
                return;
            proveedor = fichaArticulo.value(QStringLiteral("CodigoProveedor")).toInt();
        }
    }
    const QVariantMap ficha = bd::Fila(QStringLiteral("SELECT * FROM PROVEEDR WHERE Codigo = ?"), {proveedor});
    // A missing supplier stops only a new order. On an existing one the line takes the supplier
    // from the order's header.
    if (pedido.isEmpty() && ficha.isEmpty()) {
        avisar(QStringLiteral("¡No ha sido definido el Proveedor!"));
        return;
    }

    QString modalidadSerie;
    int formaPagoSerie = 0;
    int numeroExistente = 0;
    if (!pedido.isEmpty()) {
        numeroExistente = pedido.toInt();
        // The header must be there before a line can hang from it. The caller gets 0 here, not the
        // number it asked for.
        if (!bd::Valor(QStringLiteral("SELECT NumeroPedido FROM PEDIDOC WHERE NumeroPedido = ?"), {numeroExistente})
                 .isValid()) {
            avisar(QStringLiteral("¡No se ha encontrado el Número de Pedido: ") + pedido + u'!');
            return;
        }
    }
    int serie = 0;
    // A series counts only for a new order and only when the parameter is SI. In the other cases
    // serie stays 0, and the number is asked for with NuevoNumeroPedido(0).
    if (pedido.isEmpty() && Parametro(QStringLiteral("SeriesPedidosC")) == u"SI") {
        QString codigo = datos("CodigoSerie");
        if (codigo.isEmpty()) {
            // The query has no order, so whichever series comes first is offered as the default. A
            // caller that gives CodigoSerie skips the question.
            codigo = bd::Valor(QStringLiteral("SELECT TOP 1 Codigo FROM SERIE")).toString();
            MensajePedirTexto(QStringLiteral("Introduzca la Serie por Defecto para el Proveedor ") +
                                  ficha.value(QStringLiteral("Nombre")).toString(),
                              codigo);
        }
        serie = codigo.trimmed().toInt();
        const QVariantMap s =
            bd::Fila(QStringLiteral("SELECT Codigo, FormaPago, ModalidadIVA FROM SERIE WHERE Codigo = ?"), {serie});
        if (s.isEmpty()) {
            avisar(QStringLiteral("¡ No existe la Serie !"));
            return;
        }
        // Both act later: a payment form other than 0 replaces the supplier's in the header, and
        // the VAT mode goes into the choice of the line's tax rates.
        formaPagoSerie = s.value(QStringLiteral("FormaPago")).toInt();
        modalidadSerie = s.value(QStringLiteral("ModalidadIVA")).toString().trimmed();
    }

    // An article, a description or a quantity other than 0 is enough to ask for a line. With none
    // of them a new order gets its header alone, and LineaPedido stays 0.
    const bool conLinea =
        !articulo.isEmpty() || !datos("Descripcion").isEmpty() || !NumeroGenerado(datos("Cantidad")).IsZero();
    const bool ampliada =
        ModuloDatos->CampoParamGenerales(QStringLiteral("IncorporarDAmpliadaCompra")).trimmed() == u"SI";
    // Holds the message for the step under way, so that the handler of unexpected errors can tell
    // a failed header from a failed line.
    QString etapa;
    int numero = numeroExistente, linea = 0;
    // Header and line are one unit of work: a line that cannot be written takes its new header with it.
    TTransaccion transaccion;
    try {
        // EAbort leaves the block quietly: its handler shows nothing, and both numbers stay 0.
        if (!transaccion.Iniciada())
            throw EAbort();
        if (numeroExistente == 0) {
            etapa = QStringLiteral("¡No ha sido posible grabar la cabecera del pedido!");
            // These notices inform and do not stop the order: a supplier not marked as Homologado
            // still gets one.
            if (!silencioso) {
                MostrarAviso(QStringLiteral("Aviso de Pedido:"), ficha.value(QStringLiteral("TextoAviso")).toString());
                if (Parametro(QStringLiteral("AlertaAvisosHomologacion")) == u"SI" &&
                    ficha.value(QStringLiteral("Homologado")).toString().trimmed() != u"SI")
                    MensajeAviso(QStringLiteral("¡Proveedor No Homologado!"));
            }
            const int primero = serie != 0 ? NuevoNumeroPedido(serie) : NuevoNumeroPedido(0);
            // A negative number means that the series could not be used. The notice is given here,
            // and EAbort keeps the general handler from adding a second one.
            if (primero < 0) {
                avisar(QStringLiteral("¡ No existe la Serie !"));
                throw EAbort();
            }
            PedidoC->Append();
            const auto c = [this](const char *Campo) { return PedidoC->FieldByName(QString::fromLatin1(Campo)); };
            c("NumeroPedido")->SetAsInteger(primero);
            c("Fecha")->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
            c("CodigoProveedor")->SetAsInteger(proveedor);
            c("Revision")->SetAsString(datos("Revision"));
            c("NuestroPedido")->SetAsString(datos("NuestroPedido"));
            // The fields bear the same names in PROVEEDR and in the order, so one loop copies
            // them. A name added here must exist in both.
            for (const char *campo :
                 {"DtoComercial", "DtoPPago", "RgoFinanciacion", "CodigoTransporte", "Nombre", "RazonSocial",
                  "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "Incoterms", "CodigoMoneda"})
                c(campo)->SetValue(ficha.value(QString::fromLatin1(campo)));
            // The series goes before the supplier: with 5 in the series and 2 in the supplier's
            // record the order takes 5; with 0 in the series it takes 2.
            c("CodigoFPago")
                ->SetValue(formaPagoSerie != 0 ? QVariant(formaPagoSerie) : ficha.value(QStringLiteral("CodigoFPago")));
            const QString portes = ficha.value(QStringLiteral("TipoPortes")).toString().trimmed();
            c("TipoPortes")->SetAsString(portes.isEmpty() ? Parametro(QStringLiteral("TipoPortes")) : portes);
            const QVariant cambio = bd::Valor(QStringLiteral("SELECT Cambio FROM MONEDA WHERE Codigo = ?"),
                                              {ficha.value(QStringLiteral("CodigoMoneda")).toInt()});
            // A currency with no row or no rate in MONEDA counts at a rate of 1.
            c("Cambio")->SetValue(cambio.isValid() && !cambio.isNull() ? cambio : QVariant(1));
            c("DestinoContable")->SetAsString(datos("DestinoContable"));
            c("DestinoContable2")->SetAsString(datos("DestinoContable2"));
            c("Estado")->SetAsString(Parametro(QStringLiteral("SituacionPedido")));
            c("TipoPedido")->SetAsString(QStringLiteral("Normal"));
            c("CodigoDireccionRecepcion")
                ->SetValue(bd::Valor(QStringLiteral("SELECT TOP 1 Codigo FROM DIRRECEP ORDER BY Codigo"), {},
                                     bd::SiHayTabla()));
            // Another workstation that took the number meanwhile: the next one, bounded and told.
            ModuloDatos->GrabarRegistroSeguro(PedidoC, c("NumeroPedido"));
            // Read back after saving, because the number stored may be a later one than primero,
            // and the line must carry the stored one.
            numero = c("NumeroPedido")->AsInteger();
        }
        if (conLinea) {
            etapa = QStringLiteral("¡No ha sido posible grabar la línea del pedido!");
            // The header is read back from the table, so a new order and an existing one follow
            // the same path. Supplier, date, rate and currency of the line come from here, not
            // from the generation text, which may name another supplier.
            const QVariantMap cabecera =
                bd::Fila(QStringLiteral(
                             "SELECT Fecha, CodigoProveedor, Cambio, CodigoMoneda FROM PEDIDOC WHERE NumeroPedido = ?"),
                         {numero});
            const int proveedorPedido = cabecera.value(QStringLiteral("CodigoProveedor")).toInt();
            const QDateTime fecha = cabecera.value(QStringLiteral("Fecha")).toDateTime();
            const Decimal cambio = Decimal::FromVariant(cabecera.value(QStringLiteral("Cambio"))).value_or(Decimal(1));
            const Decimal cantidad = NumeroGenerado(datos("Cantidad"));
            Decimal precio = NumeroGenerado(datos("Precio"));
            Decimal dtos[3];
            QString descripcion = datos("Descripcion");
            // The generation text uses line breaks to part its keys, so a break within the
            // description travels as a middle dot and is restored here.
            QString descripcionAmpliada =
                datos("DescripcionAmpliada").replace(QStringLiteral("·"), QStringLiteral("\r\n"));
            // For an operation the agreed terms go before the text. A price other than 0 in the
            // specification replaces the given one, and a price other than 0 for the quantity
            // range replaces that. With 10 given, 9 in the specification and 8 in the range, 8 is
            // left; with 0 in the range, 9. Any batch division comes after this.
            if (esOperacion && MDAlmacen) {
                const QString ruta = bd::Valor(QStringLiteral("SELECT CodigoRuta FROM ORDEN WHERE Numero = ?"), {orden},
                                               bd::SiHayTabla())
                                         .toString();
                const QString componente = operacion.value(QStringLiteral("CodigoComponente")).toString();
                const int numeroOperacion = operacion.value(QStringLiteral("NumeroOperacion")).toInt();
                const QVariantList e = Terminos(MDAlmacen->MirarEspecificacionOperacion(
                    proveedorPedido, componente, ruta, numeroOperacion, orden, secuencia,
                    QStringLiteral("Descripcion;DescripcionAmpliada;Precio"), 0));
                if (e.size() >= 3) {
                    if (!e[0].toString().isEmpty())
                        descripcion = e[0].toString();
                    if (ampliada && !e[1].toString().isEmpty())
                        descripcionAmpliada = e[1].toString();
                    if (const Decimal p = Decimal::FromVariant(e[2]).value_or(Decimal()); !p.IsZero())
                        precio = p;
                }
                const QVariantList r = Terminos(MDAlmacen->MirarEspecificacionRangoOperacion(
                    proveedorPedido, componente, ruta, numeroOperacion, orden, secuencia, fecha, cantidad, cambio, 0));
                // value(0) on an empty list yields an invalid QVariant instead of reading past the
                // end, so an answer without rows needs no size check.
                if (const Decimal p = Decimal::FromVariant(r.value(0)).value_or(Decimal()); !p.IsZero())
                    precio = p;
                // A price for a batch: each batch, whole or begun, is paid once.
                const Decimal lote = NumeroGenerado(datos("CantidadLote"));
                if (lote.Sign() > 0) {
                    const qint64 lotes = cantidad.Divided(lote, 0, Rounding::Ceiling).ToInt64();
                    if (lotes != 0)
                        precio = precio.Divided(Decimal(lotes), 6);
                }
            } else if (MDAlmacen && !articulo.isEmpty()) {
                // For an article the order of preference is the reverse of an operation's: a
                // description or price given in the text stays, and the terms fill in what was
                // left empty.
                const QVariantList e = Terminos(MDAlmacen->MirarEspecificacionProveedor(
                    proveedorPedido, articulo, QStringLiteral("Descripcion;DescripcionAmpliada;PrecioCompra"), cambio));
                if (e.size() >= 3) {
                    // Both descriptions hang on this one test: a given Descripcion also keeps the
                    // extended text of the generation, even when that is empty.
                    if (datos("Descripcion").isEmpty()) {
                        descripcion = e[0].toString();
                        if (ampliada)
                            descripcionAmpliada = e[1].toString();
                    }
                    if (datos("Precio").isEmpty())
                        precio = Decimal::FromVariant(e[2]).value_or(Decimal());
                }
                const QVariantList r = Terminos(
                    MDAlmacen->MirarEspecificacionRangoProveedor(proveedorPedido, articulo, fecha, cantidad, cambio));
                // Position 0 is the price and positions 1 to 3 are the discounts. Coming second,
                // the range replaces the price of the general terms even with a 0: 12 there and 11
                // here leave 11, while 12 and 0 leave 0, which the next step then fills.
                if (r.size() >= 4) {
                    if (datos("Precio").isEmpty())
                        precio = Decimal::FromVariant(r[0]).value_or(Decimal());
                    for (int i = 0; i < 3; ++i)
                        dtos[i] = Decimal::FromVariant(r[i + 1]).value_or(Decimal());
                }
                // The last purchase price is the final resort. The test looks at the value, so a
                // Precio given as 0 ends up here as well.
                if (precio.IsZero())
                    precio = MDAlmacen->UltimoPrecioCompra(articulo, QStringLiteral("PrecioBruto"));
            }
            // Placed after the terms so that a given first discount wins; the other two come only
            // from the range. Range discounts of 10, 5 and 2 with Dto1=15 become 15, 5 and 2, and
            // an explicit Dto1=0 removes the first.
            if (!datos("Dto1").isEmpty())
                dtos[0] = NumeroGenerado(datos("Dto1"));
            LPedidoC->Append();
            const auto l = [this](const char *Campo) { return LPedidoC->FieldByName(QString::fromLatin1(Campo)); };
            l("NumeroPedido")->SetAsInteger(numero);
            linea =
                bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM LPEDIDOC WHERE NumeroPedido = ?"), {numero}).toInt() +
                1;
            l("Linea")->SetAsInteger(linea);
            l("Fecha")->SetAsDateTime(fecha);
            l("CodigoProveedor")->SetAsInteger(proveedorPedido);
            l("CodigoArticulo")->SetAsString(articulo);
            l("Cantidad")->SetValue(cantidad.ToVariant());
            if (!datos("Cantidad2").isEmpty())
                l("Cantidad2")->SetValue(NumeroGenerado(datos("Cantidad2")).ToVariant());
            // Without the warehouse module the two tax rates are not set here, though the line is
            // still written.
            if (MDAlmacen) {
                l("PorcentajeIVA")
                    ->SetValue(MDAlmacen->PorcentajeIVACompra(proveedorPedido, articulo, modalidadSerie).ToVariant());
                l("PorcentajeRgo")
                    ->SetValue(MDAlmacen->PorcentajeRgoCompra(proveedorPedido, articulo, modalidadSerie).ToVariant());
            }
            l("Descripcion")->SetAsString(descripcion);
            // The parameter that governs the extended description holds for articles; an
            // operation's line stores it in either case.
            if (ampliada || esOperacion)
                l("DescripcionAmpliada")->SetAsString(descripcionAmpliada);
            l("Version")->SetAsString(datos("Version"));
            l("Precio")->SetValue(precio.ToVariant());
            l("Dto1")->SetValue(dtos[0].ToVariant());
            l("Dto2")->SetValue(dtos[1].ToVariant());
            l("Dto3")->SetValue(dtos[2].ToVariant());
            // Worked out from the final price and discounts, so any change to those has to come
            // before this point. The decimals are those of the currency in the order's header.
            l("Importe")->SetValue(
                ImporteDescontado(cantidad, precio, dtos[0], dtos[1], dtos[2],
                                  ModuloDatos->DecimalesMoneda(cabecera.value(QStringLiteral("CodigoMoneda")).toInt()))
                    .ToVariant());
            const int periodo = fichaArticulo.value(QStringLiteral("PeriodoSuministro")).toInt();
            // A given date wins. Otherwise the article's supply period is added to the order's
            // date in calendar days: 10 March and a period of 5 give 15 March. Operations have no
            // article record, so without a given date theirs is not set.
            if (!datos("FechaEntrega").isEmpty())
                l("FechaEntrega")->SetAsString(datos("FechaEntrega"));
            else if (!fichaArticulo.isEmpty() && periodo > 0)
                l("FechaEntrega")->SetAsDateTime(fecha.addDays(periodo));
            l("Estado")->SetAsString(EstadoPendiente);
            l("Destino")->SetAsString(datos("Destino"));
            l("DestinoContable")->SetAsString(datos("DestinoContable"));
            l("DestinoContable2")->SetAsString(datos("DestinoContable2"));
            LPedidoC->Post();
        }
        // Until this succeeds nothing counts as written; a refusal goes the quiet way through
        // EAbort and is undone there.
        if (!transaccion.Finalizar())
            throw EAbort();
    } catch (const EAbort &) {
        // The rows still being edited are dropped first, then what was already posted is rolled
        // back.
        PedidoC->Cancel();
        LPedidoC->Cancel();
        transaccion.Deshacer();
        return;
    } catch (const std::exception &) {
        PedidoC->Cancel();
        LPedidoC->Cancel();
        transaccion.Deshacer();
        // Told after the rollback, so the transaction is not held open while the user reads the
        // message.
        avisar(etapa);
        // An existing order keeps its number; a new one was undone with its line.
        NumeroPedido = numeroExistente;
        return;
    }
    // Set only now that the transaction has been closed, so the caller does not receive the number
    // of a new order that was undone.
    NumeroPedido = numero;
    LineaPedido = linea;
    // Runs outside the transaction: an error in this hook would reach the caller but leave the
    // order written. The hook may be unset, in which case nothing more is done, and a header
    // without a line does not call it.
    if (esOperacion && linea != 0)
        if (const auto &parte = Ganchos().GenerarPartePorDefecto) {
            const QDateTime fecha =
                bd::Valor(QStringLiteral("SELECT Fecha FROM PEDIDOC WHERE NumeroPedido = ?"), {numero}).toDateTime();
            const QDateTime ahora = Clock::Now();
            parte(0, orden, secuencia, fecha, ahora, fecha, ahora, QStringLiteral("Iniciar Operacion"));
        }
}

int TMDCompras::GeneraPedidoCompras(int CodigoProveedor, int CodigoSerie, const QString &NuestroPedido,
                                    const QString &DatosArticulo, const QString &Opciones)
{
    if (MetodoExtImplementado(QStringLiteral("GeneraPedidoCompras")))
        return MDComprasExt->GeneraPedidoCompras(CodigoProveedor, CodigoSerie, NuestroPedido, DatosArticulo, Opciones);
    // Stays 0 until the first row has created the order.
    int numero = 0;
    QString lista = DatosArticulo;
    // Rows may be parted by a middle dot, CRLF or LF; all end up as line breaks, and empty rows
    // are skipped.
    lista.replace(QStringLiteral("·"), QStringLiteral("\r\n"));
    for (const QString &fila : lista.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts)) {
        // The first field is the article and the third the quantity: "A1||2,5" orders 2.5 of A1. A
        // row that is too short gives empty fields, and its quantity reads as 0.
        const QStringList campos = fila.split(u'|');
        const QString articulo = campos.value(0).trimmed();
        Decimal cantidad = NumeroGenerado(campos.value(2).trimmed());
        // Converted before the text is built, since the text overload stores the quantity as it
        // arrives.
        if (MDAlmacen && MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Compra")))
            cantidad = MDAlmacen->ConvertirCantidad(cantidad, articulo, QStringLiteral("MedidaACompra"));
        QString datos = QStringLiteral("CodigoProveedor=") + QString::number(CodigoProveedor) +
                        QStringLiteral("\r\nCodigoSerie=") + QString::number(CodigoSerie) +
                        QStringLiteral("\r\nNuestroPedido=") + NuestroPedido + QStringLiteral("\r\nCodigoArticulo=") +
                        articulo + QStringLiteral("\r\nCantidad=") + TextoCantidadGenerada(cantidad) +
                        QStringLiteral("\r\n");
        // From the second row on, the text names the order already made. If the first call
        // returned 120, the next one carries NumeroPedido=120 and adds a line there instead of
        // opening another order.
        if (numero != 0)
            datos += QStringLiteral("NumeroPedido=") + QString::number(numero) + QStringLiteral("\r\n");
        int linea = 0;
        GeneraPedidoCompras(datos, numero, linea, Opciones);
    }
    return numero;
}

} // namespace qvn
