#include "ProgramasYPestanas.h"

#include <genew/data/FuncionesSistema.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

bool ExecuteWindowsProgram(const QString &Programa, const QString &Modo)
{
    return EjecutarPrograma(Programa, Modo);
}

bool ExecuteWindowsProgram(const QString &Programa, const QStringList &Argumentos, const QString &Modo)
{
    return EjecutarPrograma(Programa, Argumentos, Modo);
}

void SetActiveTab(TPageControl *PageControl, TTabSheet *Pagina)
{
    if (!PageControl)
        return;
    if (Pagina && Pagina->PageControl() == PageControl && Pagina->TabVisible()) {
        PageControl->SetActivePage(Pagina);
        return;
    }
    for (int i = 0; i < PageControl->PageCount(); ++i)
        if (TTabSheet *pagina = PageControl->Pages(i); pagina->TabVisible()) {
            PageControl->SetActivePage(pagina);
            return;
        }
}

} // namespace qvn
