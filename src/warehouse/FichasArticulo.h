// The data the article sheet prints ("Listado de Fichas de Artículos"),
// written into the print engine's two tables: a header row per article of a
// code range with every column of ARTICULO and the article's document
// responsibility, and as its lines its technical data (SPECTECD), each
// followed by a blank line. No widgets: the listing form hands it its tables.
#pragma once

#include <QString>
#include <functional>

namespace qvn {

class TQVNTable;

// The article range the master's print button presets: read when the
// listing form is created, kept until a caller sets them again.
extern QString ArticuloFichaDesde, ArticuloFichaHasta;

// The header table's structure text: "Tabla Temporal", the column lines of
// ARTICULO in the structure text given (user fields included), the key Codigo.
QString EstructuraCabeceraFichaArticulo(const QString &ArchivoCfg);
// The lines table's structure text ("Tabla Temporal 1", nine columns).
const QString &EstructuraLineasFichaArticulo();

// Empties both tables and writes the articles from Desde to Hasta, in code
// order, until Cancelado answers true. The articles written.
int RellenarFichasArticulo(TQVNTable &Temporal, TQVNTable &LTemporal, const QString &Desde, const QString &Hasta,
                           const std::function<bool()> &Cancelado);

} // namespace qvn
