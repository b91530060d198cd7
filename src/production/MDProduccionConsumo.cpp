// The components a posted work report consumes and the waste it gives off:
// drawn by batch (the order's reserved batches first, then the oldest with
// stock, the rest without batch), each a stock movement with its
// material-report line; components consumed by hand are proposed first.
#include "FuncionesProduccion.h"
#include "MDProduccion.h"
#include "OperacionParte.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/DateTime.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace produccion;

// One material line on its way to the stock: Propuestas builds it, the user may edit it as text,
// and EscribirPropuesta books it.
struct TMDProduccion::TPropuesta
{
    QString Material, Descripcion, Tipo;
    Decimal Cantidad, Precio;
    QString Version, Lote;
    QDateTime Caducidad;

    // The list editor's line: eight fields, each ended by "|".
    QString Linea() const
    {
        // The order of the fields is shared with DefinicionCampos and with the positions read back
        // in ConsumirComponentes; all three must change together.
        return QStringList{Material,
                           Descripcion,
                           Tipo,
                           Cantidad.Normalized().ToString(),
                           Precio.Normalized().ToString(),
                           Version,
                           Lote,
                           Caducidad.isValid() ? Caducidad.toString(QStringLiteral("dd/MM/yyyy")) : QString()}
                   .join(u'|') +
               u'|';
    }
};

namespace {

// A number of a proposal line the user left: a text that is not one is refused, never taken as 0.
Decimal NumeroPropuesta(const QString &Texto, const QString &Material)
{
    try {
        // Where TextoADecimal gives no value the number is 0; where it throws, the posting stops
        // and the message names the text and the material.
        return TextoADecimal(Texto).value_or(Decimal());
    } catch (const std::exception &) {
        throw EAbortProduccion(QStringLiteral("¡Error insertando movimiento!. Motivo: ") + Texto +
                               QStringLiteral(" no es un número (") + Material + u')');
    }
}

QString Referencia(int NumeroOrden, int NumeroSecuencia)
{
    // Order 1200 with sequence 30 gives "OF:1200/30". Propuestas compares this text with
    // LPEDIDOC.Destino, so its form must match what is stored there.
    return QStringLiteral("OF:") + QString::number(NumeroOrden) + u'/' + QString::number(NumeroSecuencia);
}

} // namespace

