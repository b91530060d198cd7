// Bulk copy and removal of the analysis groups selected in a grid: the grid
// shows the groups of a table's current row (fields GrupoAnalisis and
// CategoriaGA); the data module applies its selected rows to every active row
// of the table. The grid's pop-up menu MenuGA offers both while its
// multiple selection is on.
#pragma once

#include <QStringList>
#include <functional>

namespace qvn {
class TForm;
class TPopupMenu;
class TQVNDBGrid;
class TQVNTable;
} // namespace qvn

namespace qvn {

// The grid's selected rows as Group|Category, in the order selected.
QStringList GruposSeleccionadosRejilla(TQVNDBGrid *ElGrid);
void CopiarGAEnTabla(TQVNTable *Tabla, TQVNDBGrid *ElGrid);
void EliminarGADeTabla(TQVNTable *Tabla, TQVNDBGrid *ElGrid);

// The grid's pop-up menu MenuGA, owned by Form: "&Selección Múltiple de GA
// (Desactivada)" switches the multiple selection (the grid then read-only,
// whole rows selected) and enables the copy and removal of the selected groups
// in the table's other rows; Registros names those rows in the items'
// captions ("Copiar GAs a otros Clientes"). Despues runs after each copy or
// removal, which reads the table again.
TPopupMenu *CrearMenuGA(TForm &Form, TQVNTable *Tabla, TQVNDBGrid *ElGrid, const QString &Registros,
                        const std::function<void()> &Despues);

} // namespace qvn
