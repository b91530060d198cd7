/*
 * Lays a customer's stored delivery requests beside the pending order lines, message by message.
 * RellenarComparativoMensajesEDI writes a header row for each message and hands the message to a
 * fresh TFilasComparativo, which walks its LDELINS lines in order and queries the orders around
 * each delivery date. The rows depend on what was written before: the last article, address and
 * date decide both the heading columns and where the search for earlier orders begins. Quantities
 * come from the warehouse module, so they are what is still to be sent, not what was ordered.
 */
#include "ComparativoMensajesEDI.h"

#include "ListadoMensajesEDI.h"

#include <genew/core/SentenciasBD.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Decimal.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// Lower limit used when an article has no earlier delivery in the message. The comparison with it
// is strict, so order lines with a null date or one up to this moment are not picked up by it.
const QDateTime Principio(QDate(1900, 1, 1), QTime(0, 0));

// Asks the warehouse module for the quantity still to be sent of one order line, found by
// NumeroRegistro and Linea, so queries that feed it must select both. Without the module the
// quantity is zero.
Decimal PendienteLineaPedido(const QVariantMap &Linea)
{
    return MDAlmacen ? MDAlmacen->CantidadPteEnviarPedido(Linea.value(QStringLiteral("NumeroRegistro")).toInt(),
                                                          Linea.value(QStringLiteral("Linea")).toInt())
                     : Decimal();
}

// The rows of one message, numbered from 1; the article heading is written
// on the first row of a run of one article and delivery address.
class TFilasComparativo
{
public:
    TFilasComparativo(TDataSet &LTemporal, const QVariantMap &Mensaje)
        : lineas_(LTemporal), numero_(Mensaje.value(QStringLiteral("NumeroMensaje")).toString()),
          cliente_(Mensaje.value(QStringLiteral("CodigoCliente")).toInt())
    {}

