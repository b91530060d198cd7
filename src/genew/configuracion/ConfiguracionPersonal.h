// The settings of whoever works at this workstation: the INI section
// "Configuración " + login name, each key read with the value its absence
// means; the change of the signed-in user's access key, asked masked and
// twice and written only through the data module's hashing write; and what
// the program's restart is started with (its own path, the input parameters,
// never the key).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

class TModuloDatos;

// "Configuración " + the login name ("Unknown" when the system gives none).
QString SeccionConfiguracionPersonal();
// A key of that section; Defecto when missing or empty.
QString LeerConfiguracionPersonal(const QString &Clave, const QString &Defecto = {});
// Throws EInOutError when the INI file cannot be written.
void GrabarConfiguracionPersonal(const QString &Clave, const QString &Valor);

// The dashboard's default panels as the list shows them ("title - address")
// from their stored form ("title|address" joined by "·"; the INI file reads
// the marks back as line breaks), and back.
QStringList PanelesMostrados(const QString &Almacenado);
QString PanelesAlmacenados(const QStringList &Mostrados);

// A main-window size ("name WxH") below 1280 x 720; "FullScreen" never is.
bool DimensionesCriticas(const QString &Dimensiones);

// The signed-in user's access key changed, every step confirmed (default
// "NO"): the current key must match, the new one is typed twice alike. True
// when the key was written.
bool CambiarClaveAccesoUsuario(TModuloDatos &Modulo);

struct TGanchosConfiguracion
{
    // Starts the program again and ends this run; empty until the shell has
    // its restart, and the form then only closes.
    std::function<void(const QString &Programa, const QStringList &Argumentos)> ReiniciarAplicacion;
    // The names of the program's styles; when empty, the style files
    // "Styles/*.qss" beside the program.
    std::function<QStringList()> ListaEstilos;
};
TGanchosConfiguracion &GanchosConfiguracion();

// Asks Pregunta (default "NO"); on "SI" starts the program again through the
// hook. True when the restart was started (the caller's form stays as it is).
bool ReiniciarSiSeDesea(const QString &Pregunta);

} // namespace qvn
