// The program's start-up, shared by main() and the start-up benchmark: the
// run-time settings from the environment, the command line and the INI file;
// the databases of the data folder; the service form with its connections;
// and the main window, whose showing logs in and activates a company.
#pragma once

#include <QStringList>

namespace genew {
class TfPEDIMENU;
}

namespace qvn::app {

// Prepares everything up to the main window and shows it. Argumentos are the
// program's arguments without the program itself. Returns the main window,
// or nullptr when the start-up already ended the run (CodigoSalida tells).
genew::TfPEDIMENU *Arrancar(const QStringList &Argumentos, int &CodigoSalida);

// Frees the forms and data modules of the run and closes the databases.
void Terminar();

} // namespace qvn::app
