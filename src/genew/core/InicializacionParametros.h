// The start-up routine that fills the run-time settings (ParametrosAplicacion)
// before any form exists: the environment, the command line and the INI file,
// in the order the program always read them, with the first-run values of
// InstalacionInicial.h written where the INI file lacks them.
// What needs a screen or the widgets (the screen DPI, the style file, the
// magnification, the help file) is handed in or left to the caller.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// What the process knows of itself when it starts.
struct EntornoArranque
{
    QStringList Argumentos;       // without the program itself
    QString RutaEjecutable;       // the program file
    QString DirectorioTrabajo;    // the current folder
    QString NombreUsuarioWindows; // the login user; "Unknown" when empty
    int DPIAplicado = 96;         // the screen's DPI
};

// What the routine did, for the caller to show and report.
struct ResultadoInicializacion
{
    QStringList Avisos;             // to show in a plain warning box
    QStringList ValoresInstalacion; // "Section/Key=Value" written on a first run
    bool PrimeraEjecucion = false;  // the interface keys were written
    QStringList ArchivosCopiados;   // side maps copied into the working folder
    // The INI file could not be read: nothing says where the databases are,
    // and the start must end after showing why (Avisos).
    bool INIIlegible = false;
};

// The version label whose notices key the user's INI section holds.
inline const QString EtiquetaVersion = QStringLiteral("26 DeCA");

// Fills ParametrosAplicacion. Opciones is an option text; only
// "AnularModalidadCoat=SI" is read.
ResultadoInicializacion InicializarParametrosAplicacion(const QString &Opciones, const EntornoArranque &Entorno);

// The magnification choices with their DPI: item i (from 0) holding "%" gets
// " (" + ((i - 1) * (DPIAplicado / DPIBase) * 12 + DPIAplicado) + "dpi)".
QString OpcionesMagnificacionConDPI(const QString &Opciones, int DPIAplicado, int DPIBase);

// The magnification of the run (needs the screen width, so the caller runs it
// once the screen is known): sets DPIAplicacion from Magnificacion ("Auto" or
// a choice of OpcionesMagnificacion such as "125% (120dpi)"), the main
// window's size text ("FullScreen" or a name followed by WIDTHxHEIGHT) and
// the screen width, then DPIBase := DPIAplicado. Nothing changes without
// "Coat" among ModalidadesInterfaz.
void CalcularMagnificacion(const QString &Magnificacion, const QString &DimensionVentana, int AnchoPantalla);
inline constexpr int DPIReferencia = 96;

// "Notificaciones_v" + the version label with "." and blanks turned into "_".
QString ClaveNotificacionesVersion();

// The web link of the main window: empty or "Por Defecto" give URLSuite,
// "Ninguna" no link (the empty text), any other value stays.
QString ResolverURLAccesoMenuWeb(const QString &Valor, const QString &URLSuite);

} // namespace qvn
