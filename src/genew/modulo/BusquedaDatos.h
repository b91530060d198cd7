// What a data module may ask of the record search without depending on its
// dialogs: the search unit registers its procedures here at start-up
// (BusquedaRegistros.h). Until then every search answers Null, as a
// cancelled one does.
#pragma once

#include <QString>
#include <QVariant>

namespace qvn {

class IBusquedaDatos
{
public:
    virtual ~IBusquedaDatos() = default;
    virtual QVariant BuscarDato(const QString &NombreTabla, int IndiceBusqueda, const QString &Opciones) = 0;
    virtual QVariant BuscarDatoConOpciones(const QString &NombreTabla, const QString &Opciones) = 0;
    virtual QVariant BuscarDatoFiltrado(const QString &NombreTabla, int IndiceBusqueda, const QString &Filtro,
                                        const QString &Opciones) = 0;
    virtual QVariant BuscarDatoFiltradoPorDefecto(const QString &NombreTabla, int IndiceBusqueda, const QString &Filtro,
                                                  const QString &DatoPorDefecto, const QString &Opciones) = 0;
};

// The registered search; nullptr while there is none.
IBusquedaDatos *BusquedaDatos();
void RegistrarBusquedaDatos(IBusquedaDatos *Busqueda);

} // namespace qvn
