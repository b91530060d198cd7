// The shape shared by the dialogs that pick a customer's documents and their
// lines into another document: the customer's code and name in a panel at
// the top, "&Conforme" (modal result OK) and "&Cancelar" at the bottom, the
// documents' grid (read-only, whole rows) over the lines' grid (editable),
// the tick a mark column draws, and the two tables behind the grids closed
// when the dialog goes (they stay for the next dialog, which empties them).
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <tuple>

namespace qvn {

class TButton;
class TEdit;
class TForm;
class TPanel;
class TQVNDBGrid;
class TQVNTable;

struct TDialogoSeleccion
{
    TPanel *PanelCliente = nullptr, *PanelAceptar = nullptr;
    TEdit *EditCodigoCliente = nullptr, *EditNombreCliente = nullptr;
    TButton *pbConforme = nullptr, *pbCancelar = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
};

// The dialog's frame, caption and client size, then its panels and grids
// (below any panel the form made at the top before): DBGrid1 AltoDocumentos
// pixels high, DBGrid2 the rest.
TDialogoSeleccion CrearDialogoSeleccion(TForm &Form, const QString &Caption, int Ancho, int Alto, int AltoDocumentos,
                                        const QString &AyudaDocumentos, const QString &AyudaLineas);

// Columns by field, title and width, in order.
void ColumnasSeleccion(TQVNDBGrid *Rejilla, const QList<std::tuple<const char *, const char *, int>> &Columnas);

// The mark cell: emptied, with the tick when marked.
void DibujarMarcaSeleccion(TQVNDBGrid *Rejilla, const QRect &Rect, bool Marcada);

void CerrarTablasSeleccion(const QList<TQVNTable *> &Tablas);

} // namespace qvn
