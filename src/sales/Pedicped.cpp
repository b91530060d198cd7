/*
 * Sets up the query screen for customer orders by supplying what is particular to orders on top of
 * TFormConsultaVentas. The constructor describes the ranges, sort orders, state boxes, totals and
 * columns. Sentencia builds the statement from the ranges and the checked states. CompletarFila
 * then works out fields of a row that Acepta and ColorFila read, so it has to come before them.
 * The remaining methods show the lines of the order in a row or open that order in its entry form.
 */
#include "Pedicped.h"

#include <genew/data/Funciones.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// The boxes and the states they show.
const std::pair<const char *, const QString &> Estados[] = {{"Previstos", EstadoPrevisto},
                                                            {"Pendientes", EstadoPendiente},
                                                            {"Terminados", EstadoTerminado},
                                                            {"Anulados", EstadoAnulado}};

} // namespace

const TMetaClass &TfPEDICPED::StaticMetaClass()
{
    // Registers the click handler under its name, so it can be found by text; renaming the method
    // means changing this string too.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEDICPED"), &TFormConsultaVentas::StaticMetaClass())
                                       .Method(QStringLiteral("SituacionClick"), &TfPEDICPED::SituacionClick);
    return meta;
}

TfPEDICPED::TfPEDICPED(TComponent *AOwner) : TFormConsultaVentas(AOwner, QStringLiteral("fPEDICPED"))
{
    // Each column is a "title,field,width" entry ended by a line break, so a title cannot contain
    // a comma. The names under Situaciones must match those in the Estados table, because
    // EstadosMarcados looks the boxes up by them. Only "Pendientes" starts checked.
    CrearConsulta({.Titulo = "Consulta de Pedidos de Cliente",
                   .Fecha = "Pedido",
                   .Numero = "Registro",
                   .NombreNumero = "Registro",
                   .CampoClave = "NumeroRegistro",
                   .OtrosRangos = {},
                   .Ordenes = {{"PorFechaPedido", "Por Fecha Pedido", "Fecha;NumeroRegistro"},
                               {"PorCliente", "Por Cliente", "CodigoCliente;Fecha;NumeroRegistro"},
                               {"PorNumeroRegistro", "Por Nº Registro", "NumeroRegistro"}},
                   .Situaciones = {{{"Pendientes", "Pendientes", true},
                                    {"Terminados", "Terminados", false},
                                    {"Previstos", "Previstos", false},
                                    {"Anulados", "Anulados", false}}},
                   .Totales = {{"BaseImponible", "Total B.Imponible"}, {"TotalPedido", "Total Pedidos"}},
                   .Pie = {},
                   .Columnas =
                       "Nº Registro,NumeroRegistro,85\nFecha,Fecha,75\nCliente,CodigoCliente,55\nNombre,Nombre,180\n"
                       "Mon,AbreviaturaMoneda,35\nB.Imponible,BaseImponible,90\nTotal Pedido,TotalPedido,95\n"
                       "Su Pedido,SuPedido,90\nEstado Global,EstadoGlobal,100\nT.Embalaje,TipoEmbalaje,80\n"
                       "P.Neto,PesoNeto,60\nN.Bultos,NumeroBultos,55\nP.Bruto,PesoBruto,60\n"
                       "Dirección,Direccion,180\nC.P.,CodigoPostal,55\nPoblación,Poblacion,120\n"
                       "Provincia,Provincia,100\nPaís,Pais,90",
                   .Listado = "C.Pedidos",
                   .TituloListado = "Consulta de Pedidos",
                   .Acceso = "pbAccederA_IntroduccionPedido",
                   .TituloAcceso = "&Pedido",
                   .AyudaAcceso = "Acceso a la Introducción de Pedidos",
                   .Detalle = "VerDetalledePedido1",
                   .TituloDetalle = "&Ver Detalle de Pedido"},
                  QStringLiteral("Pedido"));
}

void TfPEDICPED::SituacionClick(TComponent *)
{
    // Applies the range again, so that the change of box takes effect at once.
    AplicarRango();
}

QStringList TfPEDICPED::EstadosMarcados() const
{
    QStringList estados;
    for (const auto &[caja, estado] : Estados)
        if (Situacion(QString::fromLatin1(caja))->Checked())
            estados << estado;
    return estados;
}

QString TfPEDICPED::EnlaceGruposAnalisis() const
{
    return QStringLiteral("CLIENTE=P.CodigoCliente");
}

