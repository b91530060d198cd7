/*
 * Holds the one shared set of services that the search dialogs borrow from other dialogs, and
 * wraps two of them so that an empty hook gives an answer instead of a failed call.
 */
#include "GanchosBusqueda.h"

#include <genew/data/Mensajes.h>

namespace qvn {

TGanchosBusqueda &GanchosBusqueda()
{
    // Created at the first call, so start-up code can install hooks whatever the order of static
    // initialisation.
    static TGanchosBusqueda ganchos;
    return ganchos;
}

QString EditarRegistroINIBusqueda(const QString &LineasPorDefecto, const QString &Lineas, const QString &Titulo,
                                  const QString &TituloColumnas, const QString &OpcionesLineas,
                                  const QString &Parametros)
{
    // Callers test for this beginning and keep their filter or configuration.
    if (!GanchosBusqueda().EditarRegistroINI)
        return QStringLiteral("Cancelada");
    return GanchosBusqueda().EditarRegistroINI(LineasPorDefecto, Lineas, Titulo, TituloColumnas, OpcionesLineas,
                                               Parametros);
}

void ListadoProgramableBusqueda(TDataSet *DataSet, const QString &NombreTabla)
{
    if (!GanchosBusqueda().ListadoProgramableDataSet) {
        MensajeInformacion(QStringLiteral("El Listado Programable todavía no está disponible"));
        return;
    }
    GanchosBusqueda().ListadoProgramableDataSet(DataSet, QStringLiteral("L.Tabla"),
                                                QStringLiteral("Listado de la tabla ") + NombreTabla);
}

} // namespace qvn