// Replaces the material movements of a report: the earlier ones are removed, the automatic
// components are booked straight away, and the manual ones are booked as the user leaves them in
// the list. There is no status to return; failures leave as exceptions, so the caller must run
// this inside a transaction.
void TMDProduccion::ConsumirComponentes(const TClaveParte &Clave, const TOperacionParte &Operacion,
                                        const QString &Almacen)
{
    // The materials of an earlier posting go first.
    const QString anteriores =
        bd::Valor(QStringLiteral("SELECT NumeroMovimientoSalida FROM PARTE WHERE ") + CondicionClave(),
                  ValoresClave(Clave))
            .toString();
    for (const QString &linea : anteriores.split(QStringLiteral("\r\n"))) {
        // NumeroMovimientoSalida holds one movement number per line, each ended by a line break,
        // as EscribirPropuesta writes it. The empty piece after the last break converts to 0 and
        // is skipped.
        const int numero = linea.trimmed().toInt();
        if (numero <= 0)
            continue;
        // The material-report lines are found by their movement number, so they are removed
        // together with the movement they belong to.
        bd::Ejecutar(QStringLiteral("DELETE FROM PARTMAT WHERE NumeroMovimiento = ?"), {numero});
        TMotivoAlmacen motivo;
        if (!MDAlmacen->EliminarMovimiento(numero))
            throw EAbortProduccion(QStringLiteral("¡Error eliminando el movimiento de salida de materiales!"));
    }
    // EscribirPropuesta appends to this field, so it must start empty; otherwise the numbers just
    // deleted would stay in the list and the next posting would try to delete them again.
    bd::Ejecutar(QStringLiteral("UPDATE PARTE SET NumeroMovimientoSalida = '' WHERE ") + CondicionClave(),
                 ValoresClave(Clave));

    // Defective pieces used up material too: 95 good and 5 defective at 0.2 per piece consume 20.
    const Decimal piezas = Operacion.Terminada + Operacion.Defectuosas;
    const auto componentes = [&](bool Manuales) {
        // ISNULL makes a component without a DescuentoManual value automatic. The two conditions
        // are exact opposites, so no component is booked twice or left out between the two lists.
        return bd::Filas(QStringLiteral("SELECT CodigoComponente, Descripcion, Tipo, Cantidad, Precio FROM CORDEN "
                                        "WHERE NumeroOrden = ? AND CodigoArticulo = ? AND NumeroOperacion = ? AND ") +
                             (Manuales ? QStringLiteral("DescuentoManual = 'SI'")
                                       : QStringLiteral("ISNULL(DescuentoManual, '') <> 'SI'")) +
                             QStringLiteral(" ORDER BY NumeroOrden, CodigoArticulo, NumeroSecuencia"),
                         {Operacion.NumeroOrden, Operacion.CodigoComponente, Operacion.NumeroOperacion});
    };
    // Each component is booked before the next one is worked out, so a later stock query already
    // counts the earlier draws.
    for (const QVariantMap &c : componentes(false))
        for (const TPropuesta &p : Propuestas(c, piezas * Cifra(c.value(QStringLiteral("Cantidad"))), true, Operacion,
                                              Almacen, Operacion.LotesReservados))
            EscribirPropuesta(Clave, Operacion, Almacen, p);

    // With "NO" the manual components are not consumed at all, while the automatic ones above have
    // already been booked.
    if (Parametro(QStringLiteral("SolicitarDtoMateriales")) == u"NO")
        return;
    QList<TPropuesta> manuales;
    for (const QVariantMap &c : componentes(true)) {
        Decimal porPieza = Cifra(c.value(QStringLiteral("Cantidad")));
        // A manual component without a quantity in the order has it asked for. The answer is per
        // piece: 0.5 for 100 pieces proposes 50. Leaving the 0 gives no need and so no proposal.
        if (porPieza.IsZero()) {
            QString respuesta = QStringLiteral("0");
            MensajePedirTexto(QStringLiteral("Introduzca la cantidad para el componente ") +
                                  c.value(QStringLiteral("CodigoComponente")).toString() +
                                  QStringLiteral(" de la OF/Secuencia ") + QString::number(Operacion.NumeroOrden) +
                                  u'/' + QString::number(Operacion.NumeroSecuencia) + u':',
                              respuesta);
            porPieza = NumeroPropuesta(respuesta, c.value(QStringLiteral("CodigoComponente")).toString());
        }
        manuales += Propuestas(c, piezas * porPieza, false, Operacion, Almacen, Operacion.LotesReservados);
    }
    if (manuales.isEmpty())
        return;
    // The list editor is a hook that may not be set; without it the manual components are not
    // booked.
    const auto &lista = TModuloDatos::Ganchos().MantenimientoLista;
    if (!lista)
        return;
    const bool versiones = MDAlmacen->ControlVersion();
    const bool lotes = MDAlmacen->ControlNumeroLote();
    const QString teclado =
        bd::Valor(QStringLiteral("SELECT TOP 1 ActivarKeyPadEnPantalla FROM PARAPRES"), {}, bd::SiHayTabla())
                    .toString() == u"SI"
            ? QStringLiteral("ActivarKeyPadEnPantalla")
            : QString();
    // Version, batch and expiry keep their place with size -1 when their control is off, instead
    // of being dropped. The count of 8 fields and the positions used by Linea and the loop below
    // therefore hold in each case.
    const QString parametros =
        QStringLiteral("Titulo=Material Utilizado Propuesto\r\nFormato=0,0,700,0;\r\nNumeroCampos=8\r\nOpciones=") +
        teclado +
        QStringLiteral("\r\nDefinicionCampos=CodigoArticulo,ftString,30,,,,ARTICULO;Descripcion,ftString,40;Tipo,"
                       "ftString,15;Cantidad,ftFloat,0;Precio,ftFloat,0;") +
        (versiones ? QStringLiteral("Version,ftString,15;") : QStringLiteral("Version,ftString,-1;")) +
        (lotes ? QStringLiteral("NumeroLote,ftString,20;FechaCaducidad,ftDateTime,0;")
               : QStringLiteral("NumeroLote,ftString,-1;FechaCaducidad,ftDateTime,-1;"));
    QStringList datos;
    for (const TPropuesta &p : manuales)
        datos << p.Linea();
    // What comes back decides what is booked: a line the user removed is not consumed, and an
    // empty result books nothing.
    const QString elegidas = lista(parametros, datos.join(QStringLiteral("\r\n")));
    for (const QString &linea : elegidas.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList campos = linea.split(u'|');
        // The line is rebuilt from the text alone. The eighth field, the expiry date, is shown for
        // information and not read back, as EscribirPropuesta does not use it.
        TPropuesta p;
        p.Material = campos.value(0);
        p.Descripcion = campos.value(1);
        p.Tipo = campos.value(2);
        p.Cantidad = NumeroPropuesta(campos.value(3), p.Material);
        p.Precio = NumeroPropuesta(campos.value(4), p.Material);
        p.Version = campos.value(5);
        p.Lote = campos.value(6);
        EscribirPropuesta(Clave, Operacion, Almacen, p);
    }
}

