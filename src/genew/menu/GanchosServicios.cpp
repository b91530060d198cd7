#include "GanchosServicios.h"

#include "ActividadAplicacion.h"
#include "ArranqueMenu.h"
#include "AspectoFormularios.h"
#include "BusquedaControl.h"
#include "RutinasServicio.h"
#include "ServiciosRejilla.h"
#include <genew/forms/MarcoFormularios.h>

#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/shell/Geneinic.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>

#include <QFontDialog>
#include <QHeaderView>
#include <QTableView>

namespace qvn {

std::function<bool(QFont &Fuente)> DialogoFuente = [](QFont &Fuente) {
    bool aceptado = false;
    const QFont elegida = QFontDialog::getFont(&aceptado, Fuente);
    if (aceptado)
        Fuente = elegida;
    return aceptado;
};

namespace {

// Ctrl+L: a grid's titles and cells, or a memo, take the chosen font.
void FuenteControl(TComponent *Control)
{
    auto *grid = dynamic_cast<TDBGrid *>(Control);
    auto *memo = dynamic_cast<TMemo *>(Control);
    if (!grid && !memo)
        return;
    QWidget *widget = grid ? static_cast<QWidget *>(grid->View()) : memo;
    QFont fuente = widget->font();
    if (!DialogoFuente(fuente))
        return;
    widget->setFont(fuente);
    if (grid)
        grid->View()->horizontalHeader()->setFont(fuente);
}

// Ctrl+H: each column back to its field's title and width.
void ColumnasPorDefecto(TDBGrid *Grid)
{
    for (int i = 0; i < Grid->Columns().Count(); ++i) {
        TColumn *columna = Grid->Columns().Items(i);
        columna->SetWidth(0);
        columna->Title().SetCaption(columna->Field() ? columna->Field()->DisplayLabel() : columna->FieldName());
    }
}

} // namespace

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
    ganchos[QStringLiteral("ColumnasPorDefecto")] = [](TForm *, TComponent *Sender) {
        if (auto *grid = dynamic_cast<TDBGrid *>(Sender))
            ColumnasPorDefecto(grid);
    };
    ganchos[QStringLiteral("MultiseleccionDBGrid")] = [](TForm *, TComponent *Sender) {
        if (auto *grid = dynamic_cast<TDBGrid *>(Sender))
            grid->SetOptions(grid->Options() ^ dgMultiSelect);
    };
    ganchos[QStringLiteral("FuenteControl")] = [](TForm *, TComponent *Sender) { FuenteControl(Sender); };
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

} // namespace qvn
