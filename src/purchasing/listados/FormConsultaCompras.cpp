/*
 * Adds to the sales query form what the purchasing line queries have in common.
 * PrepararConsultaCompras wires the article edits, whose texts ArticuloAceptado later reads to
 * judge a row. FilasMostradas copies the rows of ClientDataSet1 for the totals, and MostrarTotal
 * writes a sum under its column.
 */
#include "FormConsultaCompras.h"

#include "ConsultasCompras.h"

#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TFormConsultaCompras::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormConsultaCompras"), &TFormConsultaVentas::StaticMetaClass())
            .Method(QStringLiteral("EditDesdeArticuloExit"), &TFormConsultaCompras::EditDesdeArticuloExit);
    return meta;
}

void TFormConsultaCompras::PrepararConsultaCompras()
{
    ValoracionEnMonedaBase->SetVisible(false);
    EditDesdeArticulo->SetOnExit([this](TComponent *Sender) { EditDesdeArticuloExit(Sender); });
    // A search that is cancelled or brings nothing back leaves the edit as it was.
    EditDesdeArticulo->SetOnDblClick([this](TComponent *) {
        QVariantList valores;
        if (BuscarDatoFiltrado(QStringLiteral("ARTICULO"), 0, {}, valores) && !valores.isEmpty())
            EditDesdeArticulo->SetText(valores.first().toString());
    });
}

void TFormConsultaCompras::EditDesdeArticuloExit(TComponent *)
{
    // Leaving a filled "from" edit overwrites whatever "to" held, so a wider range has to be typed
    // in that order. An empty "from" changes nothing.
    if (!EditDesdeArticulo->Text().isEmpty())
        EditHastaArticulo->SetText(EditDesdeArticulo->Text());
}

bool TFormConsultaCompras::ArticuloAceptado(TDataSet &Fila) const
{
    return ArticuloEnRangoCompra(Fila.FieldByName(QStringLiteral("CodigoArticulo"))->AsString(),
                                 Fila.FieldByName(QStringLiteral("CodigoArticulo2"))->AsString(),
                                 EditDesdeArticulo->Text(), EditHastaArticulo->Text());
}

QList<QVariantMap> TFormConsultaCompras::FilasMostradas()
{
    QList<QVariantMap> filas;
    // The walk moves the grid's own cursor, so the controls are detached meanwhile. It ends on the
    // first row, not on the one selected before.
    ClientDataSet1->DisableControls();
    for (ClientDataSet1->First(); !ClientDataSet1->Eof(); ClientDataSet1->Next()) {
        QVariantMap fila;
        for (TField *f : ClientDataSet1->FieldList())
            fila.insert(f->FieldName(), f->Value());
        filas.append(fila);
    }
    ClientDataSet1->First();
    ClientDataSet1->EnableControls();
    return filas;
}

void TFormConsultaCompras::MostrarTotal(const QString &Campo, int Plantilla, const Decimal &Suma)
{
    // A field with no total panel is skipped. The trailing space keeps the figure off the edge.
    if (TLabel *total = PanelTotal(Campo))
        total->SetCaption(DisplayFloat(SesionAplicacion.PlantillasNumericas[Plantilla], Suma) + u' ');
}

void TFormConsultaCompras::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                                 TGridDrawState State)
{
    // The article column of an operation's line, blue over the row's own colour.
    if (Column && Column->FieldName() == u"CodigoArticulo2" && ClientDataSet1->Active() && !ClientDataSet1->IsEmpty() &&
        ClientDataSet1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString().startsWith(u"OF:")) {
        // The cell is drawn here and the method returns, so the inherited handler does not paint
        // it a second time.
        DBGrid1->Canvas().Font().SetColor(ColorMejorado(QColor(0, 0, 255)));
        DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
        return;
    }
    TFormConsultaVentas::DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
}

} // namespace qvn
