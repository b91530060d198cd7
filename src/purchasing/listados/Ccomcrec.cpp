/*
 * Sets up the goods-receipt query on top of TFormConsultaCompras, which drives it through the
 * overrides here. The constructor describes boxes, orders, columns and totals as data. Sentencia
 * turns the typed ranges into the statement, CompletarFila fills the two text columns built from
 * other fields, and Acepta decides which of the rows read are shown. CalcularTotales then adds up
 * the rows on display.
 */
#include "Ccomcrec.h"

#include "ConsultasCompras.h"

#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/PlantillasControles.h>
#include <platform/base/MetaClass.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

const TMetaClass &TfCCOMCREC::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfCCOMCREC"), &TFormConsultaCompras::StaticMetaClass());
    return meta;
}

TfCCOMCREC::TfCCOMCREC(TComponent *AOwner) : TFormConsultaCompras(AOwner, QStringLiteral("fCCOMCREC"))
{
    // Each order ends in NumeroRegistro;Linea, the key, so rows that tie on the leading fields
    // still have a fixed place. The article boxes are passed by address for CrearConsulta to fill
    // in; they are used further down, so this call has to come first.
    CrearConsulta({.Titulo = "Consulta de Registros de Entrada",
                   .Fecha = "Entrada",
                   .Numero = "Pedido",
                   .NombreNumero = "Pedido",
                   .CampoClave = "NumeroRegistro;Linea",
                   .OtrosRangos = {{"Articulo", "Desde Artículo", &EditDesdeArticulo, &EditHastaArticulo, 30, "",
                                    "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 150}},
                   .Ordenes = {{"PorProveedor", "Por Proveedor", "CodigoProveedor;NumeroFactura;NumeroRegistro;Linea"},
                               {"PorFechaEntrada", "Por Fecha Entrada", "Fecha;NumeroRegistro;Linea"},
                               {"PorArticulo", "Por Artículo", "CodigoArticulo;NumeroRegistro;Linea"},
                               {"PorDestino", "Por Destino", "Destino;NumeroRegistro;Linea"}},
                   .Situaciones = {{{"Pendientes", "Pendientes", true}, {"Facturados", "Facturados", false}}},
                   .Totales = {{"Cantidad", "Cantidad", 1}, {"Importe", "Importe (M.Base)", 3}},
                   .Pie = {{"Descripcion", "Descripción", 200}, {"NombreProveedor", "Proveedor", 200}},
                   .Columnas =
                       "Proveedor,CodigoProveedor,60\nArtículo,CodigoArticulo2,110\nN.Lote/Serie,NumeroLote,80\n"
                       "Destino,Destino,100\nCantidad,Cantidad,65\nPrecio,Precio,60\nDescuento,Descuento,70\nImporte,"
                       "Importe,75\nMoneda,AbreviaturaMoneda,50\nN.Registro,NumeroRegistro,60\nFecha,Fecha,75\n"
                       "N.Albaran,NumeroAlbaran,80\nN.Pedido,PedidoLinea,70\nNombre Proveedor,NombreProveedor,180\n"
                       "Descripción Línea,Descripcion,200\nN.Factura,NumeroFactura,90\nDescripcion Ampliada,"
                       "DescripcionAmpliada,200",
                   .Listado = "C.Recepciones",
                   .TituloListado = "",
                   .Acceso = "pbAccederA_IntroduccionRegistrosEntrada",
                   .TituloAcceso = "&Entrada",
                   .AyudaAcceso = "Acceso a la Introducción de Registros de Entrada (Recepciones)",
                   .PerfilGrupos = "Articulo,Proveedor",
                   .Tercero = "Proveedor",
                   .TablaTercero = "PROVEEDR"},
                  QStringLiteral("Entrada"));
    PrepararConsultaCompras();
    // Descuento is text put together by CompletarFila, not a number, so its alignment to the right
    // is set by hand.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (TColumn *columna = DBGrid1->Columns().Items(i); columna->FieldName() == u"Descuento")
            columna->SetAlignment(TAlignment::taRightJustify);
    // Drops the four letters of "Edit", so "EditDesdeArticulo" becomes "DesdeArticulo". The cut is
    // blind: a box added to this list whose name starts otherwise would lose its first four
    // letters too. The C++ members keep their names.
    for (TEdit *e : {EditDesdeCliente, EditHastaCliente, EditDesdeFecha, EditHastaFecha, EditDesdeNumero,
                     EditHastaNumero, EditDesdeArticulo, EditHastaArticulo})
        e->SetName(e->Name().mid(4));
}

// The shared boxes have general names: here the "Cliente" pair holds the supplier and the "Numero"
// pair the purchase order. Validation and statement both read the boxes through this method, so
// they apply the same reading. The analysis group parts are left for Sentencia to add.
TRangosEntradasCompra TfCCOMCREC::RangosTecleadosCompra() const
{
    TRangosEntradasCompra r;
    r.DesdeProveedor = EditDesdeCliente->Text();
    r.HastaProveedor = EditHastaCliente->Text();
    r.DesdeFecha = EditDesdeFecha->Text();
    r.HastaFecha = EditHastaFecha->Text();
    r.DesdeArticulo = EditDesdeArticulo->Text();
    r.HastaArticulo = EditHastaArticulo->Text();
    r.DesdePedido = EditDesdeNumero->Text();
    r.HastaPedido = EditHastaNumero->Text();
    return r;
}

bool TfCCOMCREC::ValidacionRangoOK()
{
    // No situation is needed: with neither box the copy shows no line.
    return RangosEntradasCompraValidos(RangosTecleadosCompra());
}

// The lot column is also hidden when there is no MDAlmacen, which is tested before it is used.
void TfCCOMCREC::OcultarColumnas()
{
    if (!(MDAlmacen && MDAlmacen->ControlNumeroLote()))
        OcultarColumnaGrid(QStringLiteral("NumeroLote"), DBGrid1);
}

// L is a table alias, so it has to match the one used in the statement that
// SentenciaEntradasCompra builds.
QString TfCCOMCREC::EnlaceGruposAnalisis() const
{
    return QStringLiteral("ARTICULO=L.CodigoArticulo,PROVEEDR=L.CodigoProveedor");
}

TSentenciaConsulta TfCCOMCREC::Sentencia(const TRangosConsultaVentas &Rangos)
{
    // Of Rangos just the two analysis group parts are used; the ranges themselves come from this
    // form's boxes.
    TRangosEntradasCompra r = RangosTecleadosCompra();
    r.JoinGruposAnalisis = Rangos.JoinGruposAnalisis;
    r.WhereGruposAnalisis = Rangos.WhereGruposAnalisis;
    return SentenciaEntradasCompra(r);
}

// These must be the same names CompletarFila writes to; a column completed there needs its entry
// here as well.
QStringList TfCCOMCREC::CamposCompletados() const
{
    return {QStringLiteral("Descuento"), QStringLiteral("PedidoLinea")};
}

void TfCCOMCREC::CompletarFila(TDataSet &Fila)
{
    // Hands over the raw field value, so the helpers get an empty discount or order number as it
    // is, before any conversion to text or number.
    const auto valor = [&](const char *Campo) { return Fila.FieldByName(QLatin1String(Campo))->Value(); };
    Fila.FieldByName(QStringLiteral("Descuento"))
        ->SetAsString(DescuentoEntradaCompra(valor("Dto1"), valor("Dto2"), valor("Dto3")));
    Fila.FieldByName(QStringLiteral("PedidoLinea"))
        ->SetAsString(PedidoLineaEntradaCompra(valor("NumeroPedido"), valor("LineaPedido")));
}

bool TfCCOMCREC::Acepta(TDataSet &Fila) const
{
    // The boxes are read again for each row, so a new filter pass follows the current ticks
    // without a new statement.
    return ArticuloAceptado(Fila) && EntradaEnSituacion(Fila.FieldByName(QStringLiteral("NumeroFactura"))->AsString(),
                                                        Situacion(QStringLiteral("Pendientes"))->Checked(),
                                                        Situacion(QStringLiteral("Facturados"))->Checked());
}

QColor TfCCOMCREC::ColorFila(TDataSet &Fila) const
{
    // The number is trimmed first, so one made of blanks counts as not invoiced. An invalid QColor
    // means that no special colour is asked for.
    return Fila.FieldByName(QStringLiteral("NumeroFactura"))->AsString().trimmed().isEmpty() ? QColor()
                                                                                             : QColor(255, 0, 0);
}

void TfCCOMCREC::CalcularTotales()
{
    if (!ClientDataSet1->Active())
        return;
    TTotalesEntradasCompra t;
    // With the button up the sum is skipped but the untouched t is still shown, so figures from an
    // earlier sum do not stay on screen.
    if (pbTotales->Down())
        t = TotalizarEntradasCompra(FilasMostradas());
    // Names and numbers repeat those given under Totales in the constructor; change both together.
    MostrarTotal(QStringLiteral("Cantidad"), 1, t.Cantidad);
    MostrarTotal(QStringLiteral("Importe"), 3, t.Importe);
}

void TfCCOMCREC::AccederA(TDataSet &Fila)
{
    AccederADocumentoConsulta(QStringLiteral("Introducción de Registros de Entrada (Recepciones)"),
                              QStringLiteral("fCCOMRECE"), {}, QStringLiteral("NumeroRegistro"),
                              Fila.FieldByName(QStringLiteral("NumeroRegistro"))->Value());
}

} // namespace qvn