// Splits the need of one component into lines by batch without writing anything. The quantities of
// the lines add up to Necesidad, because whatever the batches do not cover becomes a last line.
QList<TMDProduccion::TPropuesta> TMDProduccion::Propuestas(const QVariantMap &Componente, const Decimal &Necesidad,
                                                           bool Automatico, const TOperacionParte &Operacion,
                                                           const QString &Almacen, const QStringList &LotesReservados)
{
    QList<TPropuesta> propuestas;
    const QString codigo = Componente.value(QStringLiteral("CodigoComponente")).toString();
    // Unless the parameter is "SI", a component with an LPEDIDOC line destined for this very
    // operation is not drawn from stock, so it yields no lines.
    if (Parametro(QStringLiteral("MantenerStockEntradasComp")) != u"SI" &&
        bd::Valor(QStringLiteral("SELECT COUNT(*) FROM LPEDIDOC WHERE CodigoArticulo = ? AND Destino = ?"),
                  {codigo, Referencia(Operacion.NumeroOrden, Operacion.NumeroSecuencia)}, bd::SiHayTabla())
                .toInt() > 0)
        return propuestas;
    const bool desperdicio = Componente.value(QStringLiteral("Tipo")).toString() == u"Desperdicio";
    const bool lotes = MDAlmacen->ControlNumeroLote();
    // What is still to be covered. "tomar" lowers it with each line, and the loops below stop once
    // it reaches zero.
    Decimal R = Necesidad;
    const auto tomar = [&](const Decimal &Cantidad, const QString &Lote) {
        TPropuesta p;
        p.Material = codigo;
        p.Descripcion = Componente.value(QStringLiteral("Descripcion")).toString();
        p.Tipo = Componente.value(QStringLiteral("Tipo")).toString();
        p.Cantidad = Cantidad;
        p.Precio = Cifra(Componente.value(QStringLiteral("Precio")));
        // Automatic lines leave the version empty, and EscribirPropuesta looks it up the same way.
        // Manual lines need it now so that the user can see and change it.
        if (!Automatico && MDAlmacen->ControlVersion())
            p.Version = VersionComponenteOF(Operacion.NumeroOrden, codigo);
        p.Lote = Lote;
        if (!Lote.isEmpty())
            p.Caducidad = MDAlmacen->FechaCaducidadLote(codigo, Lote);
        propuestas << p;
        R -= Cantidad;
    };
    QStringList reservadosPropios;
    // Each reservation reads "component;batch": for the component "TOR8", the entry "TOR8;L-55"
    // gives the batch "L-55".
    for (const QString &linea : LotesReservados)
        if (linea.section(u';', 0, 0) == codigo)
            reservadosPropios << linea.section(u';', 1);
    // Automatic waste is not spread over batches and goes whole into the final line; manual waste
    // is spread like any other component.
    const bool porLotes = lotes && (!Automatico || !desperdicio);
    if (porLotes && !reservadosPropios.isEmpty() && R.Sign() > 0)
        for (const QString &lote : reservadosPropios) {
            if (R.Sign() <= 0)
                break;
            // Reserved batches come first and give at most their stock. For a need of 100, a
            // reserved batch with 30 and older ones with 50 and 40 yield lines of 30, 50 and 20.
            // Without the batch of 40, the last 20 would have no batch.
            const Decimal stock = MDAlmacen->StockLote(codigo, lote);
            if (stock.Sign() > 0)
                tomar(std::min(stock, R), lote);
        }
    if (porLotes && (!Automatico || R.Sign() > 0)) {
        QList<QVariantMap> antiguos;
        try {
            antiguos = bd::Filas(MDAlmacen->SentenciaSQLMovLote(codigo, Almacen));
        } catch (const std::exception &) {
            throw EAbortProduccion(Automatico ? QStringLiteral("Error filtrando los movimientos de lotes mas antiguos")
                                              : QStringLiteral("Error con los movimientos de los lotes mas antiguos"));
        }
        for (const QVariantMap &fila : antiguos) {
            if (R.Sign() <= 0)
                break;
            const QString lote = fila.value(QStringLiteral("NumeroLote")).toString();
            const Decimal stock = Cifra(fila.value(QStringLiteral("StockLote")));
            // A reserved batch has already given its stock in the loop above; taking it here as
            // well would count that stock twice.
            if (stock.Sign() <= 0 || reservadosPropios.contains(lote))
                continue;
            // Only the batch's last movement tells its stock (any doubt keeps the row).
            bool ultimo = true;
            try {
                ultimo =
                    MDAlmacen->EsUltimoMovimientoLote(codigo, {}, lote, fila.value(QStringLiteral("Numero")).toInt());
            } catch (const std::exception &) {
            }
            if (ultimo)
                tomar(std::min(stock, R), lote);
        }
    }
    // The test is for not zero, not for positive, so a negative need also ends up here as a single
    // line.
    if (!R.IsZero()) {
        QString lote;
        // Only automatic lines ask for the batch, since manual ones can have it typed into the
        // list. An empty answer is accepted and the line stays without a batch.
        if (Automatico && lotes && !desperdicio)
            MensajePedirTexto(QStringLiteral("¡El movimiento de salida del componente ") + codigo +
                                  QStringLiteral(" no lleva número de lote!. ") +
                                  QStringLiteral("Introduzca ahora el Número de Lote si lo desea: "),
                              lote);
        tomar(R, lote.trimmed());
    }
    return propuestas;
}

