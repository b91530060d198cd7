/*
 * Builds a modal list window, fills it with the caller's options and returns the text of the row
 * that is current when the user accepts. Callers reach it through a replaceable function variable
 * whose starting value is the window built here.
 */
#include "SeleccionOpciones.h"

#include <genew/data/Funciones.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <memory>

namespace qvn {

namespace {

QString ListaModal(const QString &Parametros, const QStringList &Opciones)
{
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr, QStringLiteral("fGENESOPC")));
    form->SetCaption(ValorParametro(QStringLiteral("Titulo"), Parametros));
    form->SetClientSize(320, 300);
    form->SetPosition(TPosition::poMainFormCenter);
    auto *lista = form->Add<TListView>(form.get(), QStringLiteral("ListView1"), TBounds{8, 8, 304, 244});
    lista->setHeaderHidden(true);
    for (const QString &opcion : Opciones) {
        QTreeWidgetItem *item = lista->AddItem({opcion.startsWith(QLatin1Char('*')) ? opcion.mid(1) : opcion});
        // The first row becomes current because nothing is yet, and a later marked one takes over:
        // with "A", "*B", "C" the list opens on B. With several marks the last wins.
        if (opcion.startsWith(QLatin1Char('*')) || !lista->currentItem())
            lista->setCurrentItem(item);
    }
    form->Add<TButton>(form.get(), QStringLiteral("pbAceptar"), TBounds{156, 264, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Aceptar"));
        b.SetModalResult(mrOk);
        b.SetDefault(true);
    });
    form->Add<TButton>(form.get(), QStringLiteral("pbCancelar"), TBounds{237, 264, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    QObject::connect(lista, &QTreeWidget::itemDoubleClicked, form.get(), [f = form.get()] { f->SetModalResult(mrOk); });
    // An empty list has no current item, so accepting it answers the same empty text as
    // cancelling.
    if (form->ShowModal() != mrOk || !lista->currentItem())
        return {};
    return lista->currentItem()->text(0);
}

} // namespace

std::function<QString(const QString &, const QStringList &)> SeleccionOpciones = ListaModal;

} // namespace qvn
