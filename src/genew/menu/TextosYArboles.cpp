#include "TextosYArboles.h"

#include "ArranqueMenu.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/WebView.h>

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTreeWidgetItemIterator>

namespace qvn {

namespace {

QString Mayusculas(const QString &Texto)
{
    QString t = Texto;
    for (QChar &c : t)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return t;
}

} // namespace

std::function<bool(QPrinter &Impresora)> &DialogoImpresionServicios()
{
    static std::function<bool(QPrinter &)> dialogo = [](QPrinter &Impresora) {
        QPrintDialog d(&Impresora);
        return d.exec() == QDialog::Accepted;
    };
    return dialogo;
}

void ImprimirWebBrowser(TWebBrowser *WebBrowser, const QString &)
{
    if (!WebBrowser) {
        MensajeInformacion(QStringLiteral("El control TEdgeBrowser no está inicializado."));
        return;
    }
    QPrinter impresora(QPrinter::HighResolution);
    if (DialogoImpresionServicios()(impresora))
        WebBrowser->Print(&impresora);
}

QString TextoTreeView(TTreeView *TreeView)
{
    QString texto;
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it) {
        int nivel = 0;
        for (const QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++nivel;
        if (nivel == 0)
            texto += CRLF;
        texto += QString(5 * nivel, u' ') + QStringLiteral(" - ") + (*it)->text(0).replace(u'|', QStringLiteral(", ")) +
                 CRLF;
    }
    return texto;
}

void ImprimirTreeView(TTreeView *TreeView, const QString &Parametros)
{
    if (!TreeView)
        return;
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("¿Desea imprimir solo el área visible?"), QStringLiteral("NO"), respuesta);
    QPrinter impresora(QPrinter::HighResolution);
    if (!DialogoImpresionServicios()(impresora))
        return;
    if (respuesta == u"SI") {
        const QPixmap area = TreeView->viewport()->grab();
        QPainter pintor(&impresora);
        const QRect pagina = pintor.viewport();
        pintor.drawPixmap(pagina, area, area.rect());
        return;
    }
    if (GanchosArranque().ImprimirTexto)
        GanchosArranque().ImprimirTexto(TextoTreeView(TreeView), ValorParametro(QStringLiteral("Titulo"), Parametros),
                                        QStringLiteral("Margen=5"));
}

bool BuscarNodoTreeView(TTreeView *TW, const QString &Texto)
{
    if (!TW)
        return false;
    const QString buscado = Mayusculas(Texto);
    const std::function<bool(const QString &)> pasadas[] = {
        [&](const QString &t) { return t == buscado; },
        [&](const QString &t) { return t.startsWith(buscado); },
        [&](const QString &t) { return t.contains(buscado); },
    };
    for (const auto &coincide : pasadas)
        for (QTreeWidgetItemIterator it(TW); *it; ++it)
            if (coincide(Mayusculas((*it)->text(0)))) {
                TW->setCurrentItem(*it);
                TW->scrollToItem(*it);
                TW->setFocus();
                return true;
            }
    return false;
}

namespace {

void Niveles(QTreeWidgetItem *Item, int Nivel, int &Maximo)
{
    Maximo = std::max(Maximo, Nivel);
    for (int i = 0; i < Item->childCount(); ++i)
        Niveles(Item->child(i), Nivel + 1, Maximo);
}

void EnOrden(QTreeWidgetItem *Item, QList<QTreeWidgetItem *> &Items)
{
    Items.append(Item);
    for (int i = 0; i < Item->childCount(); ++i)
        EnOrden(Item->child(i), Items);
}

} // namespace

int MaxNivelOutline(TTreeView *Outline)
{
    int maximo = 0;
    for (int i = 0; Outline && i < Outline->topLevelItemCount(); ++i)
        Niveles(Outline->topLevelItem(i), 1, maximo);
    return maximo;
}

void EliminaHojasOutline(TTreeView *Outline)
{
    if (!Outline)
        return;
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < Outline->topLevelItemCount(); ++i)
        EnOrden(Outline->topLevelItem(i), items);
    for (QTreeWidgetItem *item : std::as_const(items))
        if (item->childCount() == 0)
            item->setText(0, QStringLiteral("hoja"));
    // Backwards, an item's sub-items are visited before it: none is reached once deleted.
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (items[i]->text(0) == u"hoja")
            delete items[i];
}

} // namespace qvn
