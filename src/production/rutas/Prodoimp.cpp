/*
 * Shows where a component is used, as a tree that ImplosionComponente builds from the article and
 * route typed and Construir stores in Arbol for Mostrar to draw.
 */
#include "Prodoimp.h"

#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TfPRODOIMP::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPRODOIMP"), &TFormArbol::StaticMetaClass());
    return meta;
}

TfPRODOIMP::TfPRODOIMP(TComponent *AOwner)
    : TFormArbol(AOwner, QStringLiteral("fPRODOIMP"), QStringLiteral("Arbol del Componentes por Implosión"))
{
    Add<TLabel>(PanelArticulo, QStringLiteral("LabelRuta"), TBounds{552, 10, 30, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Ruta")); });
    EditCodigoRuta = Add<TEdit>(PanelArticulo, QStringLiteral("EditCodigoRuta"), TBounds{584, 6, 50, 23},
                                [](TEdit &e) { e.SetMaxLength(10); });
    // Leaving the box rebuilds the tree even when the route has not changed, as the handler makes
    // no comparison.
    EditCodigoRuta->SetOnExit([this](TComponent *) { Construir(); });
    ItemMenu("LetraPequena", "&Letra Pequeña", [this](TComponent *Sender) { LetraPequenaClick(Sender); });
    ItemMenu("Imprimir1", "&Imprimir", [this](TComponent *Sender) { Imprimir1Click(Sender); });
}

void TfPRODOIMP::Construir()
{
    // Both codes are trimmed, so a route of blanks counts as an empty one.
    Arbol = ImplosionComponente(EditCodigoArticulo->Text().trimmed(), EditCodigoRuta->Text().trimmed());
    Mostrar();
}

} // namespace qvn
