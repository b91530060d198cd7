#include "Genebopc.h"

#include <genew/data/Funciones.h>
#include <genew/dialogs/ServiciosFormularios.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <memory>

namespace qvn {

TDimensionDialogo DimensionBusquedaOpcion;

const TMetaClass &TfGENEBOPC::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEBOPC"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormShow"), &TfGENEBOPC::FormShow)
                                       .Method(QStringLiteral("FormActivate"), &TfGENEBOPC::FormActivate)
                                       .Method(QStringLiteral("EditBuscarChange"), &TfGENEBOPC::EditBuscarChange);
    return meta;
}

TfGENEBOPC::TfGENEBOPC(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEBOPC"))
{
    SetCaption(QStringLiteral("Búsqueda y selección"));
    SetClientSize(392, 566);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    PanelBusqueda = Add<TPanel>(this, QStringLiteral("PanelBusqueda"), TAlign::alTop, [](TPanel &p) {
        p.SetHeight(33);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    TituloListaA = Add<TLabel>(PanelBusqueda, QStringLiteral("TituloListaA"), {8, 8, 40, 16},
                               [](TLabel &l) { l.SetCaption(QStringLiteral("Buscar")); });
    EditBuscar = Add<TEdit>(PanelBusqueda, QStringLiteral("EditBuscar"), {54, 5, 330, 21});
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(33);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbCancelar = Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {158, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetHint(QStringLiteral("Abandonar sin asignar los datos"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    ListaOpciones =
        Add<TListBox>(this, QStringLiteral("ListaOpciones"), TAlign::alClient, [](TListBox &l) { l.SetSorted(true); });
    EditBuscar->SetOnChange([this](TComponent *Sender) { EditBuscarChange(Sender); });
    EditBuscar->installEventFilter(this);
    ListaOpciones->installEventFilter(this);
    ListaOpciones->viewport()->installEventFilter(this);
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
}

void TfGENEBOPC::FormShow(TComponent *)
{
    const bool sinDimension = DimensionBusquedaOpcion.Width == 0 && DimensionBusquedaOpcion.Height == 0;
    resize(sinDimension ? 400 : DimensionBusquedaOpcion.Width, sinDimension ? 600 : DimensionBusquedaOpcion.Height);
    IServiciosFormularios &servicios = ServiciosFormularios();
    servicios.ConfigurarAspecto(*this);
    servicios.SetInternacionalizacion(*this);
    LimitarAlturaDialogo(*this);
    ListaOpciones->SetItems(OpcionesIniciales);
    EditBuscar->SetFocus();
}

void TfGENEBOPC::FormActivate(TComponent *)
{
    move(x() + ServiciosFormularios().DesplazamientoMenuLateral(), y());
}

void TfGENEBOPC::EditBuscarChange(TComponent *)
{
    const QString buscado = EditBuscar->Text().toLower();
    ListaOpciones->setUpdatesEnabled(false);
    QStringList opciones;
    for (const QString &opcion : OpcionesIniciales)
        if (buscado.isEmpty() || opcion.toLower().contains(buscado))
            opciones.append(opcion);
    ListaOpciones->SetItems(opciones);
    ListaOpciones->setUpdatesEnabled(true);
}

void TfGENEBOPC::SeleccionarPrimera()
{
    if (ListaOpciones->Count() == 0 || !ListaOpciones->selectedItems().isEmpty())
        return;
    ListaOpciones->SetSelected(0, true);
    ListaOpciones->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void TfGENEBOPC::Elegir()
{
    const QList<QListWidgetItem *> elegidas = ListaOpciones->selectedItems();
    OpcionElegida = elegidas.isEmpty() ? QString() : elegidas.first()->text();
    SetModalResult(mrOk);
}

bool TfGENEBOPC::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == EditBuscar && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Down) {
        ListaOpciones->SetFocus();
        SeleccionarPrimera();
        return true;
    }
    if (Watched == ListaOpciones && Event->type() == QEvent::FocusIn)
        SeleccionarPrimera();
    if (Watched == ListaOpciones && Event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(Event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Elegir();
            return true;
        }
    }
    if (Watched == ListaOpciones->viewport() && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
        Elegir();
    return TForm::eventFilter(Watched, Event);
}

QString BuscarYSeleccionarOpcion(const QString &Parametros, const QString &Lista)
{
    if (const QString formato = ValorParametro(QStringLiteral("Formato"), Parametros); !formato.isEmpty())
        LeerDimension(formato, DimensionBusquedaOpcion);
    std::unique_ptr<TfGENEBOPC> form(TForm::Create<TfGENEBOPC>(nullptr));
    form->SetCaption(ValorParametro(QStringLiteral("Titulo"), Parametros));
    form->OpcionesIniciales = Lista.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    return form->ShowModal() == mrOk ? form->OpcionElegida : QString();
}

} // namespace qvn
