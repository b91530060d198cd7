// Help videos named by a button's hint and addresses shown in the program's
// web browser form. Addresses come from data (the video map, records, the
// theme), so they open only as http or https; anything else is refused.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

class TComponent;

// The video's name in a hint: its text between the first "(" and the next
// ")", blanks turned into "_"; empty without both.
QString NombreVideoAyuda(const QString &Hint);
// The address to open: "http://" put before a text without "://"; empty
// unless it is then an http or https address.
QString DireccionWeb(const QString &Direccion);

// The help-video map of the working folder (name=address lines).
QStringList MapaVideosAyuda();
// Opens the video's address on the desktop; without a valid one warns
// "¡La URL no es correcta!".
void AbrirVideoAyuda(const QString &Nombre, const QStringList &Mapa = MapaVideosAyuda());
// Click handler of help-video speed buttons (other senders do nothing).
void MostrarVideoAyuda(TComponent *Sender, const QStringList &Mapa = MapaVideosAyuda());

// Opens the address modally in the web browser form "fGENEWEBB" (its address
// panel shown only with "Interactivo" in the options); while that form is not
// registered, in the desktop's browser. A text that is no http or https
// address warns "¡La URL no es correcta!".
void ShowWebBrowser(const QString &URL, const QString &Opciones);

} // namespace qvn
