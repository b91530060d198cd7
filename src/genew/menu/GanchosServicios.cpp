#include "GanchosServicios.h"

#include "ActividadAplicacion.h"
#include "ArranqueMenu.h"
#include "AspectoFormularios.h"
#include "BusquedaControl.h"
#include "MarcoFormularios.h"
#include "RutinasServicio.h"
#include "ServiciosRejilla.h"

#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/shell/Geneinic.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>

namespace genew {

using namespace qvn;

void InstalarServiciosFormularios()
{
    QHash<QString, TGanchoFormulario> &ganchos = GanchosFormularios();
    ganchos[QStringLiteral("EscalaFormulario")] = [](TForm *Form, TComponent *) { EscalaFormulario(Form); };
    ganchos[QStringLiteral("OnFormResize")] = [](TForm *Form, TComponent *) {
        if (Form->HasMethod(QStringLiteral("FormResize")))
            Form->InvokeMethod(QStringLiteral("FormResize"), Form->ActiveControl());
        if (Form->isMinimized())
            Form->update();
    };
    ganchos[QStringLiteral("RedimensionarDBGrid")] = [](TForm *, TComponent *Sender) {
        RedimensionarDBGrid(dynamic_cast<TDBGrid *>(Sender));
    };
    ganchos[QStringLiteral("OcultarCamposNoVisiblesUsuario")] = [](TForm *Form, TComponent *) {
        OcultarCamposNoVisiblesUsuario(Form);
    };
    ganchos[QStringLiteral("ConsultarIA")] = [](TForm *, TComponent *) { ConsultarIA({}, {}); };
    ganchos[QStringLiteral("OnDblClick")] = [](TForm *, TComponent *Sender) { OnDblClick(Sender); };
    ganchos[QStringLiteral("AccesoMensajeriaInterna")] = [](TForm *, TComponent *) { AccesoMensajeriaInterna({}); };
    ganchos[QStringLiteral("OnMouseMoveStandard")] = [](TForm *, TComponent *) {
        MomentoUltimaActividad = Clock::Now();
    };
    if (!Application().OnMessage())
        Application().SetOnMessage(&ApplicationOnMessage);
    Application().SetOnFormRelease([](TComponent *Sender) { RegistrarLiberacionForm(dynamic_cast<TForm *>(Sender)); });
    if (fGENEINIC && !fGENEINIC->FindComponent(QStringLiteral("TimerAplicacion")))
        CrearTimerAplicacion(fGENEINIC);
    OnPreguntarIA = [](const QString &NombreFichero, const QString &Origen, QString &Respuesta) {
        Respuesta = ConsultarIA(NombreFichero, Origen);
    };
}

} // namespace genew
