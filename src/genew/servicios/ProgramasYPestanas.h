// Starting an external program from the service form's callers and showing a
// tab sheet that may have its tab hidden.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

class TPageControl;
class TTabSheet;

// Starts the command line (split at blanks outside quotes, never through a
// shell) without waiting. Modo "SinMensaje" keeps a failure quiet; the window
// states "Minimizado", "Maximizado", "Oculto" and "Normal" are the started
// program's own business here. True when it started.
bool ExecuteWindowsProgram(const QString &Programa, const QString &Modo);
// The same with the arguments as they are, for paths and values with blanks.
bool ExecuteWindowsProgram(const QString &Programa, const QStringList &Argumentos, const QString &Modo);

// The sheet becomes the active page when its tab is visible; otherwise the
// first sheet with a visible tab; with none visible nothing changes.
void SetActiveTab(TPageControl *PageControl, TTabSheet *Pagina);

} // namespace qvn
