// The quotation form's route costs: the header's figures, the line's cost
// price following its route, the margin rows loaded, evaluated and edited, and
// the simulator.
#include "Ocliofer.h"

#include "CosteRutaAuxiliar.h"
#include "Oclimodu.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// Shows the costs of the current line's auxiliary route and carries them into the line. Every
// figure is computed from the route's document number, taken from ClaveRutaActual, and is blank
// when the line has no route. ActualizarPrecioCostoLinea refreshes these labels first, then may
// rewrite the line's cost price and the quotation's totals; reloading the margins ends by calling
// it. The simulator shows its results in labels of its own and leaves the line's price alone.
void TfOCLIOFER::MostrarCostesRuta()
{
    if (!EditPrecioCosto)
        return;
    const bool hayRuta = Table11->Active() && !Table11->IsEmpty();
    const TCostesRuta costes = hayRuta ? CostesRuta(ClaveRutaActual().NumeroDocumento) : TCostesRuta();
    EditPrecioCosto->SetCaption(hayRuta ? TextoImporte(costes.PrecioCosto) : QString());
    EditPrecioOperaciones->SetCaption(hayRuta ? TextoImporte(costes.PrecioOperaciones()) : QString());
    EditPrecioComponentes->SetCaption(hayRuta ? TextoImporte(costes.PrecioComponentes) : QString());
    EditTotalMargenes->SetCaption(hayRuta ? TextoImporte(TotalMargenesRutaAuxiliar(ClaveRutaActual().NumeroDocumento))
                                          : QString());
}

// Comparar true skips the write when the price has not changed, which spares the line a needless
// post; false writes it regardless. Lines whose TipoPrecio is not "Costo" keep their own price.
void TfOCLIOFER::ActualizarPrecioCostoLinea(bool Comparar)
{
    MostrarCostesRuta();
    // A line already in edit is left alone, because the Post below would also store what the user
    // has only half typed.
    if (Table2->IsEmpty() || Editando(Table2) ||
        Table2->FieldByName(QStringLiteral("TipoPrecio"))->AsString().trimmed() != u"Costo")
        return;
    // The price comes from a hook that may not be set. With no hook, or no price from it, the line
    // keeps its cost. The line's quantity is passed because the unit cost can depend on it.
    const auto &coste = TMDOfertas::Ganchos().PrecioCostoUnitario;
    const std::optional<Decimal> precio =
        coste ? coste(DocumentoLinea(), Table2->FieldByName(QStringLiteral("Cantidad"))->AsBCD()) : std::nullopt;
    if (!precio || (Comparar && *precio == Table2->FieldByName(QStringLiteral("PrecioCosto"))->AsBCD()))
        return;
    for (int i = 0; i < DBGridLineas->Columns().Count(); ++i)
        if (DBGridLineas->Columns().Items(i)->FieldName() == u"PrecioCosto")
            DBGridLineas->SetSelectedIndex(i);
    Table2->Edit();
    // The order matters: the rules recalculate the line from the new cost before it is posted, and
    // the totals are shown after the post so that they include it.
    Table2->FieldByName(QStringLiteral("PrecioCosto"))->SetAsBCD(*precio);
    Reglas().CalculoLineaOferta(QStringLiteral("PrecioCosto"));
    Table2->Post();
    MostrarTotales();
}

void TfOCLIOFER::pbRefrescar_MargenesClick(TComponent *)
{
    if (!Table11->Active() || Table11->IsEmpty())
        return;
    // In "Simple" mode the margin code is the fixed word "Simple", whatever the line holds;
    // otherwise it is the line's CodigoMargen, and a blank one means there is nothing to load.
    const bool simple =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("ModoMargenBeneficio")) == u"Simple";
    const QString modo =
        simple ? QStringLiteral("Simple") : Table2->FieldByName(QStringLiteral("CodigoMargen"))->AsString().trimmed();
    if (modo.isEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea actualizar los márgenes de la ruta auxiliar?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI")
        return;
    const QString documento = ClaveRutaActual().NumeroDocumento;
    // Rows are generated, then evaluated, then shown, and only then does the line's cost follow.
    // If generating fails, the later steps are skipped and the price stays.
    if (!GenerarMargenesAuxiliares(modo, documento))
        return;
    CalcularMargenesRutaAuxiliar(documento);
    TModuloDatos::RefrescarTabla(Table15);
    ActualizarPrecioCostoLinea(true);
}

// Resultado is derived at each post from the row's expression, its own Variable and the route's
// costs, so a value typed into it is replaced. The document is read from the row itself, not from
// the current line.
void TfOCLIOFER::Table15BeforePost(TDataSet *DataSet)
{
    const QString documento = DataSet->FieldByName(QStringLiteral("NumeroDocumento"))->AsString();
    DataSet->FieldByName(QStringLiteral("Resultado"))
        ->SetAsBCD(EvaluarMargen(
            DataSet->FieldByName(QStringLiteral("Expresion"))->AsString(),
            VariablesCoste(DataSet->FieldByName(QStringLiteral("Variable"))->AsBCD(), CostesRuta(documento))));
}

void TfOCLIOFER::pbAplicar_SimularClick(TComponent *)
{
    if (!Table11->Active() || Table11->IsEmpty())
        return;
    // One call gives two sets of figures: those per unit through unidad and those for the whole
    // quantity as the return value. No return value blanks all twelve labels.
    TSimulacionRuta unidad;
    const std::optional<TSimulacionRuta> total =
        SimularRuta(ClaveRutaActual().NumeroDocumento, editCantidadSimulador->Text(), unidad);
    TModuloDatos::RefrescarTabla(Table15);
    // This order must match the labels', six per unit followed by six totals. For example, i = 1
    // writes the external operations per unit to label 1 and their total to label 7.
    const Decimal TSimulacionRuta::*figuras[] = {&TSimulacionRuta::OperacionesInt, &TSimulacionRuta::OperacionesExt,
                                                 &TSimulacionRuta::Componentes,    &TSimulacionRuta::Subtotal,
                                                 &TSimulacionRuta::Margen,         &TSimulacionRuta::Total};
    for (int i = 0; i < 6; ++i) {
        ResultadosSimulador[i]->SetCaption(total ? TextoImporte(unidad.*figuras[i]) : QString());
        ResultadosSimulador[6 + i]->SetCaption(total ? TextoImporte((*total).*figuras[i]) : QString());
    }
}

} // namespace qvn
