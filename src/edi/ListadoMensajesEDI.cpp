/*
 * Copies stored customer messages into the two tables a print run reads, one for headers and one
 * for lines. RellenarListadoMensajesEDI drives it: it fetches the range once, then writes each
 * message's header row followed by its lines, both carrying NumeroMensaje as the link. Both tables
 * have to be built from the structure texts given here, because columns are filled by name. Late
 * lines also ask the warehouse module what the customer's orders still wait for.
 */
#include "ListadoMensajesEDI.h"

#include <genew/core/SentenciasBD.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <sales/DocumentoVentas.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// Delivery types are compared as whole texts, digit included, so these must match what
// LDELINS.TipoEntrega holds; a line with any other text counts as neither late nor urgent.
const QString TipoAtrasado = QStringLiteral("3 - Atrasado");
const QString TipoUrgente = QStringLiteral("4 - Entrega Urgente");

void AsignarCampoListado(TDataSet &Tabla, const char *Campo, const QVariant &Valor)
{
    Tabla.FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
}

// The lines of one message; the counter numbers the listed ones.
void LineasListadoMensajeEDI(TDataSet &LTemporal, const QVariantMap &Mensaje, bool SoloAtrasos)
{
    const QString numero = Mensaje.value(QStringLiteral("NumeroMensaje")).toString();
    QString alternativo, punto;
    // Advanced only after a row is posted, so filtered lines leave no gap: if the second of three
    // stored lines is skipped, the others print as 1 and 2.
    int contador = 1;
    // The LEFT JOIN keeps a line whose article is not on file, with no description. The order by
    // Linea matters because each line is compared with the one listed before it.
    for (const QVariantMap &l :
         bd::Filas(QStringLiteral("SELECT L.*, A.Descripcion AS DescripcionArticulo FROM LDELINS L LEFT JOIN ARTICULO "
                                  "A ON A.Codigo = L.CodigoArticulo WHERE L.NumeroMensaje = ? ORDER BY L.Linea"),
                   {numero})) {
        const QString tipo = l.value(QStringLiteral("TipoEntrega")).toString();
        // Skipping before the run variables are updated makes a run depend on listed lines only; a
        // filtered line neither starts nor breaks one.
        if (SoloAtrasos && tipo != TipoAtrasado && tipo != TipoUrgente)
            continue;
        const auto valor = [&](const char *Campo) { return l.value(QString::fromLatin1(Campo)); };
        LTemporal.Append();
        AsignarCampoListado(LTemporal, "NumeroMensaje", numero);
        AsignarCampoListado(LTemporal, "Linea", contador);
        const QString alternativoLinea = valor("CodigoAlternativo").toString();
        const QString puntoLinea = valor("CodigoDireccionEnvio").toString();
        // A run is recognised by the customer's article code and the delivery point together.
        // Lines (A, P1), (A, P1), (A, P2) fill these columns on the first and third and leave them
        // blank on the second.
        if (alternativoLinea != alternativo || puntoLinea != punto) {
            for (const char *campo : {"CodigoDireccionEnvio", "SuPedido", "CodigoArticulo", "CodigoAlternativo",
                                      "UltimoAlbaran", "FechaUltimoAlbaran", "CantidadUltimoAlbaran"})
                AsignarCampoListado(LTemporal, campo, valor(campo));
            // Outside the loop because the source column and the table column have different
            // names.
            AsignarCampoListado(LTemporal, "Descripcion", valor("DescripcionArticulo"));
        }
        for (const char *campo : {"Cantidad", "Precio", "Dto1", "Dto2", "Dto3", "FechaEntrega", "TipoEntrega"})
            AsignarCampoListado(LTemporal, campo, valor(campo));
        // The arrears replace the stored SituacionPrograma. They depend on customer, article and
        // message date, not on the line's own delivery date or quantity, so two late lines of one
        // article in a message show the same figure.
        if (tipo == TipoAtrasado) {
            const Decimal atraso = CantidadAtrasoMensajeEDI(
                Mensaje.value(QStringLiteral("CodigoCliente")).toInt(), valor("CodigoArticulo").toString(),
                TDateTime::FromQDateTime(Mensaje.value(QStringLiteral("FechaMensaje")).toDateTime()));
            AsignarCampoListado(LTemporal, "CantidadAtraso", atraso.ToVariant());
            AsignarCampoListado(LTemporal, "SituacionPrograma", atraso.Normalized().ToString());
        } else {
            AsignarCampoListado(LTemporal, "SituacionPrograma", valor("SituacionPrograma"));
        }
        // Updated for each listed line, even when the run's columns were left blank.
        alternativo = alternativoLinea;
        punto = puntoLinea;
        LTemporal.Post();
        ++contador;
    }
}

} // namespace

// Each /C/ entry gives a column's number, name, type and size, and /I/ the index. A column written
// by CabeceraListadoMensajeEDI must appear here under the same name.
const QString &EstructuraCabeceraMensajesEDI()
{
    static const QString texto = QStringLiteral(
        "Tabla Temporal\r\n/C/1/NumeroMensaje/ftString/35/*/\r\n/C/2/NumeroCopias/ftSmallint/0/\r\n"
        "/C/3/FechaMensaje/ftDateTime/0/\r\n/C/4/CodigoCliente/ftInteger/0/\r\n/C/5/Nombre/ftString/40/\r\n"
        "/C/6/RazonSocial/ftString/100/\r\n/C/7/Direccion/ftString/40/\r\n/C/8/CodigoPostal/ftString/20/\r\n"
        "/C/9/Poblacion/ftString/40/\r\n/C/10/Provincia/ftString/40/\r\n/C/11/Pais/ftString/40/\r\n"
        "/C/12/Membrete/ftMemo/10/\r\n/C/13/CIF/ftString/30/\r\n/I/1/<Primary>/NumeroMensaje");
    return texto;
}

