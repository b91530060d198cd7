// The program's start-up, shared by main(), its test and the start-up
// benchmark: the run-time settings from the environment, the command line
// and the INI file; the visual style and magnification; the service form,
// which connects the databases of the data folder (creating the missing
// ones) and opens the start-up tables; and the main window, whose showing
// logs in and activates a company. What the start did is kept in a summary
// that the program prints.
#pragma once

#include <QStringList>
#include <functional>

namespace qvn {
class TfPEDIMENU;
class TMenuItem;
} // namespace qvn

namespace qvn::app {

// What one start did, for the person who started it.
struct ResumenArranque
{
    QString ArchivoINI;
    bool INICreado = false;
    QStringList ValoresINIEscritos; // "Section/Key=Value" of a first run
    QStringList ArchivosCopiados;   // side maps copied into the working folder
    QString CarpetaDatos;
    QStringList BasesCreadas;
    QStringList BasesAbiertas;
    QString Aspecto;       // the style applied; empty when the plain one stays
    int DPIAplicacion = 0; // the magnified DPI
    int CodigoEmpresa = 0; // 0: no company active
    QString NombreEmpresa;
    QString BaseDatosEmpresa;
    bool Completado = false; // the main window is up with a company active

    // One line per fact, each beginning "start-up: ".
    QStringList Lineas() const;
    // The same in parts, in the order the start learns them.
    QStringList LineasAjustes() const; // settings file, first-run values, copies, style, data folder
    QStringList LineasBases(const QStringList &Bases) const;
    QStringList LineasFinales() const; // the company and whether the main window is up
};

// Receives each line of the summary as soon as the start learns its fact, so
// that a dialog the start blocks on, or a run killed there, leaves them written.
using EscrituraArranque = std::function<void(const QString &Linea)>;

// Prepares everything up to the main window and shows it. Argumentos are the
// program's arguments without the program itself. Returns the main window,
// or nullptr when the start-up already ended the run (CodigoSalida tells).
// Resumen, when given, receives what the start did, also when it failed.
TfPEDIMENU *Arrancar(const QStringList &Argumentos, int &CodigoSalida, ResumenArranque *Resumen = nullptr,
                     const EscrituraArranque &Escribir = {});

// Qt's own texts (standard buttons, the edit boxes' context menu, the file
// dialogs) in Spanish, from the system's Qt translations (Debian package
// qt6-translations-l10n); false when they are not installed.
bool InstalarTraduccionesQt();

// The main window's menu item by its name ("Monedas1") or by its caption as
// the menu shows it ("Maestro de Monedas"); nullptr when there is none.
TMenuItem *ItemMenuPrincipal(TfPEDIMENU &Principal, const QString &NombreOTitulo);

// Frees the forms and data modules of the run and closes the databases.
void Terminar();

} // namespace qvn::app
