// The installation's way back from a lockout: three wrong keys revoke a
// user's access (the user's ContadorAccesos reaches 3) until the count is
// cleared. The program does it as a command of its own, with no login
// ("qvnpedidos --desbloquear CODIGO [I=archivo]"): whoever can write the data
// folder the INI file names can clear it, so the files' permissions are the
// check, as they are for every other change to the databases' files.
#pragma once

#include <QString>

namespace qvn {

struct ResultadoDesbloqueo
{
    bool Ok = false;
    QString Mensaje; // what to tell the person who ran the command, in Spanish
};

// Clears the failed-login count of the user Codigo in the general database of
// the installation whose settings are ArchivoINI (an existing file).
ResultadoDesbloqueo DesbloquearUsuario(const QString &ArchivoINI, const QString &Codigo);

} // namespace qvn
