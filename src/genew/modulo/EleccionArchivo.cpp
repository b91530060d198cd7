/*
 * Lends a shared dialog to one caller: it saves the settings, sets its own, runs the dialog and
 * lets a scope guard restore them on leaving, even by an exception.
 */
#include "EleccionArchivo.h"

#include <platform/rtl/ScopeGuard.h>

namespace qvn {

QString ElegirArchivo(TFileDialog &Dialogo, const QString &Titulo, const QString &Filtro, const QString &Propuesto)
{
    // Captured by value before the assignments below; FileName is not put back.
    const auto restaurar =
        OnScopeExit([&Dialogo, filtro = Dialogo.Filter, indice = Dialogo.FilterIndex, titulo = Dialogo.Title] {
            Dialogo.Filter = filtro;
            Dialogo.FilterIndex = indice;
            Dialogo.Title = titulo;
        });
    Dialogo.Title = Titulo;
    Dialogo.FileName = Propuesto;
    Dialogo.Filter = Filtro;
    Dialogo.FilterIndex = 1;
    return Dialogo.Execute() ? Dialogo.FileName : QString();
}

} // namespace qvn
