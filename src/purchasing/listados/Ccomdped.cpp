/*
 * Sets up the purchase order line query on top of TFormConsultaCompras. The constructor describes
 * the form as data, RangosTecleadosCompra gathers the boxes, and Sentencia builds the statement
 * from them. The four states travel with the ranges into that statement, so Acepta has just the
 * article left to test. Three further overrides supply the statement, title and columns of the
 * detail window listing the receipts behind a row.
 */
#include "Ccomdped.h"

#include "ConsultasCompras.h"

#include <orders/MDCommonComercial.h>
#include <platform/base/MetaClass.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/MDCompras.h>

namespace qvn {

const TMetaClass &TfCCOMDPED::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfCCOMDPED"), &TFormConsultaCompras::StaticMetaClass());
    return meta;
}

TfCCOMDPED::TfCCOMDPED(TComponent *AOwner) : TFormConsultaCompras(AOwner, QStringLiteral("fCCOMDPED"))
{
    // NombreNumero is null and RangosTecleadosCompra reads no order number boxes, so this query
    // has no range by order number. Each order ends in NumeroPedido;Linea, the key, which gives
    // rows due on the same date a fixed place. The names under Situaciones are the ones
    // Situacion() is asked for later, so renaming one means changing both places.
    CrearConsulta(
        {.Titulo = "Consulta de Detalle de Pedidos a Proveedor",
         .Fecha = "Pedido",
         .Numero = "Pedido",
         .NombreNumero = nullptr,
         .CampoClave = "NumeroPedido;Linea",
         .OtrosRangos = {{"FEntrega", "Desde F.Entrega", &EditDesdeFEntrega, &EditHastaFEntrega, 10, "", "31/12/9940",
                          80},
                         {"Articulo", "Desde Artículo", &EditDesdeArticulo, &EditHastaArticulo, 30, "",
                          "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 150}},
         .Ordenes = {{"PorFechaEntrega", "Por Fecha Entrega", "FechaEntrega;NumeroPedido;Linea"},
                     {"PorProveedor", "Por Proveedor", "CodigoProveedor;NumeroPedido;Linea"},
                     {"PorArticulo", "Por Artículo", "CodigoArticulo;FechaEntrega;NumeroPedido;Linea"},
                     {"PorDestino", "Por Destino", "Destino;FechaEntrega;NumeroPedido;Linea"}},
         .Situaciones = {{{"Pendientes", "Pendientes", true},
                          {"Terminados", "Terminados", false},
                          {"Previstos", "Previstos", true},
                          {"Anulados", "Anulados", false}}},
         .Totales = {{"Cantidad", "C.Pedida", 1},
                     {"CantidadRecibida", "C.Recibida", 1},
                     {"CantidadPendiente", "C.Pendiente", 1},
                     {"ImportePendiente", "Importe Pte.", 3}},
         .Pie = {{"Descripcion", "Descripción", 200}, {"NombreProveedor", "Proveedor", 200}},
         .Columnas = "F.Entrega,FechaEntrega,70\nArtículo,CodigoArticulo2,110\nDestino,Destino,100\nProveedor,"
                     "CodigoProveedor,60\nN.Pedido,NumeroPedido,60\nC.Pedida,Cantidad,65\nC.Recibida,CantidadRecibida,"
                     "65\nC.Pendte,CantidadPendiente,65\nEstado,Estado,70\nPrecio,Precio,60\nDto.1,Dto1,40\nDto.2,"
                     "Dto2,40\nDto.3,Dto3,40\nImporte Pte.,ImportePendiente,75\nNombre Proveedor,NombreProveedor,180\n"
                     "Descripción,Descripcion,200\nFecha Pedido,Fecha,75",
         .Listado = "C.D.Pedidos P.",
         .TituloListado = "Consulta de Detalle de Pedidos a Proveedor",
         .Acceso = "pbAccederA_InformeInspeccion",
         .TituloAcceso = "&Pedido",
         .AyudaAcceso = "Acceso a la Introducción de Pedidos a Proveedor",
         .Detalle = "VerDetalledeCantidadRecibida1",
         .TituloDetalle = "&Ver Detalle de Cantidad Recibida",
         .PerfilGrupos = "Articulo,Proveedor",
         .Tercero = "Proveedor",
         .TablaTercero = "PROVEEDR"},
        QStringLiteral("LPedidoC"));
    PrepararConsultaCompras();
}

// The "Cliente" boxes hold the supplier here too. Dates and codes are passed on as typed, without
// conversion; RangosPedidosCompraValidos receives them in the same form as the statement builder.
// The group parts stay unset until Sentencia fills them.
TRangosPedidosCompra TfCCOMDPED::RangosTecleadosCompra() const
{
    TRangosPedidosCompra r;
    r.DesdeFEntrega = EditDesdeFEntrega->Text();
    r.HastaFEntrega = EditHastaFEntrega->Text();
    r.DesdeProveedor = EditDesdeCliente->Text();
    r.HastaProveedor = EditHastaCliente->Text();
    r.DesdeFecha = EditDesdeFecha->Text();
    r.HastaFecha = EditHastaFecha->Text();
    r.DesdeArticulo = EditDesdeArticulo->Text();
    r.HastaArticulo = EditHastaArticulo->Text();
    r.Previstos = Situacion(QStringLiteral("Previstos"))->Checked();
    r.Pendientes = Situacion(QStringLiteral("Pendientes"))->Checked();
    r.Terminados = Situacion(QStringLiteral("Terminados"))->Checked();
    r.Anulados = Situacion(QStringLiteral("Anulados"))->Checked();
    return r;
}

bool TfCCOMDPED::ValidacionRangoOK()
{
    // The state boxes go along with the ranges, so the check sees the whole selection and not the
    // dates and codes alone.
    return RangosPedidosCompraValidos(RangosTecleadosCompra());
}

QString TfCCOMDPED::EnlaceGruposAnalisis() const
{
    // The alias L has to exist in the statement built by SentenciaPedidosCompra, where the group
    // joins are placed.
    return QStringLiteral("ARTICULO=L.CodigoArticulo,PROVEEDR=L.CodigoProveedor");
}

TSentenciaConsulta TfCCOMDPED::Sentencia(const TRangosConsultaVentas &Rangos)
{
    // The boxes are read afresh each time the statement is built, so a state ticked since the last
    // reading takes effect; from Rangos come just the analysis group parts.
    TRangosPedidosCompra r = RangosTecleadosCompra();
    r.JoinGruposAnalisis = Rangos.JoinGruposAnalisis;
    r.WhereGruposAnalisis = Rangos.WhereGruposAnalisis;
    return SentenciaPedidosCompra(r);
}

bool TfCCOMDPED::Acepta(TDataSet &Fila) const
{
    // A row in an unwanted state is not filtered out here: the statement has to leave it out.
    return ArticuloAceptado(Fila);
}

QColor TfCCOMDPED::ColorFila(TDataSet &Fila) const
{
    // Trimmed so that padding from the database does not defeat the comparisons. Planned lines are
    // green, finished ones red and cancelled ones grey; any other state, such as pending, gets no
    // colour of its own.
    const QString estado = Fila.FieldByName(QStringLiteral("Estado"))->AsString().trimmed();
    return estado == EstadoPrevisto    ? QColor(0, 128, 0)
           : estado == EstadoTerminado ? QColor(255, 0, 0)
           : estado == EstadoAnulado   ? QColor(128, 128, 128)
                                       : QColor();
}

void TfCCOMDPED::CalcularTotales()
{
    // Without an open copy there are no rows to add up, and the total boxes are left as they are.
    if (!ClientDataSet1->Active())
        return;
    TTotalesPedidosCompra t;
    // The callback lets the totals ask, by order and line, whether a planned line counts. With the
    // button up nothing is added and the fresh t clears what was shown before.
    if (pbTotales->Down())
        t = TotalizarPedidosCompra(FilasMostradas(), [](int NumeroPedido, int Linea) {
            // Without MDCompras the answer is false rather than a call through a null pointer.
            return MDCompras && MDCompras->EsPedidoPrevistoComputable(NumeroPedido, Linea);
        });
    // The names must be those listed under Totales in the constructor, and the numbers repeat the
    // ones given there.
    MostrarTotal(QStringLiteral("Cantidad"), 1, t.Cantidad);
    MostrarTotal(QStringLiteral("CantidadRecibida"), 1, t.CantidadRecibida);
    MostrarTotal(QStringLiteral("CantidadPendiente"), 1, t.CantidadPendiente);
    MostrarTotal(QStringLiteral("ImportePendiente"), 3, t.ImportePendiente);
}

// Both keys go in as integers, so they need no quoting in the text. The outer join keeps a receipt
// line even when its ENTRADA header is not found; its date and delivery note are then empty.
QString TfCCOMDPED::SentenciaDetalle(TDataSet &Fila) const
{
    // A planned line stands for its whole order: every receipt line of the order.
    QString sentencia = QStringLiteral("SELECT T1.NumeroRegistro, T1.Linea, T2.Fecha, T2.NumeroAlbaran, "
                                       "T1.CodigoAlmacenEntrada, T1.Cantidad, T1.NumeroLote, T1.NumeroFactura, "
                                       "T1.Version, T1.Destino FROM LENTRADA T1 LEFT OUTER JOIN ENTRADA T2 ON "
                                       "T1.NumeroRegistro = T2.NumeroRegistro WHERE T1.NumeroPedido = ") +
                        QString::number(Fila.FieldByName(QStringLiteral("NumeroPedido"))->AsInteger());
    if (Fila.FieldByName(QStringLiteral("Estado"))->AsString().trimmed() != EstadoPrevisto)
        sentencia += QStringLiteral(" AND T1.LineaPedido = ") +
                     QString::number(Fila.FieldByName(QStringLiteral("Linea"))->AsInteger());
    return sentencia;
}

// The title names order and line, as in "4210/3", even for a planned line, whose detail covers the
// whole order.
QString TfCCOMDPED::TituloVentanaDetalle(TDataSet &Fila) const
{
    return QStringLiteral("Detalle de Entradas del Pedido/Línea: ") +
           Fila.FieldByName(QStringLiteral("NumeroPedido"))->AsString() + u'/' +
           Fila.FieldByName(QStringLiteral("Linea"))->AsString();
}

// Each entry gives a title, a field and a number. The fields must be among those selected in
// SentenciaDetalle, so a column added here needs its field there too.
const char *TfCCOMDPED::ColumnasDetalle() const
{
    return "R.Entrada,NumeroRegistro,53\nLínea,Linea,33\nFecha,Fecha,65\nAlbarán,NumeroAlbaran,75\nAL,"
           "CodigoAlmacenEntrada,17\nCantidad,Cantidad,47\nLote,NumeroLote,77\nN.Factura,NumeroFactura,51\nVersión,"
           "Version,40\nDestino,Destino,68";
}

// The key passed is the order number alone, so every line of order 4210 opens the same document.
void TfCCOMDPED::AccederA(TDataSet &Fila)
{
    AccederADocumentoConsulta(QStringLiteral("Introducción de Pedidos a Proveedor"), QStringLiteral("fCCOMPEDI"), {},
                              QStringLiteral("NumeroPedido"),
                              Fila.FieldByName(QStringLiteral("NumeroPedido"))->Value());
}

} // namespace qvn
