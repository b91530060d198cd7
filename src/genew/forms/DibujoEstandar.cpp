#include "DibujoEstandar.h"

#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/ui/TForm.h>

#include <QApplication>
#include <QStyledItemDelegate>

namespace qvn {

std::function<QColor(const QColor &Color)> GanchoGetBetterColor;
std::function<QColor(bool MDIChild)> GanchoColorTipoFormulario;

QColor ColorMejorado(const QColor &Color)
{
    return GanchoGetBetterColor ? GanchoGetBetterColor(Color) : Color;
}

namespace {

// Items shown in the run's language; in a combo box as high as the box says.
class TDelegadoTraducido : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &) const override
    {
        const QString texto = value.toString();
        return ModuloDatos ? ModuloDatos->GetCamposIdioma(texto) : texto;
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize medida = QStyledItemDelegate::sizeHint(option, index);
        if (auto *combo = qobject_cast<QComboBox *>(parent()))
            medida.setHeight(ComboItemHeight(combo));
        return medida;
    }
};

bool EsMemo(const TField *Campo)
{
    return Campo && Campo->IsBlob() && Campo->IsText();
}

} // namespace

bool BrochaOpaca(const TCanvas &Canvas)
{
    const QColor &color = Canvas.Brush().Color();
    return color.isValid() && color.alpha() == 255;
}

bool MarcasTapanCelda(TDBGrid &Grid, const TColumn *Column)
{
    return Column && EsMemo(Column->Field()) && BrochaOpaca(Grid.Canvas());
}

void DBGridDrawColumnCellStandard(TComponent *Sender, const QRect &Rect, int, TColumn *Column, TGridDrawState)
{
    // Most cells are not memos: the field is looked at before the grid.
    TField *campo = Column ? Column->Field() : nullptr;
    if (!EsMemo(campo))
        return;
    auto *grid = dynamic_cast<TDBGrid *>(Sender);
    if (!grid)
        return;
    TCanvas &canvas = grid->Canvas();
    // The mark stands alone in the cell: the memo's text is read through the viewer, not here.
    canvas.FillRect(Rect);
    if (campo->AsString().isEmpty()) {
        canvas.TextOut(Rect.left(), Rect.top() + 2, QStringLiteral(" ..."));
        return;
    }
    const QColor antes = canvas.Font().Color();
    canvas.Font().SetColor(ColorMejorado(Qt::red));
    canvas.TextOut(Rect.left(), Rect.top() + 2, QStringLiteral(" ->"));
    canvas.Font().SetColor(antes);
}

void InstalarDibujoEstandar(TDBGrid *Grid)
{
    if (Grid && !Grid->OnDrawColumnCell())
        Grid->SetOnDrawColumnCell(&DBGridDrawColumnCellStandard);
}

void OnStatusBarDrawPanel(TStatusBar *StatusBar, int Panel, const QRect &Rect)
{
    if (!StatusBar || ParametrosAplicacion.ModalidadesInterfaz.contains(QLatin1String("Coat")))
        return;
    const TForm *form = FormularioPropietario(StatusBar);
    if (!form)
        return;
    const bool mdi = form->FormStyle() == TFormStyle::fsMDIChild;
    TCanvas &canvas = StatusBar->Canvas();
    canvas.Brush().SetColor(GanchoColorTipoFormulario ? GanchoColorTipoFormulario(mdi)
                                                      : QApplication::palette().color(QPalette::Button));
    canvas.FillRect(Rect);
    canvas.TextOut(Rect.left(), Rect.top(), StatusBar->PanelText(Panel));
}

void InstalarDibujoBarraEstado(TStatusBar *StatusBar)
{
    if (!StatusBar)
        return;
    if (StatusBar->SimplePanel()) {
        const QString texto = StatusBar->SimpleText();
        StatusBar->SetSimplePanel(false);
        StatusBar->clearMessage();
        StatusBar->SetPanels({-1});
        StatusBar->SetPanelText(0, texto);
    }
    StatusBar->SetOnDrawPanel(&OnStatusBarDrawPanel);
}

void OnDrawItemStandard(TForm *Form)
{
    for (int i = 0; Form && i < Form->ComponentCount(); ++i) {
        auto *combo = dynamic_cast<QComboBox *>(Form->Components(i));
        QAbstractItemView *vista = combo && !combo->isEditable() ? combo->view() : nullptr;
        if (auto *lista = dynamic_cast<TListBox *>(Form->Components(i)))
            vista = lista;
        if (!vista || dynamic_cast<TDelegadoTraducido *>(combo ? combo->itemDelegate() : vista->itemDelegate()))
            continue;
        if (combo) {
            SetComboItemHeight(combo, 15);
            combo->setItemDelegate(new TDelegadoTraducido(combo));
        } else {
            vista->setItemDelegate(new TDelegadoTraducido(vista));
        }
    }
}

} // namespace qvn
