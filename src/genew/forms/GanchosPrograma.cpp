#include "GanchosPrograma.h"

#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/Application.h>

namespace qvn {

TGanchosArranque &GanchosArranque()
{
    static TGanchosArranque ganchos = [] {
        TGanchosArranque g;
        // No detail viewer yet: the list is shown in a message under its title.
        g.VisualizarDetalle = [](const QString &Titulo, const QString &Texto) {
            MensajeInformacion(Titulo + QStringLiteral(":\r\n") + Texto);
        };
        g.TerminarAplicacion = [] { Application().Terminate(); };
        return g;
    }();
    return ganchos;
}

std::function<void(const QString &Tema)> LanzadorAyuda = [](const QString &) {
    MensajeInformacion(QStringLiteral("La ayuda no está disponible en esta instalación."));
};

std::function<bool(QFont &Fuente)> DialogoFuente = [](QFont &Fuente) {
    if (!ModuloDatos)
        return false;
    TFontDialog &dialogo = ModuloDatos->FontDialog1;
    dialogo.Font = Fuente;
    if (!dialogo.Execute())
        return false;
    Fuente = dialogo.Font;
    return true;
};

TDialogosMenuLateral &DialogosMenuLateral()
{
    static TDialogosMenuLateral dialogos;
    return dialogos;
}

} // namespace qvn