    // Writes two kinds of row for each delivery: first the order lines due before it, one by one,
    // then the delivery itself with the total due that very day. With deliveries on 10 and 17 May,
    // order lines for 11 to 16 May become "En Pedido" rows and those for 17 May are added into
    // CantidadPedido of the second delivery.
    void Mensaje(const TSeleccionComparativoEDI &S)
    {
        // Starts at the lower limit because claveArticulo_ is still empty: a first line with an
        // empty CodigoAlternativo would count as the same article and use this value.
        QDateTime previa = Principio;
        for (const QVariantMap &l :
             bd::Filas(QStringLiteral("SELECT L.*, A.Descripcion AS DescripcionArticulo FROM LDELINS L LEFT JOIN "
                                      "ARTICULO A ON A.Codigo = L.CodigoArticulo WHERE L.NumeroMensaje = ? AND "
                                      "L.FechaEntrega >= ? AND L.FechaEntrega <= ? ORDER BY L.Linea"),
                       {numero_, S.DesdeFechaEntrega, S.HastaFechaEntrega})) {
            const QDateTime fecha = l.value(QStringLiteral("FechaEntrega")).toDateTime();
            const QString alternativo = l.value(QStringLiteral("CodigoAlternativo")).toString();
            // claveArticulo_ still holds the article of the row written last. A new article
            // searches from the beginning; the same one continues after its previous delivery, so
            // orders already shown are not repeated.
            const QDateTime inferior = alternativo != claveArticulo_ ? Principio : previa;
            // The values follow the order of the question marks in both queries below: article,
            // customer, address. The dates are appended last, so a changed condition must keep
            // that order.
            const QVariantList filtro{l.value(QStringLiteral("CodigoArticulo")), cliente_,
                                      l.value(QStringLiteral("CodigoDireccionEnvio"))};
            // Both limits are strict. An order line due exactly on a delivery date is left to the
            // sum further down and so is not counted twice.
            for (const QVariantMap &o :
                 bd::Filas(QStringLiteral(
                               "SELECT L.NumeroRegistro, L.Linea, L.FechaEntrega, L.FechaEntregaJIT FROM LPEDIDO L "
                               "JOIN PEDIDO P ON L.NumeroRegistro = P.NumeroRegistro WHERE L.CodigoArticulo = ? "
                               "AND L.Estado = 'Pendiente' AND P.CodigoCliente = ? AND P.CodigoDireccionEnvio = "
                               "? AND L.FechaEntregaJIT > ? AND L.FechaEntregaJIT < ? ORDER BY L.FechaEntregaJIT, "
                               "L.NumeroRegistro, L.Linea"),
                           filtro + QVariantList{inferior, fecha})) {
                // Fills the row from the message line first; the assignments after it replace the
                // quantity, date, type and situation with those of the order line.
                DeLineaMensaje(l);
                Asignar("Cantidad", 0);
                Asignar("CantidadPedido", PendienteLineaPedido(o).ToVariant());
                Asignar("FechaEntrega", FechaPedido(o));
                Asignar("TipoEntrega", QString());
                Asignar("SituacionPrograma", QStringLiteral("En Pedido"));
                Fin(alternativo, l.value(QStringLiteral("CodigoDireccionEnvio")).toString());
            }
            // Begins at zero for each delivery, so a delivery without matching orders shows a
            // CantidadPedido of 0.
            Decimal pedido;
            for (const QVariantMap &o :
                 bd::Filas(QStringLiteral("SELECT L.NumeroRegistro, L.Linea FROM LPEDIDO L LEFT JOIN PEDIDO P ON "
                                          "L.NumeroRegistro = P.NumeroRegistro WHERE L.CodigoArticulo = ? AND "
                                          "L.Estado = 'Pendiente' AND P.CodigoCliente = ? AND P.CodigoDireccionEnvio "
                                          "= ? AND L.FechaEntregaJIT = ?"),
                           filtro + QVariantList{fecha}))
                pedido += PendienteLineaPedido(o);
            DeLineaMensaje(l);
            Asignar("CantidadPedido", pedido.ToVariant());
            Fin(alternativo, l.value(QStringLiteral("CodigoDireccionEnvio")).toString());
            // Moved on after the delivery's own row, so that the next line of the same article
            // looks for orders after this date.
            previa = fecha;
        }
        if (S.ArticulosQueNoVienen)
            SinMensaje();
    }

private:
    void Asignar(const char *Campo, const QVariant &Valor)
    {
        lineas_.FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
    }
    // Prefers the JIT date and falls back to FechaEntrega when it is missing or is the zero date
    // of 30 December 1899. The fallback matters for SinMensaje, whose query sets no condition on
    // dates.
    static QVariant FechaPedido(const QVariantMap &Orden)
    {
        const QVariant jit = Orden.value(QStringLiteral("FechaEntregaJIT"));
        return jit.toDateTime().isValid() && jit.toDateTime() > QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                   ? jit
                   : Orden.value(QStringLiteral("FechaEntrega"));
    }
    // A new row with the message line's values (the heading when the run changes).
    void DeLineaMensaje(const QVariantMap &L)
    {
        lineas_.Append();
        Asignar("NumeroMensaje", numero_);
        // The keys still describe the previous row, as Fin updates them later. The heading thus
        // lands on whichever row opens the run, which may be an "En Pedido" row and not the
        // delivery.
        if (L.value(QStringLiteral("CodigoAlternativo")).toString() != claveArticulo_ ||
            L.value(QStringLiteral("CodigoDireccionEnvio")).toString() != claveDireccion_) {
            for (const char *campo : {"CodigoDireccionEnvio", "SuPedido", "CodigoArticulo", "CodigoAlternativo",
                                      "UltimoAlbaran", "FechaUltimoAlbaran", "CantidadUltimoAlbaran"})
                Asignar(campo, L.value(QString::fromLatin1(campo)));
            Asignar("Descripcion", L.value(QStringLiteral("DescripcionArticulo")));
        }
        for (const char *campo : {"Cantidad", "FechaEntrega", "TipoEntrega", "SituacionPrograma"})
            Asignar(campo, L.value(QString::fromLatin1(campo)));
    }
    // Closes the row opened by DeLineaMensaje or SinMensaje. The keys must change only now, after
    // the heading has been decided. The number goes on through the whole message, since
    // NumeroMensaje and Linea form the primary key.
    void Fin(const QString &Articulo, const QString &Direccion)
    {
        claveArticulo_ = Articulo;
        claveDireccion_ = Direccion;
        Asignar("Linea", linea_++);
        lineas_.Post();
    }
    // The pending order lines of articles the message never names (whatever their dates).
    void SinMensaje()
    {
        // Mensaje keeps CodigoAlternativo in this key, while here it holds CodigoArticulo.
        // Clearing both stops a leftover value from suppressing the first heading.
        claveArticulo_.clear();
        claveDireccion_.clear();
        // The inner query drops null articles because NOT IN against a list with a null matches no
        // row at all. It looks at the whole message, so an article requested only outside the date
        // window still counts as named.
        for (const QVariantMap &o :
             bd::Filas(QStringLiteral(
                           "SELECT L.NumeroRegistro, L.Linea, L.CodigoArticulo, L.FechaEntrega, L.FechaEntregaJIT, "
                           "P.CodigoDireccionEnvio, P.SuPedido, A.Descripcion FROM LPEDIDO L JOIN PEDIDO P ON "
                           "L.NumeroRegistro = P.NumeroRegistro LEFT JOIN ARTICULO A ON A.Codigo = "
                           "L.CodigoArticulo WHERE L.CodigoArticulo NOT IN (SELECT DISTINCT CodigoArticulo FROM "
                           "LDELINS WHERE NumeroMensaje = ? AND CodigoArticulo IS NOT NULL) AND L.Estado = "
                           "'Pendiente' AND P.CodigoCliente = ? ORDER BY L.CodigoArticulo, L.FechaEntregaJIT, "
                           "L.NumeroRegistro, L.Linea"),
                       {numero_, cliente_})) {
            const QString articulo = o.value(QStringLiteral("CodigoArticulo")).toString();
            const QString direccion = o.value(QStringLiteral("CodigoDireccionEnvio")).toString();
            lineas_.Append();
            Asignar("NumeroMensaje", numero_);
            if (articulo != claveArticulo_ || direccion != claveDireccion_) {
                Asignar("CodigoDireccionEnvio", direccion);
                Asignar("SuPedido", o.value(QStringLiteral("SuPedido")));
                Asignar("CodigoArticulo", articulo);
                // There is no message line to take the customer's own article code or last
                // delivery note from, so these columns get empty or zero values.
                Asignar("CodigoAlternativo", QString());
                Asignar("Descripcion", o.value(QStringLiteral("Descripcion")));
                Asignar("UltimoAlbaran", 0);
                Asignar("CantidadUltimoAlbaran", 0);
            }
            Asignar("Cantidad", 0);
            Asignar("CantidadPedido", PendienteLineaPedido(o).ToVariant());
            Asignar("FechaEntrega", FechaPedido(o));
            Asignar("TipoEntrega", QString());
            Asignar("SituacionPrograma", QStringLiteral("Pedido sin mensaje"));
            Fin(articulo, direccion);
        }
    }

