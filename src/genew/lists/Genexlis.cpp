#include "Genexlis.h"

#include <genew/data/Funciones.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <platform/ui/Application.h>

#include <memory>

namespace qvn {

TDimensionDialogo DimensionIntercambio;

namespace {

// Moves the selected options of Origen that Destino lacks into it; every
// selected one leaves Origen; the option now at the first one's place is selected.
void PasarSeleccionados(TListBox &Origen, TListBox &Destino)
{
    int primero = -1;
    const QStringList enDestino = Destino.Items();
    for (int i = Origen.Count() - 1; i >= 0; --i) {
        if (!Origen.Selected(i))
            continue;
        const QString opcion = Origen.item(i)->text();
        if (!enDestino.contains(opcion))
            Destino.addItem(opcion);
        delete Origen.takeItem(i);
        primero = i;
    }
    if (Destino.Sorted())
        Destino.sortItems();
    if (primero < 0 || Origen.Count() == 0)
        return;
    Origen.clearSelection();
    const int indice = std::min(primero, Origen.Count() - 1);
    Origen.SetSelected(indice, true);
    Origen.setCurrentRow(indice, QItemSelectionModel::NoUpdate);
}

void PasarTodos(TListBox &Origen, TListBox &Destino)
{
    Destino.addItems(Origen.Items());
    if (Destino.Sorted())
        Destino.sortItems();
    Origen.clear();
    Destino.clearSelection();
    if (Destino.Count() > 0)
        Destino.SetSelected(0, true);
}

QStringList LineasNoVacias(const QString &Texto)
{
    return Texto.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

} // namespace

void LimitarAlturaDialogo(TForm &Form)
{
    IServiciosFormularios &servicios = ServiciosFormularios();
    if (const TForm *principal = Application().MainForm(); principal && principal != &Form) {
        const int limite = principal->height() - servicios.ScaleValue(20);
        if (limite < Form.height())
            Form.resize(Form.width(), limite);
    }
}

const TMetaClass &TfGENEXLIS::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEXLIS"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormShow"), &TfGENEXLIS::FormShow)
                                       .Method(QStringLiteral("FormActivate"), &TfGENEXLIS::FormActivate)
                                       .Method(QStringLiteral("pb_AListaBClick"), &TfGENEXLIS::pb_AListaBClick)
                                       .Method(QStringLiteral("pb_AListaAClick"), &TfGENEXLIS::pb_AListaAClick)
                                       .Method(QStringLiteral("pb_AListaBTodoClick"), &TfGENEXLIS::pb_AListaBTodoClick)
                                       .Method(QStringLiteral("pb_AListaATodoClick"), &TfGENEXLIS::pb_AListaATodoClick);
    return meta;
}

