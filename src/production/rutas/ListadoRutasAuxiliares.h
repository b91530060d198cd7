// The auxiliary routes listing's data for the general print engine, without
// a window: the structure texts of its header and line tables and their
// filling for a range of references, articles and route codes: a header per
// route with its quotation line's values (and its cost parts when valued),
// and as lines each operation with its alternatives and a separator, one
// more separator, the materials heading and the components. Whether a format
// belongs to the route sheet report instead is told by its instructions.
#pragma once

#include <QString>

namespace qvn {

class TDataSet;

const QString &EstructuraCabeceraRutasAuxiliares();
const QString &EstructuraLineasRutasAuxiliares();

// A format whose instructions hold a section of the route sheet report ("[LINEAS2]" to "[LINEAS5]").
bool EsFormatoHojaRutaAuxiliar(const QString &Instrucciones);

struct TSeleccionRutasAuxiliares
{
    QString DesdeDocumento, HastaDocumento = QString(30, u'z');
    QString DesdeArticulo, HastaArticulo = QString(30, u'z');
    QString DesdeRuta, HastaRuta = QString(30, u'z');
    bool Valorado = true;
    bool DescripcionProceso = true;
};

// Empties both tables and fills them; answers the routes listed.
int RellenarListadoRutasAuxiliares(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionRutasAuxiliares &Seleccion);

} // namespace qvn