    TDataSet &lineas_;
    const QString numero_;
    const int cliente_;
    QString claveArticulo_, claveDireccion_;
    int linea_ = 1;
};

} // namespace

// Table definition with one entry per column, holding number, name, type and length, and the
// primary key at the end. The column names must match those passed to Asignar. The text is static,
// so the returned reference stays valid.
const QString &EstructuraLineasComparativoEDI()
{
    static const QString texto = QStringLiteral(
        "Tabla Temporal 1\r\n/C/1/NumeroMensaje/ftString/35/*/\r\n/C/2/Linea/ftInteger/0/*\r\n"
        "/C/3/SuPedido/ftString/30/\r\n/C/4/CodigoAlternativo/ftString/30/\r\n/C/5/CodigoArticulo/ftString/30/\r\n"
        "/C/6/Descripcion/ftString/40/\r\n/C/7/Cantidad/ftFloat/0/\r\n/C/8/FechaEntrega/ftDateTime/0/\r\n"
        "/C/9/UltimoAlbaran/ftInteger/0/\r\n/C/10/FechaUltimoAlbaran/ftDateTime/0/\r\n"
        "/C/11/CantidadUltimoAlbaran/ftFloat/0/\r\n/C/12/TipoEntrega/ftString/30/\r\n"
        "/C/13/SituacionPrograma/ftString/30/\r\n/C/14/CantidadAtraso/ftFloat/0/\r\n"
        "/C/15/CodigoDireccionEnvio/ftString/10/\r\n/C/16/CantidadPedido/ftFloat/0/\r\n"
        "/I/1/<Primary>/NumeroMensaje;Linea");
    return texto;
}

// For 15 January 2024 the window runs from 8 January to 30 April. addMonths shortens the day where
// needed, so 30 November leads to the end of February and not into March.
void VentanaComparativoEDI(const QDate &Fecha, QDate &Desde, QDate &Hasta)
{
    Desde = Fecha.addDays(-7);
    const QDate mes = Fecha.addMonths(3);
    Hasta = QDate(mes.year(), mes.month(), mes.daysInMonth());
}

// A new object per message restarts the line numbers at 1 and forgets the previous article,
// address and date.
int RellenarComparativoMensajesEDI(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionComparativoEDI &Seleccion)
{
    const QList<QVariantMap> mensajes = MensajesListadoEDI(Seleccion.Desde, Seleccion.Hasta);
    for (const QVariantMap &m : mensajes) {
        CabeceraListadoMensajeEDI(Temporal, m);
        TFilasComparativo(LTemporal, m).Mensaje(Seleccion);
    }
    return int(mensajes.size());
}

} // namespace qvn