// Books one line in three places tied by the movement number: the stock movement, its PARTMAT line
// and the list kept in PARTE. ConsumirComponentes needs the last of these to undo the posting
// later.
void TMDProduccion::EscribirPropuesta(const TClaveParte &Clave, const TOperacionParte &Operacion,
                                      const QString &Almacen, const TPropuesta &Propuesta)
{
    QString version;
    // A version left in the proposal wins over the one found for the order; without version
    // control it stays empty, whatever the proposal says.
    if (MDAlmacen->ControlVersion())
        version = Propuesta.Version.isEmpty() ? VersionComponenteOF(Operacion.NumeroOrden, Propuesta.Material)
                                              : Propuesta.Version;
    const QString lote = MDAlmacen->ControlNumeroLote() ? Propuesta.Lote : QString();
    // The type, not the sign of the quantity, tells waste given off from material drawn: the
    // quantity is passed on as it stands for both.
    const QString tipo = Propuesta.Tipo == u"Desperdicio" ? QStringLiteral("EDE") : QStringLiteral("SOF");
    const QString ubicacion = MDAlmacen->UbicacionEntradaProceso(Operacion.CodigoProceso);
    // Read again for each line, because NumeroMovimientoSalida grows with every call and an older
    // copy would lose numbers. The movement also takes its date and time from the report, not from
    // the clock.
    const QVariantMap parte =
        bd::Fila(QStringLiteral("SELECT Fecha, Hora, NumeroMovimientoSalida FROM PARTE WHERE ") + CondicionClave(),
                 ValoresClave(Clave));
    // Called before the movement is inserted, while the stock does not yet include this draw.
    MDAlmacen->ComprobacionAlertaStockArticulo(Propuesta.Material, Almacen, version, lote, ubicacion,
                                               Propuesta.Cantidad);
    // Filled in by InsertarMovimiento, then stored in PARTMAT and in the report's list.
    int numero = 0;
    {
        TMotivoAlmacen motivo;
        if (!MDAlmacen->InsertarMovimiento(Propuesta.Material, parte.value(QStringLiteral("Fecha")).toDateTime(),
                                           parte.value(QStringLiteral("Hora")).toDateTime(), tipo, 0, Almacen,
                                           Propuesta.Cantidad, Decimal(), Decimal(), Operacion.NumeroOrden,
                                           Operacion.NumeroSecuencia, lote, {}, version, {}, ubicacion, numero))
            throw EAbortProduccion(QStringLiteral("¡Error insertando movimiento!. Motivo: ") + motivo.Motivo());
    }
    QVariant descripcion = Propuesta.Descripcion, precio, importe;
    // A line with a material code takes its description from ARTICULO and leaves price and amount
    // unset. A line without one keeps the typed description and price, with the amount worked out:
    // 4 at 2.5 gives 10.
    if (!Propuesta.Material.isEmpty())
        descripcion =
            bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {Propuesta.Material});
    else {
        precio = Propuesta.Precio.ToVariant();
        importe = (Propuesta.Precio * Propuesta.Cantidad).Normalized().ToVariant();
    }
    const qint64 linea = bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM PARTMAT WHERE NumeroOrden = ? AND "
                                                  "CodigoComponente = ?"),
                                   {Operacion.NumeroOrden, Operacion.CodigoComponente})
                             .toLongLong() +
                         1;
    // The list holds 13 values for 14 marks: Linea is left out and passed separately, with 2 as
    // its place counted from zero. A column added before it would shift that place.
    const QString insertada = ModuloDatos->DoInsertarRegistro(
        QStringLiteral("INSERT INTO PARTMAT (NumeroOrden, CodigoComponente, Linea, NumeroOperacion, CodigoMaterial, "
                       "Descripcion, NumeroLote, Version, Fecha, Hora, Cantidad, Precio, Importe, NumeroMovimiento) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {Operacion.NumeroOrden, Operacion.CodigoComponente, Operacion.NumeroOperacion, Propuesta.Material, descripcion,
         lote, version, Dia(parte.value(QStringLiteral("Fecha")).toDateTime()), parte.value(QStringLiteral("Hora")),
         Propuesta.Cantidad.ToVariant(), precio, importe, numero},
        2, linea);
    // The insertion answers with text: a number means success, and anything else is the reason,
    // which is thrown as it is.
    bool ok = false;
    insertada.toInt(&ok);
    if (!ok)
        throw EAbortProduccion(insertada);
    // The number is added with its closing line break, so "812\r\n" becomes "812\r\n813\r\n", the
    // form that ConsumirComponentes splits. The new text is bound before the key values because
    // its mark comes first in the statement.
    bd::Ejecutar(QStringLiteral("UPDATE PARTE SET NumeroMovimientoSalida = ? WHERE ") + CondicionClave(),
                 QVariantList{parte.value(QStringLiteral("NumeroMovimientoSalida")).toString() +
                              QString::number(numero) + QStringLiteral("\r\n")} +
                     ValoresClave(Clave));
}

} // namespace qvn
