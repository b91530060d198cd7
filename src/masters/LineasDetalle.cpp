/*
 * Sets up a master's detail grid and numbers its new rows. The number is found before the
 * insertion, while the existing rows can still be read, and written once the new row exists; a
 * counter shared by both handlers carries it across.
 */
#include "LineasDetalle.h"

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/maestros/FormMaestro.h>
#include <platform/ui/DBGrids.h>

#include <memory>

namespace qvn {

void PrepararLineasDetalle(TFormMaestro &Form, const QString &NombreRejilla, const QString &CampoLinea,
                           std::initializer_list<std::pair<const char *, const char *>> Columnas)
{
    Form.DBGridDetalle->SetName(NombreRejilla);
    Form.DBGridDetalle->SetHint(QStringLiteral("Pulsar FLECHA ABAJO para agregar registros aquí"));
    for (const auto &[campo, titulo] : Columnas) {
        TColumn *columna = Form.DBGridDetalle->Columns().Add();
        columna->SetFieldName(QString::fromUtf8(campo));
        columna->Title().SetCaption(QString::fromUtf8(titulo));
    }
    // The number the row being inserted takes: the master's rows are the
    // range the grid shows, so the last is the highest.
    auto siguiente = std::make_shared<int>(1);
    // Rows 1, 2 and 5 give 6. Both handlers hold the shared pointer by value, so the counter lives
    // on after this function returns.
    Form.TablaDetalle->SetBeforeInsert([siguiente, CampoLinea](TDataSet *DataSet) {
        DataSet->Last();
        *siguiente = DataSet->IsEmpty() ? 1 : DataSet->FieldByName(CampoLinea)->AsInteger() + 1;
    });
    // Form is captured by reference, so it must outlive the events of its detail table.
    Form.TablaDetalle->SetOnNewRecord([&Form, siguiente, CampoLinea](TDataSet *DataSet) {
        Form.DBGridDetalle->SetSelectedIndex(0);
        DataSet->FieldByName(Form.Declaracion().Piezas.CampoDetalle)->SetValue(Form.CampoClave()->Value());
        DataSet->FieldByName(CampoLinea)->SetAsInteger(*siguiente);
    });
}

} // namespace qvn
