// The quotation form's window actions: the quotation sent to the exchange
// platform, multiple selection of lines, the window maximised and restored,
// and the route panel's height.
#include "Ocliofer.h"

#include <edi/MDOdette.h>
#include <genew/data/Mensajes.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>

#include <QTimer>

namespace qvn {

void TfOCLIOFER::pbEnviar_GNEClick(TComponent *)
{
    // Only the presence of the platform account is checked: its key is never shown.
    const TMDOdette::TCuentaGaiaNet cuenta = TMDOdette::CuentaGaiaNet();
    if (cuenta.Usuario.trimmed().isEmpty() || cuenta.Clave.trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("No tiene configurado el servicio de GNE correctamente."));
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de enviar la Oferta actual a la plataforma GAIA NET?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Envío de Documentos a Plataforma Gaia Net"),
                                     QStringLiteral("Enviando documento..."));
    const QString contestacion =
        TMDOdette::EnviarDocumentoGaiaNet(QStringLiteral("Oferta"), CampoClave()->AsInteger(), 0, QString());
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    if (!contestacion.isEmpty())
        MensajeAviso(contestacion);
}

void TfOCLIOFER::pbMaximizarClick(TComponent *)
{
    // Down, the window fills the main window's client area; up, it takes the standard size again.
    SetFormDimensionStd(this, pbMaximizar->Down() ? QStringLiteral("Fit") : QStringLiteral("AutoScaled"));
}

void TfOCLIOFER::ActivarDesactivarlaSeleccinMltipledeLneas1Click(TComponent *)
{
    DBGridLineas->SetOptions(DBGridLineas->Options() ^ dgMultiSelect);
}

void TfOCLIOFER::FormResizeOferta()
{
    if (!PanelRutaAuxiliar || PanelRutaAuxiliar->isHidden())
        return;
    // The lines panel takes its new height once the form's alignment has run.
    QTimer::singleShot(0, this, [this] {
        if (!PanelRutaAuxiliar->isHidden())
            PanelRutaAuxiliar->SetHeight(PanelLineas->height() / 2);
    });
}

} // namespace qvn
