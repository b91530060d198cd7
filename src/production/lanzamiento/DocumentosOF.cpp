/*
 * Fills the two tables behind the printed order documents and sends the orders' attached files to
 * the printer. RellenarDocumentosOF walks a range of orders, or of order and component pairs, and
 * for each one writes a header row with CabeceraOrden and then its detail rows with Lineas; order
 * number and component tie the two tables together. Both writers go through PonerCampo, which
 * works by field name, so the structure texts and the names used in the writers must agree.
 * ImprimirDocumentacionOF is independent of those tables and reads only the list of attachments.
 */
#include "DocumentosOF.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Semanas.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/report/PrintSystem.h>
#include <quality/FilasListadoCalidad.h>
#include <warehouse/MDAlmacen.h>

#include <QFileInfo>

#include <cmath>

namespace qvn {

namespace {

// The extensions the print system prints as they are.
bool DocumentoImprimible(const QString &Ubicacion)
{
    // Lower case only, because the extension is lowered before the lookup. An extension added here
    // goes straight to PrintFile, so it must be one the print system can handle.
    static const QStringList extensiones = {QStringLiteral("pdf"),  QStringLiteral("png"),  QStringLiteral("jpg"),
                                            QStringLiteral("jpeg"), QStringLiteral("gif"),  QStringLiteral("bmp"),
                                            QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("txt")};
    // suffix() takes what follows the last dot: "Plano.v2.PDF" gives "pdf" and passes, while a
    // name without a dot gives an empty suffix and is refused.
    return extensiones.contains(QFileInfo(Ubicacion).suffix().toLower());
}

// Writes a field only when the table has it and the value is not null. A missing or misspelt name
// is therefore skipped without an error, and a null leaves the field as Append left it. The
// callers rely on this to pass lookup results without checking them first.
void PonerCampo(TDataSet &Tabla, const QString &Campo, const QVariant &Valor)
{
    if (TField *f = Tabla.FindField(Campo); f && Valor.isValid() && !Valor.isNull())
        f->SetValue(Valor);
}

// The header row of an order (and component, in the separated walk).
void CabeceraOrden(TDataSet &Temporal, const QVariantMap &Orden, const QString &Componente,
                   const TOpcionesListadoDocumentosOF &Opciones)
{
    // Reads a column of the order by name; an absent column gives an invalid value, which
    // PonerCampo then skips.
    const auto valor = [&Orden](const char *Campo) { return Orden.value(QString::fromLatin1(Campo)); };
    const int numero = valor("Numero").toInt();
    // The row stays in insert state from here to the Post at the end, so the lookups in between
    // must not move or post Temporal.
    Temporal.Append();
    PonerCampo(Temporal, QStringLiteral("NumeroOrden"), numero);
    PonerCampo(Temporal, QStringLiteral("CodigoComponente"), Componente);
    PonerCampo(Temporal, QStringLiteral("NumeroCopias"), 1);
    PonerCampo(Temporal, QStringLiteral("DescripcionOrden"), valor("Descripcion"));
    // These columns have the same name in the order and in the print table; those that are renamed
    // are written one by one around this loop.
    for (const char *campo : {"CodigoArticulo", "CodigoRuta", "Version", "NumeroLote", "CodigoCliente", "Fecha",
                              "FechaEntrega", "Cantidad", "NumeroPedido", "TipoOrden", "OrdenPrincipal"})
        PonerCampo(Temporal, QString::fromLatin1(campo), valor(campo));
    PonerCampo(Temporal, QStringLiteral("ObservacionesOrden"), valor("Observaciones"));
    // Only the first item of the order's list is split out. "1234/2,1240/1" gives NumeroPedido1
    // "1234"; the second part is "2,1240", cut at the comma to "2" for LineaPedido1. Text without
    // a slash leaves LineaPedido1 empty.
    const QString pedido = valor("NumeroPedido").toString();
    PonerCampo(Temporal, QStringLiteral("NumeroPedido1"), pedido.section(u'/', 0, 0).trimmed());
    PonerCampo(Temporal, QStringLiteral("LineaPedido1"), pedido.section(u'/', 1, 1).section(u',', 0, 0).trimmed());
    const QString articulo = valor("CodigoArticulo").toString();
    // Reserved batches and stock are written only for a row that names a component, so the walk by
    // whole orders leaves both fields unset. The stock is that of the order's article, not of the
    // component.
    if (!Componente.isEmpty()) {
        PonerCampo(Temporal, QStringLiteral("NumerosLoteReservados"), valor("NumerosLoteReservados"));
        if (MDAlmacen)
            PonerCampo(Temporal, QStringLiteral("StockArticulo"), MDAlmacen->StockArticulo(articulo).ToVariant());
    }
    // The left join keeps the article's data when it has no container or the container's row is
    // missing; only DescripcionEnvase is then left out.
    const QVariantMap a = bd::Fila(QStringLiteral("SELECT A.Descripcion, A.DescripcionAmpliada, A.CodigoEnvase, "
                                                  "A.MasaNeta, A.CantidadPorEnvaseInterno, E.Descripcion AS "
                                                  "DescripcionEnvase FROM ARTICULO A LEFT JOIN ENVASE E ON E.Codigo = "
                                                  "A.CodigoEnvase WHERE A.Codigo = ?"),
                                   {articulo}, bd::SiHayTabla());
    if (!a.isEmpty()) {
        PonerCampo(Temporal, QStringLiteral("DescripcionArticulo"), a.value(QStringLiteral("Descripcion")));
        PonerCampo(Temporal, QStringLiteral("DescripcionAmpliadaArt"), a.value(QStringLiteral("DescripcionAmpliada")));
        for (const char *campo : {"CodigoEnvase", "DescripcionEnvase", "MasaNeta", "CantidadPorEnvaseInterno"})
            PonerCampo(Temporal, QString::fromLatin1(campo), a.value(QString::fromLatin1(campo)));
        // A label per inner pack the order's quantity fills.
        const double porEnvase = a.value(QStringLiteral("CantidadPorEnvaseInterno")).toDouble();
        // Replaces the single copy set at the top. With 250 pieces and 100 per pack, 2.5 rounds up
        // to 3 labels; 300 pieces give exactly 3. The 1e-9 keeps a quotient such as 3.0000000001,
        // born of floating point, from becoming 4, and the lower limit of 1 covers a zero
        // quantity. A pack size of zero or less never reaches the division.
        if (Opciones.Etiquetas && porEnvase > 0)
            PonerCampo(Temporal, QStringLiteral("NumeroCopias"),
                       std::max(1, int(std::ceil(valor("Cantidad").toDouble() / porEnvase - 1e-9))));
    }
    PonerCampo(Temporal, QStringLiteral("NombreCliente"),
               bd::Valor(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"), {valor("CodigoCliente")},
                         bd::SiHayTabla()));
    // Week and year come from the same call and are written together; without a valid delivery
    // date both fields stay unset instead of showing 0.
    if (const QDateTime entrega = valor("FechaEntrega").toDateTime(); entrega.isValid()) {
        int ejercicio = 0, semana = 0;
        EjercicioYSemana(TDateTime::FromQDateTime(entrega), ejercicio, semana);
        PonerCampo(Temporal, QStringLiteral("SemanaEntrega"), semana);
        PonerCampo(Temporal, QStringLiteral("Ejercicio"), ejercicio);
    }
    if (ModuloDatos) {
        // The record is looked up under the order number followed by a bar, for example "1500|".
        // The four values are asked for in the order of the campos array below, so the two lists
        // must change together.
        const QVariantList r =
            ModuloDatos
                ->MirarRegistroResponsabilidad(QStringLiteral("ORDEN"), QString::number(numero) + u'|',
                                               QStringLiteral("RealizadoPor;AprobadoPor;"
                                                              "NombreRealizadoPor;NombreAprobadoPor"))
                .toList();
        const char *campos[] = {"RealizadoPor", "AprobadoPor", "NombreRealizadoPor", "NombreAprobadoPor"};
        // The answer may be shorter than four values, or empty when it was not a list, so the loop
        // is bounded by both lengths.
        for (int i = 0; i < r.size() && i < 4; ++i)
            PonerCampo(Temporal, QString::fromLatin1(campos[i]), r.value(i));
    }
    // value(0) on an empty list gives an invalid value, so a customer without a specification for
    // the article leaves CodigoAlternativo unset.
    if (MDAlmacen)
        PonerCampo(Temporal, QStringLiteral("CodigoAlternativo"),
                   MDAlmacen
                       ->MirarEspecificacionCliente(valor("CodigoCliente").toInt(), articulo,
                                                    QStringLiteral("CodigoAlternativo"))
                       .toList()
                       .value(0));
    PonerCampo(Temporal, QStringLiteral("CantidadUltimaEntrada"),
               bd::Valor(QStringLiteral("SELECT TOP 1 Cantidad FROM MOVIMTO WHERE TipoMovimiento = 'EOF' AND "
                                        "NumeroDocumento = ? ORDER BY Fecha DESC, Hora DESC"),
                         {numero}, bd::SiHayTabla())
                   .toDouble());
    Temporal.Post();
}

// Copies the route-sheet lines of one order into the detail table. Each map key is taken as a
// column name, so a new key appears in print only once the line structure also declares a field
// with that name.
void Lineas(TDataSet &LTemporal, int NumeroOrden, const TOpcionesDocumentoOF &Opciones)
{
    for (const QVariantMap &linea : LineasDocumentoOF(NumeroOrden, Opciones)) {
        LTemporal.Append();
        for (auto c = linea.cbegin(); c != linea.cend(); ++c)
            PonerCampo(LTemporal, c.key(), c.value());
        LTemporal.Post();
    }
}

} // namespace

// Fields of the header table. The text is built on the first call and kept for the life of the
// program, so the returned reference stays valid. A field that CabeceraOrden writes must be
// declared here under the same name, or its value is dropped by PonerCampo.
const QString &EstructuraCabeceraDocumentosOF()
{
    static const QString texto = EstructuraListadoCalidad(QStringLiteral("Tabla Temporal"),
                                                          {{"NumeroOrden", "ftInteger", 0},
                                                           {"CodigoComponente", "ftString", 30},
                                                           {"NumeroCopias", "ftSmallint", 0},
                                                           {"DescripcionOrden", "ftString", 40},
                                                           {"CodigoArticulo", "ftString", 30},
                                                           {"CodigoAlternativo", "ftString", 30},
                                                           {"DescripcionArticulo", "ftString", 40},
                                                           {"DescripcionAmpliadaArt", "ftMemo", 1},
                                                           {"ObservacionesOrden", "ftMemo", 1},
                                                           {"CodigoRuta", "ftString", 10},
                                                           {"Version", "ftString", 20},
                                                           {"NumeroLote", "ftString", 20},
                                                           {"NumerosLoteReservados", "ftMemo", 1},
                                                           {"CodigoCliente", "ftInteger", 0},
                                                           {"NombreCliente", "ftString", 40},
                                                           {"Fecha", "ftDateTime", 0},
                                                           {"FechaEntrega", "ftDateTime", 0},
                                                           {"Cantidad", "ftFloat", 0},
                                                           {"NumeroPedido", "ftString", 40},
                                                           {"TipoOrden", "ftString", 20},
                                                           {"NumeroPedido1", "ftString", 8},
                                                           {"LineaPedido1", "ftString", 4},
                                                           {"NumeroOperacion", "ftSmallint", 0},
                                                           {"CodigoEnvase", "ftString", 30},
                                                           {"DescripcionEnvase", "ftString", 40},
                                                           {"RealizadoPor", "ftSmallint", 0},
                                                           {"NombreRealizadoPor", "ftString", 40},
                                                           {"AprobadoPor", "ftSmallint", 0},
                                                           {"NombreAprobadoPor", "ftString", 40},
                                                           {"StockArticulo", "ftFloat", 0},
                                                           {"OrdenPrincipal", "ftInteger", 0},
                                                           {"SemanaEntrega", "ftInteger", 0},
                                                           {"Ejercicio", "ftInteger", 0},
                                                           {"MasaNeta", "ftFloat", 0},
                                                           {"CantidadPorEnvaseInterno", "ftFloat", 0},
                                                           {"CantidadUltimaEntrada", "ftFloat", 0}},
                                                          2, QStringLiteral("NumeroOrden;CodigoComponente"));
    return texto;
}

// Fields of the detail table, cached in the same way. NumeroOrden and CodigoComponente are
// declared as in the header structure, since they link a line to its header, while Linea and
// LineaMemo complete the key within that pair.
const QString &EstructuraLineasDocumentosOF()
{
    static const QString texto =
        EstructuraListadoCalidad(QStringLiteral("Tabla Temporal 1"),
                                 {{"NumeroOrden", "ftInteger", 0},
                                  {"CodigoComponente", "ftString", 30},
                                  {"Linea", "ftInteger", 0},
                                  {"LineaMemo", "ftInteger", 0},
                                  {"NumeroSecuencia", "ftInteger", 0},
                                  {"NumeroSecuenciaBar", "ftString", 12},
                                  {"NumeroOrdenSecuenciaBar", "ftString", 24},
                                  {"NumeroOperacion", "ftString", 10},
                                  {"NumeroSecuenciaOperacion", "ftString", 20},
                                  {"CodigoProceso", "ftString", 10},
                                  {"DescripcionProceso", "ftString", 40},
                                  {"TipoOperacion", "ftString", 10},
                                  {"Descripcion", "ftMemo", 1},
                                  {"Observaciones", "ftMemo", 1},
                                  {"Cantidad", "ftFloat", 0},
                                  {"UnidadMedida", "ftString", 10},
                                  {"UnidadTiempo", "ftString", 10},
                                  {"TiempoPreparacionPrev", "ftFloat", 0},
                                  {"TiempoPreparacionPrevSexa", "ftString", 10},
                                  {"TiempoEjecucionPrev", "ftFloat", 0},
                                  {"TiempoEjecucionPrevSexa", "ftString", 10},
                                  {"TiempoEjecucionUnitario", "ftFloat", 0},
                                  {"TiempoEjecucionUnitarioSexa", "ftString", 10},
                                  {"ProduccionHora", "ftFloat", 0},
                                  {"ProduccionMinima", "ftFloat", 0},
                                  {"ProduccionMaxima", "ftFloat", 0},
                                  {"Tarifa", "ftFloat", 0},
                                  {"Valoracion", "ftFloat", 0},
                                  {"ModalidadGama", "ftString", 20},
                                  {"CodigoUtillaje", "ftString", 30},
                                  {"DescripcionUtillaje", "ftString", 40},
                                  {"UbicacionUtillaje", "ftString", 30},
                                  {"CodigoMaterial", "ftString", 30},
                                  {"StockMaterial", "ftFloat", 0},
                                  {"Ubicacion", "ftString", 30},
                                  {"DescuentoManual", "ftString", 2},
                                  {"NumeroOperacionDescuento", "ftString", 10},
                                  {"PedidosCompra", "ftString", 100},
                                  {"NumeroPedidoProveedor", "ftInteger", 0},
                                  {"NumeroLineaProveedor", "ftInteger", 0}},
                                 4, QStringLiteral("NumeroOrden;CodigoComponente;Linea;LineaMemo"));
    return texto;
}

int RellenarDocumentosOF(TDataSet &Temporal, TDataSet &LTemporal, const TOpcionesListadoDocumentosOF &Opciones,
                         const std::function<bool()> &Cancelado)
{
    // The print tables are written as one unit of work, not a commit per row.
    TTransaccion transaccion(ConexionServicio(ConexionDatabaseGeneral));
    // Both tables are emptied inside the transaction, so the clearing and the refilling belong to
    // the same unit of work. Rows left from an earlier run would otherwise mix with the new ones.
    VaciarTemporalCalidad(LTemporal);
    VaciarTemporalCalidad(Temporal);
    int escritas = 0;
    const auto orden = [](int Numero) {
        return bd::Fila(QStringLiteral("SELECT * FROM ORDEN WHERE Numero = ?"), {Numero});
    };
    // Whole orders: one header with an empty component for each order in the range, including
    // orders without operations, since only ORDEN is read.
    if (!Opciones.SepararPorComponentes) {
        for (const QVariantMap &o : bd::Filas(QStringLiteral("SELECT * FROM ORDEN WHERE Numero >= ? AND Numero <= ? "
                                                             "ORDER BY Numero"),
                                              {Opciones.DesdeOrden, Opciones.HastaOrden})) {
            // The function is tested before it is called because the default argument is an empty
            // std::function, and calling an empty one throws.
            if (Cancelado && Cancelado())
                break;
            CabeceraOrden(Temporal, o, QString(), Opciones);
            // A copy, because the options are const. Its component is cleared to match the empty
            // one in the header, whatever the caller left there.
            TOpcionesDocumentoOF lineas = Opciones.Lineas;
            lineas.CodigoComponente.clear();
            Lineas(LTemporal, o.value(QStringLiteral("Numero")).toInt(), lineas);
            ++escritas;
        }
    } else {
        // DISTINCT reduces the operations to one row per order and component. If order 500 has
        // sequences 10 and 20 on A and 30 on B, it gives two headers; with a sequence range of 10
        // to 20 only A remains. An order with no operation inside the range gets no header at all.
        for (const QVariantMap &op :
             bd::Filas(QStringLiteral("SELECT DISTINCT NumeroOrden, CodigoComponente FROM OORDEN WHERE NumeroOrden >= "
                                      "? AND NumeroOrden <= ? AND NumeroSecuencia >= ? AND NumeroSecuencia <= ? "
                                      "ORDER BY NumeroOrden, CodigoComponente"),
                       {Opciones.DesdeOrden, Opciones.HastaOrden, Opciones.Lineas.DesdeSecuencia,
                        Opciones.Lineas.HastaSecuencia})) {
            if (Cancelado && Cancelado())
                break;
            const int numero = op.value(QStringLiteral("NumeroOrden")).toInt();
            const QString componente = op.value(QStringLiteral("CodigoComponente")).toString();
            const QVariantMap o = orden(numero);
            // Operations whose order no longer exists are passed over and not counted, so the
            // result can be lower than the number of pairs read.
            if (o.isEmpty())
                continue;
            CabeceraOrden(Temporal, o, componente, Opciones);
            TOpcionesDocumentoOF lineas = Opciones.Lineas;
            lineas.CodigoComponente = componente;
            Lineas(LTemporal, numero, lineas);
            ++escritas;
        }
    }
    // Reached after a cancelled walk too, since break only leaves the loop; this is what keeps the
    // rows gathered so far.
    transaccion.Finalizar();
    return escritas;
}

// One failure does not stop the rest: each refused or failed document adds a line and the loop
// goes on. An empty answer means that nothing failed, which is also the case when the range has no
// attachments.
QStringList ImprimirDocumentacionOF(int DesdeOrden, int HastaOrden)
{
    QStringList noImpresos;
    // The keys are order numbers: compared as numbers, so "12" is not between "100" and "200".
    for (const QVariantMap &d :
         bd::Filas(QStringLiteral("SELECT Ubicacion FROM DOCUTRON WHERE NombreTabla = 'ORDEN' AND CAST(ClaveTabla AS "
                                  "INTEGER) >= ? AND CAST(ClaveTabla AS INTEGER) <= ? ORDER BY ClaveTabla, Nombre"),
                   {DesdeOrden, HastaOrden}, bd::SiHayTabla())) {
        const QString ubicacion = d.value(QStringLiteral("Ubicacion")).toString().trimmed();
        // Checked before the print system is called, so a file of another type is reported without
        // being sent.
        if (!DocumentoImprimible(ubicacion)) {
            noImpresos << ubicacion + QStringLiteral(": no se imprime (no es PDF, imagen ni texto)");
            continue;
        }
        // The result converts to false on failure, and its Error text becomes the reason shown
        // after the path.
        if (const TPrintResult r = PrintSystem().PrintFile({}, QFileInfo(ubicacion).fileName(), ubicacion, {}); !r)
            noImpresos << ubicacion + QStringLiteral(": ") + r.Error;
    }
    return noImpresos;
}

} // namespace qvn
