// Grid layouts: the columns a user rearranged by dragging them are kept per
// form and grid in table FILTRO of the company (key form name + "." + grid
// name, empty description), applied when the form is created and offered for
// storing when it closes; a layout can also travel between grids as a text.
// The stored texts keep their formats byte for byte, since stored rows rely on them.
#pragma once

#include <QString>

namespace qvn {
class TComponent;
class TDBGrid;
} // namespace qvn

namespace qvn {

// Applies the stored layout (design columns it lacks go last) and installs
// the column-moved handler. The user's hidden controls and the translation
// are re-applied to the grid's form in every case.
void AplicarConfiguracionGrid(const QString &NombreForm, TDBGrid *ElGrid);
// When a column of the grid was moved, asks "La Configuración de la Rejilla ha
// Cambiado. ¿Desea guardarla?" (default "NO") and stores the layout unless the answer is "NO".
void GuardarConfiguracionGrid(const QString &NombreForm, TDBGrid *ElGrid);
void EliminarConfiguracionGrid(const QString &NombreForm, TDBGrid *ElGrid);
// The layout as a text with the display format and visibility of each column, and back.
QString GetConfiguracionGrid(const TDBGrid *ElGrid);
void SetConfiguracionGrid(TDBGrid *ElGrid, const QString &ConfiguracionGrid);
// The column-moved handler: remembers the grid's key in ListaRejillasCambiadas.
void GuardarRejillaCambiada(TComponent *Sender, int FromIndex, int ToIndex);
// Removes the key from the list; true when it was there.
bool ExtraerRejillaCambiada(const QString &Clave);

// The font line both formats start with; Altura gives the font's pixel
// height instead of its size in points.
QString LineaFuenteGrid(const TDBGrid *ElGrid, bool Altura);
// The stored "Campos=" line: field,width,title| per column.
QString LineaCamposGrid(const TDBGrid *ElGrid);

} // namespace qvn
