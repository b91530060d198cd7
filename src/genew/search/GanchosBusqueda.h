// The services of other dialogs the search and filter dialogs call: the
// INI-record editor, the option chooser, the text-field viewer, the
// programmable listing and the help video. Start-up installs those that
// exist; an empty hook stands for a service not built yet (the editor then
// answers as cancelled, the chooser with nothing, the listing says it is not
// available, the viewer and the video do nothing).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

class TComponent;
class TDataSet;

struct TGanchosBusqueda
{
    // Defaults, current lines, title, column titles, pick lists and
    // parameters; the edited lines, or a text beginning "Cancelada".
    std::function<QString(const QString &LineasPorDefecto, const QString &Lineas, const QString &Titulo,
                          const QString &TituloColumnas, const QString &OpcionesLineas, const QString &Parametros)>
        EditarRegistroINI;
    // The chosen option, empty when the user cancels.
    std::function<QString(const QString &Parametros, const QStringList &Opciones)> SeleccionOpciones;
    // Shows the text of a column of the dataset's current row, read-only.
    std::function<void(TDataSet *DataSet, const QString &Campo, const QString &Titulo)> VisorCampoTexto;
    std::function<void(TDataSet *DataSet, const QString &Opciones, const QString &Titulo)> ListadoProgramableDataSet;
    std::function<void(const QString &Video)> MostrarVideoAyuda;
};
TGanchosBusqueda &GanchosBusqueda();

// The hooks as the dialogs call them.
QString EditarRegistroINIBusqueda(const QString &LineasPorDefecto, const QString &Lineas, const QString &Titulo,
                                  const QString &TituloColumnas, const QString &OpcionesLineas,
                                  const QString &Parametros);
void ListadoProgramableBusqueda(TDataSet *DataSet, const QString &NombreTabla);

} // namespace qvn
