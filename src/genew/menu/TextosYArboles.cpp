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

QString TextoDetalleListaErrores(const QString &ListaErrores, const QString &Titulo)
{
    QString errores, avisos;
    const QString sangria = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
    for (const QString &linea : QuitarDuplicados(ListaErrores, CRLF).split(CRLF)) {
        if (linea.startsWith(QLatin1String("$Error$")))
            errores += sangria + QStringLiteral("<font color=\"red\">") + linea + QStringLiteral("</font>") + CRLF;
        else if (linea.startsWith(QLatin1String("$Warning$")))
            avisos += sangria + QStringLiteral("<font color=\"orange\">") + linea + QStringLiteral("</font>") + CRLF;
    }
    QString cuerpo;
    if (!errores.isEmpty())
        cuerpo += CRLF + QStringLiteral("Los siguientes errores deben subsanarse antes de continuar con el proceso:") +
                  CRLF + CRLF + FmtTextoHTML(QStringLiteral("Color=Rojo"), errores);
    if (!avisos.isEmpty())
        cuerpo += CRLF +
                  QStringLiteral("Los siguientes avisos puede que deban tenerse en cuenta antes de continuar con el "
                                 "proceso:") +
                  CRLF + CRLF + avisos;
    if (cuerpo.trimmed().isEmpty())
        return {};
    const QString fuente = QApplication::font().family();
    QString html = QStringLiteral("<div style=\"font-family: %1; font-size: 140%\"><center><b><font "
                                  "color=\"blue\">%2</font></b></center><hr></div>")
                       .arg(fuente, Titulo) +
                   QStringLiteral("<div style=\"font-family: %1\">").arg(fuente) + cuerpo + QStringLiteral("</div>");
    html.replace(CRLF, QStringLiteral("<br>"));
    return html.remove(QStringLiteral("$Error$ ")).remove(QStringLiteral("$Warning$ "));
}

void VerDetalleListaErrores(const QString &ListaErrores, const QString &Titulo)
{
    const QString texto = TextoDetalleListaErrores(ListaErrores, Titulo);
    if (!texto.isEmpty() && GanchosArranque().VisualizarDetalleOpciones)
        GanchosArranque().VisualizarDetalleOpciones(texto, Titulo,
                                                    QStringLiteral("Interprete=HTML\r\nFormato=640,480"));
}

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
