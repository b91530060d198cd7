/*
 * Shows the structure of an article by one route as a tree and lets component links be copied,
 * pasted and deleted from it. Construir turns the option controls into a TOpcionesExplosion,
 * stores the result in Arbol and has Mostrar draw it. The handlers work on the index given by
 * Seleccionado, which points into Arbol.Elementos, so an index is good only until the tree is
 * built again. Pasting and deleting therefore keep the article and route, reload, and find the
 * item again with IndiceNodo. Clicking an item or choosing a route also moves the open masters.
 */
#include "Prodoexp.h"

#include "Prodruta.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <production/MDProduccion.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTreeWidget>

namespace qvn {

const TMetaClass &TfPRODOEXP::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPRODOEXP"), &TFormArbol::StaticMetaClass())
                                       .Method(QStringLiteral("FormActivate"), &TfPRODOEXP::FormActivate);
    return meta;
}

TfPRODOEXP::TfPRODOEXP(TComponent *AOwner)
    : TFormArbol(AOwner, QStringLiteral("fPRODOEXP"), QStringLiteral("Arbol de Componentes por Explosión"))
{
    Add<TLabel>(PanelArticulo, QStringLiteral("LabelRuta"), TBounds{552, 10, 30, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Ruta")); });
    EditCodigoRuta = Add<TComboBox>(PanelArticulo, QStringLiteral("EditCodigoRuta"), TBounds{584, 6, 50, 23});
    // The activated signal comes from a choice by the user and not from changes made in code, so
    // the default route set by ArticuloElegido does not start a rebuild through this handler.
    QObject::connect(EditCodigoRuta, QOverload<int>::of(&QComboBox::activated), EditCodigoRuta,
                     [this] { EditCodigoRutaClick(EditCodigoRuta); });
    PanelOpciones =
        Add<TPanel>(this, QStringLiteral("PanelOpciones"), TAlign::alTop, [](TPanel &p) { p.SetHeight(48); });
    // The inner lambda uses the arguments by reference while the button is being set up; the click
    // handler outlives them and so captures just the form.
    const auto radio = [this](const char *Nombre, const char *Texto, int x, bool Marcado) {
        return Add<TRadioButton>(PanelOpciones, QString::fromLatin1(Nombre), TBounds{x, 4, 300, 17},
                                 [&](TRadioButton &r) {
                                     r.SetCaption(QString::fromUtf8(Texto));
                                     r.SetChecked(Marcado);
                                     r.SetOnClick([this](TComponent *) { Construir(); });
                                 });
    };
    ExplosionTodaEstructura = radio("ExplosionTodaEstructura", "Por Explosión de Toda la Estructura", 8, true);
    PiezaConjunto = radio("PiezaConjunto", "Por Tipo Componente (Pieza o Conjunto)", 316, false);
    const auto casilla = [this](const char *Nombre, const char *Texto, int x, bool Marcado) {
        return Add<TCheckBox>(PanelOpciones, QString::fromLatin1(Nombre), TBounds{x, 26, 150, 17}, [&](TCheckBox &c) {
            c.SetCaption(QString::fromUtf8(Texto));
            c.SetChecked(Marcado);
            c.SetOnClick([this](TComponent *) { Construir(); });
        });
    };
    VerCantidad = casilla("VerCantidad", "Ver Cantidad", 8, true);
    VerDescripcion = casilla("VerDescripcion", "Ver Descripción", 160, false);
    VerOperaciones = casilla("VerOperaciones", "Ver Operaciones", 312, false);
    VerVersionDeRuta = casilla("VerVersionDeRuta", "Ver Versión de Ruta", 464, false);
    TMenuItem *panel = ItemMenu("MostrarPanelOpciones", "&Mostrar Panel de Opciones",
                                [this](TComponent *S) { MostrarPanelOpcionesClick(S); });
    // Starts checked to agree with the panel, which is visible at first; MostrarPanelOpcionesClick
    // derives the visibility from this mark.
    panel->SetChecked(true);
    ItemMenu("LetraPequena", "&Letra Pequeña", [this](TComponent *Sender) { LetraPequenaClick(Sender); });
    ItemMenu("Imprimir1", "&Imprimir", [this](TComponent *Sender) { Imprimir1Click(Sender); });
    // PopupMenu1Popup finds this item and the next two by these component names, so a name changed
    // here must change there too.
    ItemMenu("Copiar", "&Copiar", [this](TComponent *Sender) { CopiarClick(Sender); });
    ItemMenu("Pegar", "&Pegar", [this](TComponent *Sender) { PegarClick(Sender); });
    ItemMenu("Eliminar", "&Eliminar", [this](TComponent *Sender) { EliminarClick(Sender); });
    QObject::connect(PopupMenu1->Menu(), &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(PopupMenu1); });
    QObject::connect(Outline1, &QTreeWidget::itemClicked, this, [this] { Outline1MouseUp(Outline1); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
}

void TfPRODOEXP::FormActivate(TComponent *)
{
    // Each activation builds the tree again, so changes made in other windows meanwhile are picked
    // up; with no article there is nothing to explode.
    if (!EditCodigoArticulo->Text().trimmed().isEmpty())
        Construir();
}

void TfPRODOEXP::ArticuloElegido()
{
    const QString articulo = EditCodigoArticulo->Text().trimmed();
    QStringList rutas;
    for (const QVariantMap &r :
         bd::Filas(QStringLiteral("SELECT CodigoRuta FROM RUTA WHERE CodigoArticulo = ?"), {articulo}))
        rutas << r.value(QStringLiteral("CodigoRuta")).toString();
    EditCodigoRuta->SetItems(rutas);
    // Set after the list, so that the article's default route is what remains in the box, whatever
    // filling the items left there. Without the production module the route is blank.
    EditCodigoRuta->SetText(MDProduccion ? MDProduccion->CodigoRutaPorDefecto(articulo) : QString());
}

void TfPRODOEXP::Construir()
{
    TOpcionesExplosion opciones;
    opciones.SoloConjuntos = PiezaConjunto->Checked();
    opciones.VerCantidad = VerCantidad->Checked();
    opciones.VerDescripcion = VerDescripcion->Checked();
    opciones.VerOperaciones = VerOperaciones->Checked();
    opciones.VerVersion = VerVersionDeRuta->Checked();
    // The question asks whether to abort, so a yes returns true to the builder as the order to
    // stop. It is needed for structures that lead back to themselves, which would otherwise unfold
    // without end.
    Arbol = ExplosionComponentes(EditCodigoArticulo->Text().trimmed(), EditCodigoRuta->Text().trimmed(), opciones, [] {
        return Confirmado(QStringLiteral("El árbol de ésta referencia podría tener un desarrollo infinito. ¿Desea "
                                         "abortar la construcción del mismo?"));
    });
    Mostrar();
}

void TfPRODOEXP::EditCodigoRutaClick(TComponent *)
{
    // The tree goes first, because the masters are positioned from the selection in the new one.
    Construir();
    SincronizarFormulariosMaestros();
}

void TfPRODOEXP::Outline1MouseUp(TComponent *)
{
    SincronizarFormulariosMaestros();
}

void TfPRODOEXP::MostrarPanelOpcionesClick(TComponent *Sender)
{
    if (auto *item = dynamic_cast<TMenuItem *>(Sender)) {
        item->SetChecked(!item->Checked());
        PanelOpciones->SetVisible(item->Checked());
    }
}

void TfPRODOEXP::PopupMenu1Popup(TComponent *)
{
    const int indice = Seleccionado();
    // The index is tested before it is used, as it is negative with nothing selected. Operations
    // are not component links, so the three commands are off for them; the root keeps them on, and
    // EliminarClick itself turns it down.
    const bool enlace = indice >= 0 && !Arbol.Elementos[indice].Operacion;
    for (const char *nombre : {"Copiar", "Pegar", "Eliminar"})
        if (auto *item = dynamic_cast<TMenuItem *>(FindComponent(QString::fromLatin1(nombre))))
            item->SetEnabled(enlace);
}

int TfPRODOEXP::IndiceNodo(const QString &Articulo, const QString &Ruta) const
{
    // The same component may hang from several parents, and the lowest index wins. Operations are
    // passed over so that the result is an item that can be copied or pasted under.
    for (int i = 0; i < Arbol.Elementos.size(); ++i)
        if (!Arbol.Elementos[i].Operacion && Arbol.Elementos[i].Articulo == Articulo && Arbol.Elementos[i].Ruta == Ruta)
            return i;
    return -1;
}

// An operation item stands for its route: the masters take its parent's keys.
void TfPRODOEXP::SincronizarFormulariosMaestros()
{
    const int indice = Seleccionado();
    if (indice < 0)
        return;
    const TElementoArbol &elemento = Arbol.Elementos[indice];
    // The root has no parent, so an empty element takes its place and gives blank keys instead of
    // an index of -1.
    const TElementoArbol padre = elemento.Padre < 0 ? TElementoArbol{} : Arbol.Elementos[elemento.Padre];
    TComponent &registro = TApplicationRegistry::Instance();
    for (int i = registro.ComponentCount() - 1; i >= 0; --i) {
        auto *form = dynamic_cast<TForm *>(registro.Components(i));
        // Only the part before the first underscore counts, so a form named fPRODRUTA_1 is treated
        // as fPRODRUTA. A component that is not a form gets an empty name and is skipped by the
        // next test, which is what makes using form below valid.
        const QString nombre = form ? form->Name().section(u'_', 0, 0) : QString();
        if (nombre != u"fALMAARTI" && nombre != u"fPRODRUTA")
            continue;
        auto *tabla = dynamic_cast<TQVNTable *>(form->FindComponent(QStringLiteral("Table1")));
        if (!tabla)
            return;
        const bool rutas = nombre == u"fPRODRUTA";
        // The article master is searched by article alone, the routes master by article and route.
        const auto clave = [rutas](const TElementoArbol &e) {
            return rutas ? QVariantList{e.Articulo, e.Ruta} : QVariantList{e.Articulo};
        };
        // An operation goes straight to its parent's keys, and so does a component whose own key
        // is not found: one without a route of its own leaves the routes master on the route that
        // uses it, while the article master can still stand on the component.
        if (!elemento.Operacion && tabla->FindKey(clave(elemento)))
            continue;
        tabla->FindKey(clave(padre));
    }
}

void TfPRODOEXP::CopiarClick(TComponent *)
{
    const int indice = Seleccionado();
    // The link travels as plain text on the system clipboard, which is where PegarClick reads it
    // from.
    if (indice >= 0 && !Arbol.Elementos[indice].Operacion)
        QGuiApplication::clipboard()->setText(TextoCopiaEnlace(Arbol, indice));
}

void TfPRODOEXP::PegarClick(TComponent *)
{
    const int indice = Seleccionado();
    // The right to modify is checked last, so it is asked only when there is an item that can take
    // the link.
    if (indice < 0 || Arbol.Elementos[indice].Operacion || !ModificacionAutorizada(this))
        return;
    // Copies, because the reload below may replace the elements they come from.
    const QString articulo = Arbol.Elementos[indice].Articulo, ruta = Arbol.Elementos[indice].Ruta;
    const int intervalo = MDProduccion ? MDProduccion->Parametro(QStringLiteral("IntervaloSecuencia")).toInt() : 0;
    // When nothing was pasted the tree and its selection are left alone.
    if (!PegarEnlace(QGuiApplication::clipboard()->text(), articulo, ruta, intervalo))
        return;
    EditCodigoArticuloClick(EditCodigoArticulo);
    Seleccionar(IndiceNodo(articulo, ruta));
}

void TfPRODOEXP::EliminarClick(TComponent *)
{
    const int indice = Seleccionado();
    // The root is refused because it has no parent, and so no link to delete. The confirmation is
    // last in the chain, so the user is asked only when the deletion can go ahead.
    if (indice < 0 || Arbol.Elementos[indice].Operacion || Arbol.Elementos[indice].Padre < 0 ||
        !ModificacionAutorizada(this) ||
        !Confirmado(QStringLiteral("El nodo actual será eliminado. ¿Está seguro de que desea continuar?")))
        return;
    // Whole elements are copied, as both are needed after Arbol may have been replaced.
    const TElementoArbol elemento = Arbol.Elementos[indice], padre = Arbol.Elementos[elemento.Padre];
    // A link is identified by the keys of both ends, the parent's article and route and the
    // component's.
    if (!EliminarEnlace(padre.Articulo, padre.Ruta, elemento.Articulo, elemento.Ruta))
        return;
    EditCodigoArticuloClick(EditCodigoArticulo);
    // The deleted item is no longer there to select, so its parent is looked up by its keys in the
    // tree as it now stands.
    Seleccionar(IndiceNodo(padre.Articulo, padre.Ruta));
}

} // namespace qvn
