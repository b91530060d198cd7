/*
 * Runs the common part of the tree windows: it resolves the article, has the derived class build
 * Arbol, and shows, prints and selects its items. Leaving the code box or picking from the search
 * leads to EditCodigoArticuloClick, which calls the derived ArticuloElegido and then Construir.
 * Mostrar copies Arbol into Outline1 and stores each item's position in it, which Seleccionado and
 * Seleccionar rely on. Arbol and Outline1 must therefore be refreshed together.
 */
#include "FormArbol.h"

#include <genew/core/SentenciasBD.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/modulo/BusquedaDatos.h>
#include <warehouse/MDAlmacen.h>

#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>
#include <QFontDatabase>
#include <QTreeWidgetItem>

namespace qvn {

const TMetaClass &TFormArbol::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormArbol"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("EditCodigoArticuloClick"), &TFormArbol::EditCodigoArticuloClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TFormArbol::BuscarDatosDBEdit);
    return meta;
}

// Construir is pure virtual, so the constructor only wires events and never builds a tree. The
// popup menu starts empty and is filled through ItemMenu.
TFormArbol::TFormArbol(TComponent *AOwner, const QString &Nombre, const QString &Titulo) : TForm(AOwner, Nombre)
{
    SetCaption(Titulo);
    SetClientSize(640, 480);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);
    PanelArticulo =
        Add<TPanel>(this, QStringLiteral("PanelArticulo"), TAlign::alTop, [](TPanel &p) { p.SetHeight(36); });
    Add<TLabel>(PanelArticulo, QStringLiteral("LabelArticulo"), TBounds{8, 10, 150, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Artículo o Componente")); });
    EditCodigoArticulo = Add<TEdit>(PanelArticulo, QStringLiteral("EditCodigoArticulo"), TBounds{160, 6, 150, 23},
                                    [](TEdit &e) { e.SetMaxLength(30); });
    EditCodigoArticulo->SetOnExit([this](TComponent *Sender) { EditCodigoArticuloClick(Sender); });
    EditCodigoArticulo->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
    EditDescripcion = Add<TEdit>(PanelArticulo, QStringLiteral("EditDescripcion"), TBounds{316, 6, 230, 23},
                                 [](TEdit &e) { e.SetReadOnly(true); });
    pbSalir = Add<TButton>(this, QStringLiteral("pbSalir"), TAlign::alBottom, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetOnClick([this](TComponent *) { Close(); });
    });
    Outline1 = Add<TTreeView>(this, QStringLiteral("Outline1"), TAlign::alClient, [](TTreeView &t) {
        t.setHeaderHidden(true);
        t.setRootIsDecorated(true);
        // The texts are padded with spaces, so quantities line up only in a fixed-pitch font.
        t.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    });
    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    // With this policy Qt emits the signal connected below instead of handling the menu itself;
    // the point arrives in widget coordinates and popup needs screen ones.
    Outline1->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(Outline1, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint &Punto) { PopupMenu1->Menu()->popup(Outline1->mapToGlobal(Punto)); });
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
}

TMenuItem *TFormArbol::ItemMenu(const char *Nombre, const char *Titulo, std::function<void(TComponent *)> Click)
{
    auto *item = Add<TMenuItem>(QString::fromLatin1(Nombre));
    // The caption is read as UTF-8 because it may carry accents; the component name is read as
    // Latin-1.
    item->SetCaption(QString::fromUtf8(Titulo));
    if (Click)
        item->SetOnClick(std::move(Click));
    PopupMenu1->Add(item);
    return item;
}

void TFormArbol::EditCodigoArticuloClick(TComponent *)
{
    QString codigo;
    // When the code is recognised the box takes the code handed back; otherwise the typed text
    // stays and the steps below still run with it.
    if (MDAlmacen && MDAlmacen->ExisteCodigoArticulo(EditCodigoArticulo->Text().trimmed(), codigo))
        EditCodigoArticulo->SetText(codigo);
    EditDescripcion->SetText(
        bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {EditCodigoArticulo->Text()})
            .toString());
    // Must precede Construir, which may depend on what this hook sets.
    ArticuloElegido();
    Construir();
}

void TFormArbol::BuscarDatosDBEdit(TComponent *)
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido = busqueda ? busqueda->BuscarDato(QStringLiteral("ARTICULO"), 0, {}) : QVariant();
    // No search service, a cancelled search or an empty answer leaves the article and tree
    // untouched.
    if (elegido.isNull() || elegido.toStringList().isEmpty())
        return;
    EditCodigoArticulo->SetText(elegido.toStringList().first().trimmed());
    EditCodigoArticuloClick(EditCodigoArticulo);
}

void TFormArbol::LetraPequenaClick(TComponent *Sender)
{
    auto *item = dynamic_cast<TMenuItem *>(Sender);
    if (!item)
        return;
    item->SetChecked(!item->Checked());
    // The size is worked out from the application's font each time, not from the current one, so
    // repeated clicks do not keep shrinking it. Example: from 10 points, checked asks for 8 and
    // unchecked for 10, before scaling.
    QFont fuente = Outline1->font();
    // The application's font (the theme's) gives the size, at the screen's scale.
    fuente.setPointSize(Escala(QApplication::font().pointSize() - (item->Checked() ? 2 : 0)));
    Outline1->setFont(fuente);
}

void TFormArbol::Imprimir1Click(TComponent *)
{
    std::vector<TElementoEsquema> esquema;
    // Taken from Arbol rather than the widget, so collapsed branches are printed too.
    for (const TElementoArbol &e : Arbol.Elementos)
        esquema.push_back({e.Nivel, e.Texto});
    ListarOutline(esquema, Caption());
}

void TFormArbol::Mostrar()
{
    Outline1->clear();
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < Arbol.Elementos.size(); ++i) {
        const TElementoArbol &e = Arbol.Elementos[i];
        // Works because a parent always precedes its children in Arbol, so its item already exists
        // at the same position in the list.
        auto *item = e.Padre < 0 ? new QTreeWidgetItem(Outline1) : new QTreeWidgetItem(items[e.Padre]);
        item->setText(0, e.Texto);
        item->setData(0, Qt::UserRole, i);
        items << item;
    }
    Outline1->expandAll();
}

int TFormArbol::Seleccionado() const
{
    const QTreeWidgetItem *item = Outline1->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// An index that no item carries, such as -1, leaves the selection as it was.
void TFormArbol::Seleccionar(int Indice)
{
    QTreeWidgetItemIterator it(Outline1);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == Indice) {
            Outline1->setCurrentItem(*it);
            return;
        }
}

} // namespace qvn
