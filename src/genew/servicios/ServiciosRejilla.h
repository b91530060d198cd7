// Column services of the data grids: sizing the columns in proportion to
// their fields' display widths (Ctrl+G), adding columns from a parameter
// text, and the width the visible columns take. The proportional rule works
// on plain numbers (AnchosRedimensionados), so it is testable without a grid.
#pragma once

#include <QList>
#include <QString>

namespace qvn {
class TDBGrid;
}

namespace qvn {

struct TMedidaColumna
{
    bool Visible = true;
    int Ancho = 0;      // the column's width in pixels
    int AnchoCampo = 0; // its field's display width in characters
    int Minimo = 0;     // the pixels its title needs
};

// The widths after sizing: columns before ColumnaInicial keep theirs (they
// still count in the sum), the visible others share Disponible in proportion
// to their display widths (halves to even), and the last visible column takes
// the difference to the running total (each width plus 1), less one pixel.
// A sharing column whose part falls below its Minimo takes the Minimo and the
// others share what is left, so that no title is cut while they fit.
// Unchanged when there is nothing to scale by.
QList<int> AnchosRedimensionados(const QList<TMedidaColumna> &Columnas, int Disponible, int ColumnaInicial);

// Options: "ColumnaInicial:N" as the first item of a comma list. Each
// column's title, in the header's font, is its minimum.
void RedimensionarDBGrid(TDBGrid *DBGrid, const QString &Opciones = {});
// One line per column: title, field name and width, separated by ",". The
// titles are translated; columns of fields hidden from the user are hidden.
void AgregarColumnasDBGrid(const QString &ParametrosColumnas, TDBGrid *DBGrid);
// Widens every column narrower than its title in the header's font, a margin
// either side, so that no title is cut.
void AnchoMinimoTitulos(TDBGrid *DBGrid);
// The visible columns' widths (plus 1 each with column lines) and the indicator.
int GeTQVNDBGridColumnsSize(const TDBGrid *DBGrid);

} // namespace qvn
