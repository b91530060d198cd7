// What the main window's start and end reach outside itself: the
// installation diagnostics the user asked for, the suite's internal-messaging
// program, the input parameters handed to the suite's sibling programs, the
// assistant's warm-up on a thread of its own and, at the end of the run, the
// administrator's list of hidden controls handed to users. The subsystems these call are
// hooks in GanchosArranque() (genew/forms/GanchosPrograma.h): the installation checks of the original
// platform (registry, libraries, server agent) have no counterpart here and
// the assistant comes later, so both hooks are empty by default.
#pragma once

#include <genew/forms/GanchosPrograma.h>
#include <platform/os/Process.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qvn {

class TModuloDatos;

// Registers, once at the program's start, what the built units fill in of the
// hooks the lower layers leave open: the menu drawing of the form
// configuration ("AsignarDrawItem" of GanchosFormularios), the main form's
// tab bar ("CrearBarraPestanas") and the table components' knowledge of the
// lookup combo boxes that read them whole.
void RegistrarGanchosPrograma();

// The program files of the suite started from here, in DirectorioAplicacion.
inline const QString ProgramaMensajeriaInterna = QStringLiteral("qvnmensajeria");
inline const QString ProgramaAplicacionesEspeciales = QStringLiteral("qvnaplicacionesespeciales");

// Unless DesactivarDiagnostico, runs the diagnostics when the user's setting
// DiagnosticoBaseDatosActivado is "SI". True when they ran.
bool DiagnosticoArranque(TModuloDatos &Modulo);

// With MensajeriaInternaActivada, starts the messaging program for the
// signed-in user; true when it started.
bool AccesoMensajeriaInterna(const QString &Parametros);
// Its arguments: the user, "@0" ("Indefinida" when the user has no key) and
// the parameters; the key itself goes on the program's standard input
// (EntradaClave), never on a command line, which every local user can read.
QStringList ArgumentosMensajeriaInterna(const QString &Parametros);

// The standard input that hands a key to a program started with "@0".
QByteArray EntradaClave(const QString &Clave);

// " U=" user " I=" INI file " T=" language " P=@0": the command-line key goes
// on the started program's standard input.
QString GetParametrosEntrada();

// Starts one of the suite's programs in DirectorioAplicacion (made the
// current folder) with the program's own input parameters. Messages name
// the program by its Titulo; one not installed is said to be unavailable.
bool EjecutarProgramaSuite(const QString &Programa, const QString &Titulo);

// What the warm-up needs: the key and model of the assistant settings
// (name=value lines) and the files it reads. Nothing when the assistant is
// off ("Ninguno") or has no key.
struct TCalentamientoAsistente
{
    QString ClaveAPI;
    QString Modelo;
    QStringList Archivos;
};
std::optional<TCalentamientoAsistente> PrepararCalentamientoAsistente(const QString &CfgIAG,
                                                                      const QString &NivelAccesoIA);
// Starts the warm-up thread with copies of its values; any failure is
// silent. True when a thread was started.
bool IniciarCalentamientoAsistente(const QString &CfgIAG);

// At the end of the run in administrator mode with hidden controls listed
// (ListaControlesNoVisibles): offers to show the list, then adds it to the
// stored list of each user code typed (comma-separated, up to the first empty
// code); an entry the user already has is not stored twice.
void AsignarControlesNoVisibles(TModuloDatos &Modulo);

} // namespace qvn
