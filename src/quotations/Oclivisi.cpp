/*
 * Declares the visit entry form and adds the visit rules to the master form it derives from. The
 * declaration supplies key, range and columns; the constructor then hooks handlers onto the table,
 * the boxes and a print button. A single box is checked as the user leaves it and the whole record
 * again before posting, after which the customer's next visit date is refreshed. Printing passes
 * the visit number to the listing through two shared strings, since the listing is opened by name.
 */
#include "Oclivisi.h"

#include "ReglasVisitas.h"

#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

QString DesdeVisitaListado;
QString HastaVisitaListado;

TDeclaracionMaestro DeclaracionVisitas()
{
    return TMaestro("fOCLIVISI", "VISITA", "Introducción de Visitas")
        .Tamano(700, 540)
        .Clave("NumeroVisita")
        .RangoClave(1, 999999999)
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .Columna("NumeroVisita", "Número Visita")
        .Columna("Fecha", "Fecha")
        .Columna("CodigoCliente", "Cliente",
                 {.Lookup = {.Tabla = "CLIENTE", .Resultado = "Nombre", .Campo = "CodigoCliente"}})
        .Columna("CodigoAgente", "Agente",
                 {.Lookup = {.Tabla = "AGENTE", .Resultado = "Nombre", .Campo = "CodigoAgente"}})
        .Columna("GrupoAnalisis", "Grupo Análisis",
                 {.Lookup = {.Tabla = "GRANALIS", .Resultado = "Descripcion", .Campo = "GrupoAnalisis"}})
        .Columna("Valoracion", "Valoración",
                 {.Valores = ListaValores({"Debidos", "Pagados", "En Factura", "Reposición"})})
        .Columna("FechaUltimaModificacion", "Últ. Modificación")
        .Columna("PersonaContacto", "Persona Contacto", {.Alto = 50})
        .Columna("Motivo", "Motivo", {.Alto = 70})
        .Columna("Resumen", "Resumen", {.Alto = 70})
        .Columna("Observaciones", "Observaciones", {.Alto = 70});
}

TfOCLIVISI::TfOCLIVISI(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // Both handlers call the master form's own handler first, so its work still runs before the
    // visit's.
    Table1->SetOnNewRecord([this](TDataSet *DataSet) { Table1NewRecordVisita(DataSet); });
    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostVisita(DataSet); });
    if (TControl *modificacion = ControlCampo(QStringLiteral("FechaUltimaModificacion")))
        if (auto *edit = dynamic_cast<QLineEdit *>(modificacion))
            edit->setReadOnly(true);
    // The handlers outlive the loop; capturing campo is sound because it points to a string
    // literal.
    for (const char *campo : {"CodigoCliente", "CodigoAgente", "GrupoAnalisis"})
        if (TControl *control = ControlCampo(QString::fromLatin1(campo)))
            control->SetOnExit([this, campo](TComponent *) {
                // A rejected value sends the focus back to its box, so the user corrects it before
                // moving on.
                if (!ValidacionDatosVisitaOK(Table1, QString::fromLatin1(campo)))
                    ControlCampo(QString::fromLatin1(campo))->SetFocus();
            });
    // A panel 700 wide puts the button at 580 and its right edge at 690, leaving a margin of 10.
    Add<TSpeedButton>(PanelControl, QStringLiteral("pbImprimir"), TBounds{PanelControl->width() - 120, 4, 110, 25},
                      [this](TSpeedButton &b) {
                          b.SetCaption(QStringLiteral("Imprimir"));
                          b.SetHint(QStringLiteral("Imprimir el informe"));
                          b.SetOnClick([this](TComponent *Sender) { pbImprimirClick(Sender); });
                      });
}

void TfOCLIVISI::Table1NewRecordVisita(TDataSet *DataSet)
{
    Table1NewRecord(DataSet);
    Table1->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
}

// Abort() leaves by exception, so DatosGrabacionVisita is reached only by a record that passed the
// check.
void TfOCLIVISI::ComprobarRegistro()
{
    TFormMaestro::ComprobarRegistro();
    if (!ValidacionDatosVisitaOK(Table1, QString()))
        Abort();
    DatosGrabacionVisita(Table1);
}

void TfOCLIVISI::Table1AfterPostVisita(TDataSet *DataSet)
{
    Table1AfterPost(DataSet);
    ActualizarProximaVisita(Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger());
}

void TfOCLIVISI::pbImprimirClick(TComponent *)
{
    // Both ends take the same key: visit 25 is listed as the range 25 to 25. They must be set
    // before the launch, as the listing reads them while it is created.
    DesdeVisitaListado = HastaVisitaListado = CampoClave()->AsString();
    if (!ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, QStringLiteral("Listado de Visitas")))
        return;
    TForm *listado = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLILVIS")), listado, QStringLiteral("fOCLILVIS"));
}

} // namespace qvn