// The primary index is NumeroMensaje plus Linea, which is why the line counter can restart at 1
// for each message but must not repeat within one. SituacionPrograma is text because it holds
// either the stored situation or the arrears written as text.
const QString &EstructuraLineasMensajesEDI()
{
    static const QString texto = QStringLiteral(
        "Tabla Temporal 1\r\n/C/1/NumeroMensaje/ftString/35/*/\r\n/C/2/Linea/ftSmallint/0/*\r\n"
        "/C/3/SuPedido/ftString/30/\r\n/C/4/CodigoAlternativo/ftString/30/\r\n/C/5/CodigoArticulo/ftString/30/\r\n"
        "/C/6/Descripcion/ftString/40/\r\n/C/7/Cantidad/ftFloat/0/\r\n/C/8/FechaEntrega/ftDateTime/0/\r\n"
        "/C/9/UltimoAlbaran/ftInteger/0/\r\n/C/10/FechaUltimoAlbaran/ftDateTime/0/\r\n"
        "/C/11/CantidadUltimoAlbaran/ftFloat/0/\r\n/C/12/TipoEntrega/ftString/30/\r\n"
        "/C/13/SituacionPrograma/ftString/30/\r\n/C/14/CantidadAtraso/ftFloat/0/\r\n"
        "/C/15/CodigoDireccionEnvio/ftString/10/\r\n/C/16/Precio/ftFloat/0/\r\n/C/17/Dto1/ftFloat/0/\r\n"
        "/C/18/Dto2/ftFloat/0/\r\n/C/19/Dto3/ftFloat/0/\r\n/I/1/<Primary>/NumeroMensaje;Linea");
    return texto;
}

// Sums, order line by order line, what the warehouse module says is still to be sent: lines with
// 30 and 12.5 pending give 42.5. Without that module, or without matching lines, the total stays
// at its initial value.
Decimal CantidadAtrasoMensajeEDI(int CodigoCliente, const QString &CodigoArticulo, const TDateTime &Fecha)
{
    Decimal atraso;
    if (!MDAlmacen)
        return atraso;
    for (const QVariantMap &linea :
         bd::Filas(QStringLiteral("SELECT L.NumeroRegistro, L.Linea FROM LPEDIDO L LEFT JOIN PEDIDO P ON "
                                  "L.NumeroRegistro = P.NumeroRegistro WHERE P.CodigoCliente = ? AND L.CodigoArticulo "
                                  "= ? AND L.Estado = 'Pendiente' AND L.FechaEntrega <= ?"),
                   {CodigoCliente, CodigoArticulo, Fecha.ToQDateTime()}))
        atraso += MDAlmacen->CantidadPteEnviarPedido(linea.value(QStringLiteral("NumeroRegistro")).toInt(),
                                                     linea.value(QStringLiteral("Linea")).toInt());
    return atraso;
}

// Both ends are included. Message numbers are texts, so the range follows text order: "10" comes
// before "9".
QList<QVariantMap> MensajesListadoEDI(const QString &Desde, const QString &Hasta)
{
    return bd::Filas(
        QStringLiteral("SELECT D.NumeroMensaje, D.FechaMensaje, D.CodigoCliente, C.Nombre, C.RazonSocial, "
                       "C.Direccion, C.CodigoPostal, C.Poblacion, C.Provincia, C.Pais, C.CIF FROM DELINS D LEFT "
                       "JOIN CLIENTE C ON C.Codigo = D.CodigoCliente WHERE D.NumeroMensaje >= ? AND "
                       "D.NumeroMensaje <= ? ORDER BY D.NumeroMensaje"),
        {Desde, Hasta});
}

// The loop uses one name for both the query column and the table column, so a new customer field
// has to be added to the query, the structure text and this list.
void CabeceraListadoMensajeEDI(TDataSet &Temporal, const QVariantMap &Mensaje)
{
    Temporal.Append();
    for (const char *campo : {"NumeroMensaje", "FechaMensaje", "CodigoCliente", "Nombre", "RazonSocial", "Direccion",
                              "CodigoPostal", "Poblacion", "Provincia", "Pais", "CIF"})
        AsignarCampoListado(Temporal, campo, Mensaje.value(QString::fromLatin1(campo)));
    AsignarCampoListado(Temporal, "NumeroCopias", 1);
    AsignarCampoListado(Temporal, "Membrete", MembreteDocumento(Mensaje));
    Temporal.Post();
}

// With SoloAtrasos a message may end up with no lines, yet its header is still written and
// counted, so the result is the number of messages in the range.
int RellenarListadoMensajesEDI(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionMensajesEDI &Seleccion)
{
    const QList<QVariantMap> mensajes = MensajesListadoEDI(Seleccion.Desde, Seleccion.Hasta);
    for (const QVariantMap &m : mensajes) {
        CabeceraListadoMensajeEDI(Temporal, m);
        LineasListadoMensajeEDI(LTemporal, m, Seleccion.SoloAtrasos);
    }
    return int(mensajes.size());
}

} // namespace qvn
