/*
 * Edits analysis groups in a grid limited to one category. The text of the box above the grid is
 * the state the handlers share: it makes the table's filter, is given to new groups and is kept
 * while the list is refilled. The list is read from the groups themselves each time the box opens.
 * The extended description is edited in a separate window, opened by the button in its cell.
 */
#include "Genegana.h"

#include "RegistroMaestros.h"

#include <genew/data/Funciones.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>

#include <functional>

namespace qvn {

namespace {

// A combo box that fills its list as it opens.
class TComboAlAbrir : public TComboBox
{
public:
    using TComboBox::TComboBox;
    std::function<void()> AlAbrir;

    // The handler runs before the base class opens the list, so the list shown already has the new
    // items. Without a handler the box opens as usual.
    void showPopup() override
    {
        if (AlAbrir)
            AlAbrir();
        TComboBox::showPopup();
    }
};

} // namespace

// DescripcionAmpliada gets a narrow column because its cell serves as a button; the constructor
// gives it the ellipsis style and the click handler.
TDeclaracionMaestro DeclaracionGruposAnalisis()
{
    return TMaestro("fGENEGANA", "GRANALIS", "Maestro de Grupos de Análisis")
        .Rejilla()
        .Tamano(620, 400)
        .ConsultarClaveEnRejilla()
        .RefrescarTrasGrabar()
        .SinRefrescoTrasEliminacionMultiple()
        .AvisoModificacion(AvisoRegistroNoGrabable)
        .AvisoAlta("¡ El registro no ha sido grabado !")
        .Columna("Codigo", "Código")
        .Columna("Descripcion", "Descripción", {.Ancho = 50})
        .Columna("DescripcionAmpliada", "...", {.Ancho = 3});
}

QString FiltroCategoriaGrupo(const QString &Categoria)
{
    // A null does not equal any text, so plain equality would miss the groups that never had a
    // category; the empty category therefore adds a second test. The brackets hold the OR together
    // if the condition is joined to another.
    const QString igual = QStringLiteral("CategoriaGrupo=") + Entrecomillar(Categoria);
    return Categoria.isEmpty() ? u'(' + igual + QStringLiteral(" OR CategoriaGrupo IS NULL)") : igual;
}

TfGENEGANA::TfGENEGANA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    PanelCategoria =
        Add<TPanel>(this, QStringLiteral("PanelCategoria"), TAlign::alTop, [](TPanel &p) { p.SetHeight(34); });
    Etiqueta(PanelCategoria, QStringLiteral("CategoriaGrupo"), TBounds{10, 9, 160, 17},
             QStringLiteral("Categoría del Grupo"));
    auto *categoria =
        Add<TComboAlAbrir>(PanelCategoria, QStringLiteral("EditCategoriaGrupo"), TBounds{175, 5, 260, 23});
    // AlAbrir belongs to the derived class, hence the local pointer; the member keeps the box
    // under its base type.
    categoria->AlAbrir = [this] { EditCategoriaGrupoDropDown(EditCategoriaGrupo); };
    categoria->SetOnChange([this](TComponent *Sender) { EditCategoriaGrupoChange(Sender); });
    EditCategoriaGrupo = categoria;

    TColumn *ampliada = ColumnaRejilla(QStringLiteral("DescripcionAmpliada"));
    ampliada->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    ampliada->SetAlignment(TAlignment::taCenter);
    DBGrid1->SetOnEditButtonClick([this](TComponent *Sender) { DBGrid1EditButtonClick(Sender); });

    // The box starts empty: the groups without a category.
    Table1->SetFilter(FiltroCategoriaGrupo(QString()));
    Table1->SetFiltered(true);
    // The category is set before the master's own work on a new record. A group without it would
    // not meet the filter in force and would drop out of the grid once saved.
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        Table1->FieldByName(QStringLiteral("CategoriaGrupo"))->SetAsString(EditCategoriaGrupo->Text());
        Table1NewRecord(DataSet);
    });
    // The grid shows what the table holds after each deletion.
    Table1->SetAfterDelete([](TDataSet *DataSet) { TModuloDatos::RefrescarTabla(DataSet); });
}

void TfGENEGANA::EditCategoriaGrupoDropDown(TComponent *)
{
    // Without a data module the box opens with the list it already had.
    if (!ModuloDatos)
        return;
    // Replacing the items can change the box's text, which stands for the category on show, so it
    // is saved here and put back at the end.
    const QString texto = EditCategoriaGrupo->Text();
    QStringList categorias;
    // The list arrives as one text with a category on each line. Blank lines are skipped, so the
    // groups without a category add no entry.
    for (const QString &linea :
         ModuloDatos->ListaParaComboBox(QStringLiteral("GRANALIS"), QStringLiteral("CategoriaGrupo"), {}, {}, {})
             .split(QStringLiteral("\r\n")))
        if (!linea.isEmpty())
            categorias << linea;
    EditCategoriaGrupo->SetItems(categorias);
    EditCategoriaGrupo->SetText(texto);
}

void TfGENEGANA::EditCategoriaGrupoChange(TComponent *)
{
    // Filtering was switched on in the constructor; a new condition is enough to change the rows
    // shown.
    Table1->SetFilter(FiltroCategoriaGrupo(EditCategoriaGrupo->Text()));
}

void TfGENEGANA::DBGrid1EditButtonClick(TComponent *)
{
    // If the row cannot be put into edit, the text window is not opened, as there would be nowhere
    // to write its result.
    try {
        Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    // The title carries the group's code: for group 5 it reads "Gr.Análisis 5 - Descripción
    // Ampliada".
    const QString texto = VisualizarAsignarCampoTexto(Table1,
                                                      QStringLiteral("Gr.Análisis ") +
                                                          Table1->FieldByName(QStringLiteral("Codigo"))->AsString() +
                                                          QStringLiteral(" - Descripción Ampliada"),
                                                      QStringLiteral("DescripcionAmpliada"));
    // The text is placed in the field but not posted here, so the row stays in edit until it is
    // saved or cancelled.
    Table1->FieldByName(QStringLiteral("DescripcionAmpliada"))->SetAsString(texto);
}

} // namespace qvn
