// Routines of the service form's unit that the whole program calls: registry
// values by a description text (on the registry-like store of
// platform/rtl/Registry.h), hiding the fields the signed-in user may not see,
// the workstation's name, running a program hidden, writing a batch file,
// rounding an amount to the base currency, asking for a date, and the one
// entry to the assistant by origin with its access rule.
#pragma once

#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {
class TComponent;
}

namespace qvn {

// Lines RootKey, Clave, NombreValor, Tipo ("dword", "string", "binary") and
// Opciones ("Silenciosa" keeps a failure quiet). An unknown RootKey raises.
QString LeerValorRegistroWindows(const QString &Especificacion);
QString LeerValorRegistro(const QString &RootKey, const QString &Clave, const QString &NombreValor,
                          const QString &Tipo);
// An unknown RootKey writes nothing and says nothing.
void EscribirValorRegistroWindows(const QString &RootKey, const QString &Clave, const QString &NombreValor,
                                  const QString &Valor, const QString &Tipo);

// Hides the data-aware controls and grid columns of Componente bound to a
// field hidden from the user, and disables report labels that show one.
void OcultarCamposNoVisiblesUsuario(TComponent *Componente);

QString GetNombreEquipo();
// The help file: its copy in the run's private temporary folder, made from
// QVNWIN.CHM of the application folder when missing; the application folder's
// file when it cannot be copied.
QString ArchivoAyudaCHM();
// Starts the program with its arguments (a command line split at blanks,
// never through a shell) and waits, processing events, until it ends.
void EjecutarProcesoOculto(const QString &Programa, const QString &Parametros);
// The same with the argument list; false (after the message) when it could not start.
bool EjecutarProcesoOculto(const QString &Programa, const QStringList &Argumentos);
// Saves the lines, then waits one second; false (and a message) on failure.
bool CrearArchivoBat(const QString &Archivo, const QString &Texto);
// The amount to the base currency's decimals, halves away from zero; the
// double form is the edge of the exact one.
Decimal RedondearImporte(const Decimal &Importe);
double RedondearImporte(double Importe);

// Asks for a date until a valid one is typed. In a silent process the prompt
// keeps its value, so it is tried once: false, Fecha unchanged, when it is no date.
bool PedirFecha(const QString &Titulo, TDateTime &Fecha);

// Whether the assistant may be opened from this origin at the user's level
// ("Ninguno", "Consultas", "Total").
bool AccesoIAPermitido(const QString &NivelAccesoIA, const QString &Opciones);
// The origin text the assistant receives ("Origen:General" unless the options name another).
QString OrigenConsultaIA(const QString &Opciones);
// Opens the assistant: the general question as a window of its own (empty
// result at once); the grid, the report preview and the SQL tool wait for it
// modally (its answer is the result), since they delete what they exported
// for it when it returns. Refused with a message below the access level.
QString ConsultarIA(const QString &ArchivoAdjunto, const QString &Opciones);
// The assistant form itself (its subsystem is not built yet): the default
// says that the assistant is not available and answers nothing.
extern std::function<QString(const QString &ArchivoAdjunto, const QString &Origen, bool Modal)> AbrirAsistenteIA;

} // namespace qvn
