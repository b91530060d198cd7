// The article master's links to the queries of the article (ConsultasMaestro.h):
// the apply routines' handlers refilter the rows they loaded.
#include "Almaarti.h"

#include <genew/db/QVNTable.h>
#include <genew/maestros/ConsultasMaestro.h>

#include <algorithm>

namespace qvn {

namespace {

const QList<TConsultaMaestro> &ConsultasArticulo()
{
    using enum TValorConsulta;
    static const QList<TConsultaMaestro> consultas{
        {"Seguimiento de Artículos",
         "Seguimiento de Artículos",
         "fALMASART",
         {{"EditCodigoArticulo", Codigo}, {"EditDesdeFecha", Desde}, {"EditHastaFecha", Hasta}}},
        {"Consulta de Existencias",
         "Consulta de Existencias",
         "fALMACEXI",
         {{"EditDesdeArticulo", Codigo}, {"EditHastaArticulo", Codigo}}},
        {"Consulta de Detalle de Ofertas a Cliente",
         "Consulta de Detalle de Ofertas a Cliente",
         "fOCLIDOFE",
         {{"EditDesdeArticulo", Codigo},
          {"EditHastaArticulo", Codigo},
          {"EditDesdeFOferta", Desde},
          {"EditHastaFOferta", Hasta},
          {"Solicitadas", Marcado},
          {"Ofertadas", Marcado},
          {"Aceptadas", Marcado},
          {"Denegadas", Marcado},
          {"Sustituidas", Marcado}},
         "pbAplicarClick",
         {{"PorFechaOferta", Marcado}}},
        {"Consulta de Detalle de Pedidos de Cliente",
         "Consulta de Pedidos de Cliente",
         "fPEDIDPED",
         {{"EditDesdeArticulo", Codigo},
          {"EditHastaArticulo", Codigo},
          {"EditDesdeFecha", Desde},
          {"EditHastaFecha", Hasta}},
         "pbAplicarClick",
         {{"PorFechaEntrega", Marcado},
          {"Previstos", Marcado},
          {"Pendientes", Marcado},
          {"Terminados", Marcado},
          {"Anulados", Marcado}}},
        {"Consulta de Detalle de Albaranes a Cliente",
         "Consulta de Albaranes",
         "fFACTDALB",
         {{"EditDesdeArticulo", Codigo},
          {"EditHastaArticulo", Codigo},
          {"EditDesdeFAlbaran", Desde},
          {"EditHastaFAlbaran", Hasta}},
         "pbAplicarClick",
         {{"PorFechaAlbaran", Marcado}, {"Pendientes", Marcado}, {"Facturados", Marcado}}},
        {"Consulta de Detalle de Ofertas de Proveedor",
         "Consulta de Detalle de Ofertas de Proveedor",
         "fOPRODOFE",
         {{"EditDesdeArticulo", Codigo},
          {"EditHastaArticulo", Codigo},
          {"EditDesdeFOferta", Desde},
          {"EditHastaFOferta", Hasta},
          {"Ofertadas", Marcado},
          {"Aceptadas", Marcado},
          {"Denegadas", Marcado},
          {"PorFechaOferta", Marcado}}},
        {"Consulta de Detalle de Pedidos a Proveedor",
         "Consulta de Detalle de Pedidos a Proveedor",
         "fCCOMDPED",
         {{"EditDesdeArticulo", Codigo},
          {"EditHastaArticulo", Codigo},
          {"EditDesdeFecha", Desde},
          {"EditHastaFecha", Hasta}},
         "pbAplicarClick",
         {{"PorFechaEntrega", Marcado}, {"Previstos", Marcado}, {"Pendientes", Marcado}, {"Terminados", Marcado}}},
        {"Consulta de Detalle de Entradas de Proveedor",
         "Consulta de Entradas de Proveedor",
         "fCCOMCREC",
         {{"DesdeArticulo", Codigo},
          {"HastaArticulo", Codigo},
          {"DesdeFecha", Desde},
          {"HastaFecha", Hasta},
          {"PorFechaEntrada", Marcado},
          {"Pendientes", Marcado},
          {"Facturados", Marcado}}},
        {"Simulación de Costos por Pantalla",
         "Simulación de Costos por Pantalla",
         "fPRODVSUP",
         {{"EditCodigoArticulo", Codigo}}},
        {"Consulta de Disponibilidad de Componentes",
         "Consulta de Disponibilidad de Componentes",
         "fPRODCDIS",
         {{"EditCodigoArticulo", Codigo}, {"EditCantidad", Uno}}},
        {"Operaciones en Curso por Artículo",
         "Operaciones en Curso por Artículo",
         "fPRODOFAR",
         {{"EditCodigoArticulo", Codigo}}},
        {"Arbol de Componentes por Explosión",
         "Arbol de Componentes por Explosión",
         "fPRODOEXP",
         {{"EditCodigoArticulo", Codigo}},
         "EditCodigoArticuloClick"},
        {"Arbol de Componentes por Implosión",
         "Arbol de Componentes por Implosión",
         "fPRODOIMP",
         {{"EditCodigoArticulo", Codigo}},
         "EditCodigoArticuloClick"},
    };
    return consultas;
}

} // namespace

QStringList TfALMAARTI::EntradasConsultas()
{
    QStringList entradas;
    for (const TConsultaMaestro &c : ConsultasArticulo())
        entradas << QString::fromUtf8(c.Entrada);
    return entradas;
}

QPair<QString, QString> TfALMAARTI::RangoHabitual(const QDate &Hoy)
{
    return RangoUltimoAno(Hoy);
}

TForm *TfALMAARTI::AbrirConsulta(const QString &Entrada)
{
    const auto consulta = std::find_if(ConsultasArticulo().begin(), ConsultasArticulo().end(),
                                       [&Entrada](const TConsultaMaestro &c) { return Entrada == c.Entrada; });
    if (consulta == ConsultasArticulo().end() || Table1->IsEmpty())
        return nullptr;
    return AbrirConsultaMaestro(*consulta, Table1->FieldByName(QStringLiteral("Codigo"))->AsString());
}

void TfALMAARTI::cbAccesoConsultasChange(TComponent *)
{
    AbrirConsulta(cbAccesoConsultas->Text());
}

void TfALMAARTI::pbIrAConsultaClick(TComponent *)
{
    AbrirConsulta(cbAccesoConsultas->Text());
}

void TfALMAARTI::pbConsultar_SeguimientoClick(TComponent *)
{
    AbrirConsulta(QStringLiteral("Seguimiento de Artículos"));
}

void TfALMAARTI::pbConsultar2_ExistenciasClick(TComponent *)
{
    AbrirConsulta(QStringLiteral("Consulta de Existencias"));
}

} // namespace qvn
