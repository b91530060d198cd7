// The article master's links to the queries of the article: each entry names
// the program's right, its form and what is filled in it before and after
// its apply routine, whose handlers refilter the rows it loaded.
#include "Almaarti.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

enum class TValor
{
    Articulo,
    Desde,
    Hasta,
    Uno,
    Marcado // a check box, checked
};

struct TRelleno
{
    const char *Control;
    TValor Valor;
};

struct TConsultaArticulo
{
    const char *Entrada, *Derecho, *Form;
    QList<TRelleno> Antes;
    const char *Aplicar = "pbAplicarClick";
    QList<TRelleno> Despues = {};
};

const QList<TConsultaArticulo> &ConsultasArticulo()
{
    using enum TValor;
    static const QList<TConsultaArticulo> consultas{
        {"Seguimiento de Artículos",
         "Seguimiento de Artículos",
         "fALMASART",
         {{"EditCodigoArticulo", Articulo}, {"EditDesdeFecha", Desde}, {"EditHastaFecha", Hasta}}},
        {"Consulta de Existencias",
         "Consulta de Existencias",
         "fALMACEXI",
         {{"EditDesdeArticulo", Articulo}, {"EditHastaArticulo", Articulo}}},
        {"Consulta de Detalle de Ofertas a Cliente",
         "Consulta de Detalle de Ofertas a Cliente",
         "fOCLIDOFE",
         {{"EditDesdeArticulo", Articulo},
          {"EditHastaArticulo", Articulo},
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
         {{"EditDesdeArticulo", Articulo},
          {"EditHastaArticulo", Articulo},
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
         {{"EditDesdeArticulo", Articulo},
          {"EditHastaArticulo", Articulo},
          {"EditDesdeFAlbaran", Desde},
          {"EditHastaFAlbaran", Hasta}},
         "pbAplicarClick",
         {{"PorFechaAlbaran", Marcado}, {"Pendientes", Marcado}, {"Facturados", Marcado}}},
        {"Consulta de Detalle de Ofertas de Proveedor",
         "Consulta de Detalle de Ofertas de Proveedor",
         "fOPRODOFE",
         {{"EditDesdeArticulo", Articulo},
          {"EditHastaArticulo", Articulo},
          {"EditDesdeFOferta", Desde},
          {"EditHastaFOferta", Hasta},
          {"Ofertadas", Marcado},
          {"Aceptadas", Marcado},
          {"Denegadas", Marcado},
          {"PorFechaOferta", Marcado}}},
        {"Consulta de Detalle de Pedidos a Proveedor",
         "Consulta de Detalle de Pedidos a Proveedor",
         "fCCOMDPED",
         {{"EditDesdeArticulo", Articulo},
          {"EditHastaArticulo", Articulo},
          {"EditDesdeFecha", Desde},
          {"EditHastaFecha", Hasta}},
         "pbAplicarClick",
         {{"PorFechaEntrega", Marcado}, {"Previstos", Marcado}, {"Pendientes", Marcado}, {"Terminados", Marcado}}},
        {"Consulta de Detalle de Entradas de Proveedor",
         "Consulta de Entradas de Proveedor",
         "fCCOMCREC",
         {{"DesdeArticulo", Articulo},
          {"HastaArticulo", Articulo},
          {"DesdeFecha", Desde},
          {"HastaFecha", Hasta},
          {"PorFechaEntrada", Marcado},
          {"Pendientes", Marcado},
          {"Facturados", Marcado}}},
        {"Simulación de Costos por Pantalla",
         "Simulación de Costos por Pantalla",
         "fPRODVSUP",
         {{"EditCodigoArticulo", Articulo}}},
        {"Consulta de Disponibilidad de Componentes",
         "Consulta de Disponibilidad de Componentes",
         "fPRODCDIS",
         {{"EditCodigoArticulo", Articulo}, {"EditCantidad", Uno}}},
        {"Operaciones en Curso por Artículo",
         "Operaciones en Curso por Artículo",
         "fPRODOFAR",
         {{"EditCodigoArticulo", Articulo}}},
        {"Arbol de Componentes por Explosión",
         "Arbol de Componentes por Explosión",
         "fPRODOEXP",
         {{"EditCodigoArticulo", Articulo}},
         "EditCodigoArticuloClick"},
        {"Arbol de Componentes por Implosión",
         "Arbol de Componentes por Implosión",
         "fPRODOIMP",
         {{"EditCodigoArticulo", Articulo}},
         "EditCodigoArticuloClick"},
    };
    return consultas;
}

QString TextoFecha(const QDate &Fecha)
{
    return Fecha.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QStringList TfALMAARTI::EntradasConsultas()
{
    QStringList entradas;
    for (const TConsultaArticulo &c : ConsultasArticulo())
        entradas << QString::fromUtf8(c.Entrada);
    return entradas;
}

QPair<QString, QString> TfALMAARTI::RangoHabitual(const QDate &Hoy)
{
    const QDate ultimo(Hoy.year(), Hoy.month(), Hoy.daysInMonth());
    return {TextoFecha(ultimo.addDays(-365)), TextoFecha(ultimo)};
}

TForm *TfALMAARTI::AbrirConsulta(const QString &Entrada)
{
    const auto consulta = std::find_if(ConsultasArticulo().begin(), ConsultasArticulo().end(),
                                       [&Entrada](const TConsultaArticulo &c) { return Entrada == c.Entrada; });
    if (consulta == ConsultasArticulo().end() || !ModuloDatos || Table1->IsEmpty() ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, QString::fromUtf8(consulta->Derecho)))
        return nullptr;
    const QString nombre = QString::fromUtf8(consulta->Form);
    const TFormClass clase = ClaseFormRegistrada(nombre);
    if (!clase) {
        MensajeInformacion(QStringLiteral("¡El programa ") + QString::fromUtf8(consulta->Entrada) +
                           QStringLiteral(" no está disponible en esta versión!"));
        return nullptr;
    }
    TForm *form = nullptr;
    LlamarPrograma(clase, form, nombre);
    if (!form)
        return nullptr;
    const QString articulo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    const auto [desde, hasta] = RangoHabitual(Clock::Today());
    const auto rellenar = [&](const QList<TRelleno> &Rellenos) {
        for (const TRelleno &r : Rellenos) {
            TComponent *control = form->FindComponent(QString::fromUtf8(r.Control));
            if (auto *casilla = dynamic_cast<TCheckBox *>(control)) {
                casilla->SetChecked(true);
            } else if (auto *edit = dynamic_cast<TEdit *>(control)) {
                edit->SetText(r.Valor == TValor::Articulo ? articulo
                              : r.Valor == TValor::Desde  ? desde
                              : r.Valor == TValor::Hasta  ? hasta
                                                          : QStringLiteral("1"));
            }
        }
    };
    rellenar(consulta->Antes);
    EjecutarMetodo(form, QString::fromUtf8(consulta->Aplicar), form);
    rellenar(consulta->Despues);
    return form;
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
