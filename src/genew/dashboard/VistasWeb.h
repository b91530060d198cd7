// How the web windows get and fill their views: the program's web view
// made by a replaceable factory, addresses opened only as http or https (no
// scheme gets "http://"), and on the rich-text view, which loads nothing
// remote, a page that shows the address as a link instead.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qvn {

class IWebView;
class TComponent;

// Makes a web view (a widget that is an IWebView) owned by Owner in Parent;
// the rich-text TWebBrowser unless replaced.
using TFabricaVistaWeb = std::function<QWidget *(TComponent *Owner, QWidget *Parent)>;
TFabricaVistaWeb &FabricaVistasWeb();
QWidget *CrearVistaWeb(TComponent *Owner, QWidget *Parent, const QString &Nombre);

// The address to open: http or https only; none when it is empty, another
// scheme ("file:", "javascript:") or no web address at all.
QString DireccionNavegable(const QString &Direccion);
// Navigates the view, or on the rich-text view shows the address as a link.
void CargarDireccion(QWidget *Vista, const QString &Direccion);

} // namespace qvn
