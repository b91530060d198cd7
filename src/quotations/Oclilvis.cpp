/*
 * Collects the ranges of visits to print, validates them and hands them as plain text to
 * LlenarVisitasListado, which fills the print engine's temporary table. pbListarClick is the
 * guarded way in: it checks the ranges and marks the listing as running before it calls Listado,
 * which does neither itself. Code that calls Listado by name must therefore leave valid ranges in
 * the edits first.
 */
#include "Oclilvis.h"

#include "Oclivisi.h"
#include "ReglasVisitas.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>

namespace qvn {

const TMetaClass &TfOCLILVIS::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfOCLILVIS"), &TFormListadoDocumento::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfOCLILVIS::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfOCLILVIS::pbListarClick)
                                       .Method(QStringLiteral("Listado"), &TfOCLILVIS::Listado);
    return meta;
}

TfOCLILVIS::TfOCLILVIS(TComponent *AOwner) : TFormListadoDocumento(AOwner, QStringLiteral("fOCLILVIS"))
{
    SetCaption(QStringLiteral("Listado de Visitas"));
    SetClientSize(440, 300);

    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 260,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alClient);
    const int y = CrearRangos(panel, 270,
                              {
                                  {"Visita", "Visita", &DesdeVisita, &HastaVisita, 9},
                                  {"Fecha", "Fecha", &DesdeFecha, &HastaFecha, 10},
                                  {"Cliente", "Cliente", &DesdeCliente, &HastaCliente, 9},
                                  {"Agente", "Agente", &DesdeAgente, &HastaAgente, 4},
                              });
    // Visit and customer numbers open to nine digits and agents to four, matching the widths
    // passed to CrearRangos. The dates are left to FormCreate.
    for (auto [desde, hasta] : {std::pair{DesdeVisita, HastaVisita}, std::pair{DesdeCliente, HastaCliente}}) {
        desde->SetText(QStringLiteral("0"));
        hasta->SetText(QStringLiteral("999999999"));
    }
    DesdeAgente->SetText(QStringLiteral("0"));
    HastaAgente->SetText(QStringLiteral("9999"));
    Add<TLabel>(panel, QStringLiteral("LabelNumeroCopias"), TBounds{8, y + 2, 140, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Número Copias")); });
    NumeroCopias = Add<TEdit>(panel, QStringLiteral("NumeroCopias"), TBounds{150, y, 90, 21}, [](TEdit &e) {
        e.SetText(QStringLiteral("1"));
        e.setAlignment(Qt::AlignRight);
    });
    VisualizacionPrevia =
        Add<TCheckBox>(panel, QStringLiteral("VisualizacionPrevia"), TBounds{8, y + 32, 200, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Visualización Previa"));
            c.SetChecked(true);
        });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfOCLILVIS::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos({}, {QStringLiteral("Visita")}, {});
    // The entry form's one visit, read once; from 1990 on so that no date hides it.
    if (!DesdeVisitaListado.isEmpty() || !HastaVisitaListado.isEmpty()) {
        // One end being set is enough to get here, yet both are copied: a caller that presets one
        // must preset the other, or its edit ends up empty.
        DesdeVisita->SetText(DesdeVisitaListado);
        HastaVisita->SetText(HastaVisitaListado);
        DesdeFecha->SetText(QStringLiteral("1/1/1990"));
        HastaFecha->SetText(QStringLiteral("31/12/9940"));
        // Emptied so that the next form takes the branch below and opens on today's visits.
        DesdeVisitaListado.clear();
        HastaVisitaListado.clear();
    } else {
        const QString hoy = DateToStr(TDateTime::FromQDate(Clock::Today()));
        DesdeFecha->SetText(hoy);
        HastaFecha->SetText(hoy);
    }
}

bool TfOCLILVIS::ValidarRangosListadoVisitas()
{
    if (FormatoElegido().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
        return false;
    }
    // The nine texts go in the same order as in Listado: from and to of visit, date, customer and
    // agent, then the copies. They are matched by position, so a swapped pair would still compile.
    return RangosListadoVisitasOK({DesdeVisita->Text(), HastaVisita->Text(), DesdeFecha->Text(), HastaFecha->Text(),
                                   DesdeCliente->Text(), HastaCliente->Text(), DesdeAgente->Text(), HastaAgente->Text(),
                                   NumeroCopias->Text()});
}

void TfOCLILVIS::pbListarClick(TComponent *)
{
    // Events are processed while a listing is filled, so a second click can arrive; Listando()
    // turns it away.
    if (Listando() || !ValidarRangosListadoVisitas())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    Listado();
}

void TfOCLILVIS::Listado()
{
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = false;
    auto motor = std::make_unique<TfGENELIMP>(nullptr);
    // Without the temporary table there is nothing to fill, so it leaves before printing and the
    // engine is freed on return.
    if (!CreacionTablaOK(*motor->Temporal, EstructuraVisitasListado(), SesionAplicacion.CodigoUsuario))
        return;
    motor->ImpresoraIncondicional = FImpresoraIncondicional;
    // Copied out of the edits before the filling starts: events are processed during it, and
    // typing in the window must not change the ranges half way.
    const TRangosListadoVisitas rangos{DesdeVisita->Text(), HastaVisita->Text(),  DesdeFecha->Text(),
                                       HastaFecha->Text(),  DesdeCliente->Text(), HastaCliente->Text(),
                                       DesdeAgente->Text(), HastaAgente->Text(),  NumeroCopias->Text()};
    Imprimir(*motor, [&] {
        // Processing events lets a click that cancels be delivered while the filling runs. The
        // flag is read afterwards, so a cancel just made counts at once.
        LlenarVisitasListado(*motor->Temporal, rangos, [] {
            QApplication::processEvents();
            return ListadoCancelado;
        });
    });
}

} // namespace qvn
