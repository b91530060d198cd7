// The control-range listing's data, without a window: the structure texts of
// the print engine's header and line tables and their filling, by range
// codes, by the ranges of open order operations, or by the ranges named in
// an article range (one document per article, or per article and range).
// Each range header carries its responsibility and its change history.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

class TDataSet;

const QString &EstructuraCabeceraGamas();
const QString &EstructuraLineasGamas();

struct TSeleccionGamas
{
    QString DesdeGama, HastaGama = QString(20, u'z');
    QString DesdeArticulo, HastaArticulo;
    bool DescripcionAmpliada = true;
    bool AgruparPorArticulo = true;
    // Operations "order/sequence" whose ranges are printed instead of a range of codes.
    QStringList Operaciones;
};

// The document key of a range of an article: the article right-aligned in 30 characters, then the range.
QString PrefijoGamaArticulo(const QString &Articulo, const QString &Gama);

// Empties both tables and fills them; answers the header rows written.
int RellenarListadoGamas(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionGamas &Seleccion);

} // namespace qvn