TfGENEXLIS::TfGENEXLIS(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEXLIS"))
{
    SetCaption(QStringLiteral("Intercambiador de Listas"));
    SetClientSize(507, 568);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(33);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbAceptar = Add<TButton>(PanelControl, QStringLiteral("pbAceptar"), {175, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Aceptar"));
        b.SetModalResult(mrOk);
    });
    pbCancelar = Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {257, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetHint(QStringLiteral("Abandonar sin asignar los datos"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    auto lista = [this](const QString &Titulo, const QString &Nombre, const QString &Caption, int Izquierda,
                        TLabel *&Etiqueta) {
        Etiqueta = Add<TLabel>(this, Titulo, {Izquierda, 6, 220, 16}, [&](TLabel &l) { l.SetCaption(Caption); });
        return Add<TListBox>(this, Nombre, {Izquierda, 24, 220, 500}, [](TListBox &l) {
            l.SetSorted(true);
            l.SetMultiSelect(true);
        });
    };
    ListaA =
        lista(QStringLiteral("TituloListaA"), QStringLiteral("ListaA"), QStringLiteral("Lista A"), 8, TituloListaA);
    ListaB =
        lista(QStringLiteral("TituloListaB"), QStringLiteral("ListaB"), QStringLiteral("Lista B"), 279, TituloListaB);
    auto boton = [this](const QString &Nombre, const QString &Caption, int Arriba, const QString &Hint) {
        return Add<TButton>(this, Nombre, {233, Arriba, 41, 25}, [&](TButton &b) {
            b.SetCaption(Caption);
            b.SetHint(Hint);
        });
    };
    pb_AListaB = boton(QStringLiteral("pb_AListaB"), QStringLiteral(">"), 180,
                       QStringLiteral("Pasar los elementos seleccionados en la lista ListaA a la lista ListaB"));
    pb_AListaBTodo = boton(QStringLiteral("pb_AListaBTodo"), QStringLiteral(">>"), 210,
                           QStringLiteral("Pasar todos los elementos de la lista ListaA a la lista ListaB"));
    pb_AListaA = boton(QStringLiteral("pb_AListaA"), QStringLiteral("<"), 260,
                       QStringLiteral("Pasar los elementos seleccionados en la lista ListaB a la lista ListaA"));
    pb_AListaATodo = boton(QStringLiteral("pb_AListaATodo"), QStringLiteral("<<"), 290,
                           QStringLiteral("Pasar todos los elementos de la lista ListaB a la lista ListaA"));
    pb_AListaB->SetOnClick([this](TComponent *Sender) { pb_AListaBClick(Sender); });
    pb_AListaBTodo->SetOnClick([this](TComponent *Sender) { pb_AListaBTodoClick(Sender); });
    pb_AListaA->SetOnClick([this](TComponent *Sender) { pb_AListaAClick(Sender); });
    pb_AListaATodo->SetOnClick([this](TComponent *Sender) { pb_AListaATodoClick(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
}

void TfGENEXLIS::FormShow(TComponent *)
{
    const bool sinDimension = DimensionIntercambio.Width == 0 && DimensionIntercambio.Height == 0;
    resize(sinDimension ? 525 : DimensionIntercambio.Width, sinDimension ? 600 : DimensionIntercambio.Height);
    IServiciosFormularios &servicios = ServiciosFormularios();
    servicios.ConfigurarAspecto(*this);
    servicios.SetInternacionalizacion(*this);
    LimitarAlturaDialogo(*this);
    for (TButton *b : {pb_AListaB, pb_AListaBTodo, pb_AListaA, pb_AListaATodo}) {
        QString hint = b->Hint();
        hint.replace(QStringLiteral("ListaA"), TituloListaA->Caption());
        hint.replace(QStringLiteral("ListaB"), TituloListaB->Caption());
        b->SetHint(hint);
    }
    pbAceptar->SetFocus();
}

void TfGENEXLIS::FormActivate(TComponent *)
{
    move(x() + ServiciosFormularios().DesplazamientoMenuLateral(), y());
}

void TfGENEXLIS::pb_AListaBClick(TComponent *)
{
    PasarSeleccionados(*ListaA, *ListaB);
}

void TfGENEXLIS::pb_AListaAClick(TComponent *)
{
    PasarSeleccionados(*ListaB, *ListaA);
}

void TfGENEXLIS::pb_AListaBTodoClick(TComponent *)
{
    PasarTodos(*ListaA, *ListaB);
}

void TfGENEXLIS::pb_AListaATodoClick(TComponent *)
{
    PasarTodos(*ListaB, *ListaA);
}

QString IntercambiarListas(const QString &Parametros, QString &ListaA, QString &ListaB)
{
    if (const QString formato = ValorParametro(QStringLiteral("Formato"), Parametros); !formato.isEmpty())
        LeerDimension(formato, DimensionIntercambio);
    std::unique_ptr<TfGENEXLIS> form(TForm::Create<TfGENEXLIS>(nullptr));
    form->SetCaption(ValorParametro(QStringLiteral("Titulo"), Parametros));
    if (const QString t = ValorParametro(QStringLiteral("TituloListaA"), Parametros); !t.isEmpty())
        form->TituloListaA->SetCaption(t);
    if (const QString t = ValorParametro(QStringLiteral("TituloListaB"), Parametros); !t.isEmpty())
        form->TituloListaB->SetCaption(t);
    form->ListaA->SetItems(LineasNoVacias(ListaA));
    form->ListaB->SetItems(LineasNoVacias(ListaB));
    if (form->ShowModal() == mrOk) {
        ListaA = form->ListaA->Items().join(QStringLiteral("\r\n"));
        ListaB = form->ListaB->Items().join(QStringLiteral("\r\n"));
    }
    return {};
}

} // namespace qvn
