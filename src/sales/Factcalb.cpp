#include "Factcalb.h"

#include <genew/data/Funciones.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

const TMetaClass &TfFACTCALB::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfFACTCALB"), &TFormConsultaVentas::StaticMetaClass())
                                       .Method(QStringLiteral("TipoAlbaranesChange"), &TfFACTCALB::TipoAlbaranesChange);
    return meta;
}

TfFACTCALB::TfFACTCALB(TComponent *AOwner) : TFormConsultaVentas(AOwner, QStringLiteral("fFACTCALB"))
{
    CrearConsulta({.Titulo = "Consulta de Albaranes",
                   .Fecha = "Albarán",
                   .Numero = "Albarán",
                   .NombreNumero = "Albaran",
                   .CampoClave = "NumeroAlbaran",
                   .OtrosRangos = {},
                   .Ordenes = {{"PorFechaAlbaran", "Por Fecha Albarán", "Fecha;NumeroAlbaran"},
                               {"PorCliente", "Por Cliente", "CodigoCliente;Fecha;NumeroAlbaran"},
                               {"PorNumeroAlbaran", "Por Nº Albarán", "NumeroAlbaran"}},
                   .Situaciones = {{{"Pendientes", "Pendientes", true}, {"Facturados", "Facturados", false}}},
                   .Totales = {{"BaseImponible", "Total B.Imponible"}, {"TotalAlbaran", "Total Albaranes"}},
                   .Pie = {{"SuPedido", "Su Pedido", 120},
                           {"TipoEmbalaje", "T.Embalaje", 100},
                           {"PesoNeto", "P.Neto", 70},
                           {"PesoBruto", "P.Bruto", 70},
                           {"NumeroBultos", "N.Bultos", 60}},
                   .Columnas =
                       "Nº Albarán,NumeroAlbaran,80\nFecha,Fecha,75\nCliente,CodigoCliente,55\nNombre,Nombre,180\n"
                       "Mon,AbreviaturaMoneda,35\nB.Imponible,BaseImponible,90\nTotal Albarán,TotalAlbaran,95\n"
                       "Su Pedido,SuPedido,90\nN.Factura,NumeroFactura,65\nT.Embalaje,TipoEmbalaje,80\n"
                       "P.Neto,PesoNeto,60\nN.Bultos,NumeroBultos,55\nP.Bruto,PesoBruto,60\n"
                       "C.Agrupación,CodigoAgrupacion,75\nAgente,CodigoAgente,50\nNombre Agente,NombreAgente,150",
                   .Listado = "C.Albaranes",
                   .TituloListado = "Consulta de Albaranes",
                   .Acceso = "pbAccederA_IntroduccionAlbaranes",
                   .TituloAcceso = "A&lbarán",
                   .AyudaAcceso = "Acceso a la Introducción de Albaranes",
                   .Detalle = "VerDetalledeAlbaran1",
                   .TituloDetalle = "&Ver Detalle de Albarán"},
                  QStringLiteral("Albaran"));
    TipoAlbaranes =
        AgregarTipoAlbaranes(*this, PanelRango, YLibre(), [this](TComponent *S) { TipoAlbaranesChange(S); });
}

TComboBox *AgregarTipoAlbaranes(TFormConsultaVentas &Form, QWidget *Panel, int Y,
                                std::function<void(TComponent *)> Cambio)
{
    Form.Add<TLabel>(Panel, QStringLiteral("LabelTipoAlbaranes"), TBounds{8, Y + 3, 120, 17},
                     [](TLabel &l) { l.SetCaption(QStringLiteral("Tipo Albaranes")); });
    return Form.Add<TComboBox>(Panel, QStringLiteral("TipoAlbaranes"), TBounds{140, Y, 120, 23}, [&](TComboBox &c) {
        c.SetStyle(TComboBoxStyle::csDropDownList);
        c.SetItems({QStringLiteral("Normales"), QStringLiteral("Consignacion"), QStringLiteral("Todos")});
        c.SetItemIndex(0);
        c.SetOnChange(std::move(Cambio));
    });
}

void TfFACTCALB::TipoAlbaranesChange(TComponent *)
{
    AplicarRango();
}

QString TfFACTCALB::EnlaceGruposAnalisis() const
{
    return QStringLiteral("CLIENTE=A.CodigoCliente");
}

TSentenciaConsulta TfFACTCALB::Sentencia(const TRangosConsultaVentas &Rangos)
{
    return SentenciaConsultaAlbaranes(Rangos, ValoracionEnMonedaBase->Checked(), TipoAlbaranes->Text(),
                                      MDAlmacen && MDAlmacen->ControlAlmacenes());
}

QStringList TfFACTCALB::CamposCompletados() const
{
    return {QStringLiteral("BaseImponible"), QStringLiteral("TotalAlbaran")};
}

void TfFACTCALB::CompletarFila(TDataSet &Fila)
{
    const QString totales = Fila.FieldByName(QStringLiteral("TotalesAlbaran"))->AsString();
    for (const QString &campo : CamposCompletados())
        Fila.FieldByName(campo)->SetValue(ImporteTotales(totales, campo).ToVariant());
}

bool TfFACTCALB::Acepta(TDataSet &Fila) const
{
    const bool facturado = Fila.FieldByName(QStringLiteral("NumeroFactura"))->AsInteger() > 0;
    return Situacion(facturado ? QStringLiteral("Facturados") : QStringLiteral("Pendientes"))->Checked();
}

QColor TfFACTCALB::ColorFila(TDataSet &Fila) const
{
    return Fila.FieldByName(QStringLiteral("NumeroFactura"))->AsInteger() > 0 ? QColor(Qt::red) : QColor();
}

QString TfFACTCALB::SentenciaDetalle(TDataSet &Fila) const
{
    return QStringLiteral("SELECT T1.Linea, T1.CodigoAlmacenSalida, T1.CodigoArticulo, T2.CodigoAlternativo, "
                          "T1.Descripcion, T1.Cantidad, T1.Precio, T1.Importe, T1.NumeroFactura FROM LALBARAN T1 "
                          "LEFT OUTER JOIN ARTICULO T2 ON T1.CodigoArticulo = T2.Codigo WHERE  NumeroAlbaran = ") +
           Entrecomillar(Fila.FieldByName(QStringLiteral("NumeroAlbaran"))->AsString());
}

QString TfFACTCALB::TituloVentanaDetalle(TDataSet &Fila) const
{
    return QStringLiteral("Detalle del Albarán: ") + Fila.FieldByName(QStringLiteral("NumeroAlbaran"))->AsString() +
           QStringLiteral(" de Fecha: ") +
           Fila.FieldByName(QStringLiteral("Fecha"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

const char *TfFACTCALB::ColumnasDetalle() const
{
    return "Lín,Linea,35\nAL,CodigoAlmacenSalida,35\nArticulo,CodigoArticulo,100\nC.Alternativo,CodigoAlternativo,"
           "100\nDescripción,Descripcion,220\nCantidad,Cantidad,70\nPrecio,Precio,70\nImporte,Importe,80\n"
           "N.Factura,NumeroFactura,65";
}

void TfFACTCALB::AccederA(TDataSet &Fila)
{
    AccederADocumentoConsulta(QStringLiteral("Introducción de Albaranes"), QStringLiteral("fFACTALBA"), {},
                              QStringLiteral("NumeroAlbaran"),
                              Fila.FieldByName(QStringLiteral("NumeroAlbaran"))->Value());
}

} // namespace qvn
