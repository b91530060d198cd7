// Filtering a grid's dataset by the value of a column, as the record menus'
// "Filtrar Registros por Valor ..." items do: the operator comes from the
// item's name, the value from a prompt, and the condition joins the dataset's
// filter with " AND " (a table's user filter, which reaches its WHERE, or
// the local filter of any other dataset). Texts go in through the one literal
// routine, so an answer with an apostrophe filters for it.
#pragma once

#include <platform/rtl/FieldTypes.h>

#include <QString>

namespace qvn {
class TComponent;
class TQVNDBGrid;
} // namespace qvn

namespace qvn {

// "=", "LIKE", ">=" or "<=" by the menu item's name.
QString OperadorFiltroValor(const QString &NombreItem);
// The condition on Campo for the user's answer. Floating-point and decimal
// fields compare within 0.1 of the number (an answer with both "." and ","
// loses its thousands points); Local writes the bounds' decimal point as a
// comma, as local filters read it.
QString CondicionFiltroValor(const QString &Campo, TFieldType Tipo, const QString &Operador, const QString &Respuesta,
                             bool Local);
// Options: "Campo=" + field name (up to the next ","). True when a filter was applied.
// A calculated field is filtered only when the form keeps ListaFiltros: the
// line Field;Operator;Value is added to it (for the form's OnFilterRecord,
// TModuloDatos::FiltrarCamposCalculadosOK) and the rows are filtered again.
bool FiltrarRegistrosporValorClick(TComponent *Sender, TQVNDBGrid *DBGrid, const QString &Opciones = {},
                                   QStringList *ListaFiltros = nullptr);

} // namespace qvn