TSentenciaConsulta TfPEDICPED::Sentencia(const TRangosConsultaVentas &Rangos)
{
    // The checked states go into the statement here and are tested again in Acepta, there against
    // the calculated global state.
    return SentenciaConsultaPedidos(Rangos, ValoracionEnMonedaBase->Checked(), EstadosMarcados());
}

QStringList TfPEDICPED::CamposCompletados() const
{
    // These are the fields CompletarFila writes; a field added there belongs in this list as well.
    return {QStringLiteral("BaseImponible"), QStringLiteral("TotalPedido"), QStringLiteral("EstadoGlobal")};
}

void TfPEDICPED::CompletarFila(TDataSet &Fila)
{
    // Both amounts come out of the single text field TotalesPedido, from which ImporteTotales
    // picks each by its name.
    const QString totales = Fila.FieldByName(QStringLiteral("TotalesPedido"))->AsString();
    for (const char *campo : {"BaseImponible", "TotalPedido"})
        Fila.FieldByName(QLatin1String(campo))->SetValue(ImporteTotales(totales, QLatin1String(campo)).ToVariant());
    // Without the orders module EstadoGlobal is not written here, and Acepta and ColorFila work
    // with whatever the field already holds.
    if (MDPedidos)
        Fila.FieldByName(QStringLiteral("EstadoGlobal"))
            ->SetValue(MDPedidos->EstadoGlobalPedido(Fila.FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger()));
}

bool TfPEDICPED::Acepta(TDataSet &Fila) const
{
    // With no box checked the list is empty and every row is turned down. The field is trimmed
    // because padding would break the exact comparison.
    return EstadosMarcados().contains(Fila.FieldByName(QStringLiteral("EstadoGlobal"))->AsString().trimmed());
}

QColor TfPEDICPED::ColorFila(TDataSet &Fila) const
{
    const QString estado = Fila.FieldByName(QStringLiteral("EstadoGlobal"))->AsString().trimmed();
    if (estado == EstadoPrevisto)
        return QColor(Qt::darkGreen);
    if (estado == EstadoTerminado)
        return QColor(Qt::red);
    if (estado == EstadoAnulado)
        return QColor(0x80, 0x00, 0x80);
    // A pending order, or any state not listed above, gets an invalid QColor, meaning no colour of
    // its own.
    return {};
}

QString TfPEDICPED::SentenciaDetalle(TDataSet &Fila) const
{
    // The outer join keeps order lines whose article is not in ARTICULO, with a null
    // CodigoAlternativo. NumeroRegistro carries no alias, so the statement holds only while
    // ARTICULO has no column of that name.
    return QStringLiteral("SELECT T1.Linea, T1.CodigoArticulo, T2.CodigoAlternativo, T1.Descripcion, T1.Cantidad, "
                          "T1.Precio, T1.Importe, T1.Estado FROM LPEDIDO T1 LEFT OUTER JOIN ARTICULO T2 ON "
                          "T1.CodigoArticulo = T2.Codigo WHERE  NumeroRegistro = ") +
           Entrecomillar(Fila.FieldByName(QStringLiteral("NumeroRegistro"))->AsString());
}

QString TfPEDICPED::TituloVentanaDetalle(TDataSet &Fila) const
{
    // In Qt's format "MM" is the month; lower-case "mm" would print minutes.
    return QStringLiteral("Detalle del Pedido: ") + Fila.FieldByName(QStringLiteral("NumeroRegistro"))->AsString() +
           QStringLiteral(" de Fecha: ") +
           Fila.FieldByName(QStringLiteral("Fecha"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

const char *TfPEDICPED::ColumnasDetalle() const
{
    // Uses the same "title,field,width" layout as the main grid, and each field must be among
    // those selected in SentenciaDetalle. The text is a literal, so the returned pointer stays
    // valid.
    return "Lín,Linea,35\nArticulo,CodigoArticulo,100\nC.Alternativo,CodigoAlternativo,100\nDescripción,"
           "Descripcion,220\nCantidad,Cantidad,70\nPrecio,Precio,70\nImporte,Importe,80\nEstado,Estado,70";
}

void TfPEDICPED::AccederA(TDataSet &Fila)
{
    // The order is identified by field name and value, and the value is passed as the field holds
    // it, not as text.
    AccederADocumentoConsulta(QStringLiteral("Introducción de Pedidos de Cliente"), QStringLiteral("fPEDIPEDI"), {},
                              QStringLiteral("NumeroRegistro"),
                              Fila.FieldByName(QStringLiteral("NumeroRegistro"))->Value());
}

} // namespace qvn
