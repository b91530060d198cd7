/*
 * Supplies presentation helpers for web views, tree nodes and the header band of printed listings.
 * The header rule shares the global CabeceraListado: it reads the base height, the saved label
 * positions and the flag for printing the restrictions, and clears that flag at the end.
 */
#include "ServiciosPresentacion.h"

#include "AspectoFormularios.h"

#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <platform/ui/WebView.h>

#include <QDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

namespace qvn {

TCabeceraListado CabeceraListado;

void MostrarTextoEnWebBrowser(const QString &Texto, IWebView *WebBrowser)
{
    if (WebBrowser)
        WebBrowser->ShowHtml(Texto);
}

void NavegarAPaginaEnBlanco(IWebView *WebBrowser)
{
    MostrarTextoEnWebBrowser(QString(), WebBrowser);
    Esperar(100);
}

QString DesarrolloCompletoNodo(const QTreeWidgetItem *Nodo)
{
    if (!Nodo)
        return {};
    QString camino = Nodo->text(0);
    // Climbs to the root putting each parent in front, so C under B under A gives "A\B\C".
    for (const QTreeWidgetItem *padre = Nodo->parent(); padre; padre = padre->parent())
        camino = padre->text(0) + QLatin1Char('\\') + camino;
    return camino;
}

QTreeWidgetItem *GetNodoTreeView(const QTreeWidget *TreeView, const QString &Texto)
{
    if (!TreeView)
        return nullptr;
    // Visits parents before their children and stops at the first exact match, so a later node
    // with the same text is not found.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(TreeView)); *it; ++it)
        if ((*it)->text(0) == Texto)
            return *it;
    return nullptr;
}

void VerLoNuevoDe(const QString & /*Parametros*/)
{
    ExternalBrowser()(QUrl::fromLocalFile(QDir(ParametrosAplicacion.DirectorioAplicacion)
                                              .filePath(QStringLiteral("Lo Nuevo de Zembro ERP 26 DeCA.pdf"))));
}

QString ObtenerRespuestaWebQVN(const QString & /*Peticion*/)
{
    return {};
}

int AltoMemoRestricciones(int LongitudTexto, bool Apaisado)
{
    const int linea = ScaleValue(15, QStringLiteral("AppliedDPI"));
    // Estimates 150 characters a line, or 240 in landscape: unscaled, 400 characters upright make
    // 400 / 150 + 1 = 3 lines, 45 high. A single line gets 30 instead of 15.
    const int alto = linea * (LongitudTexto / (Apaisado ? 240 : 150) + 1);
    return alto <= linea ? ScaleValue(30, QStringLiteral("AppliedDPI")) : alto;
}

void PageHeaderBeforePrint(IBandaCabecera &Banda)
{
    const QString prefijo = QStringLiteral("RESTRICCIONES Y OPCIONES DEL LISTADO: ");
    QString texto = Banda.TextoMemo();
    if (!texto.contains(prefijo)) {
        texto = prefijo + texto;
        Banda.SetTextoMemo(texto);
    }
    const int alto = AltoMemoRestricciones(static_cast<int>(texto.size()), Banda.Apaisado());
    // The memo "has text" beyond the prefix the rule itself puts in.
    const bool imprimir = CabeceraListado.ImprimirRestriccionesListado && texto.size() > prefijo.size();
    Banda.SetMemoActivo(imprimir, alto);
    Banda.SetAltoBanda(CabeceraListado.AlturaCabeceraListado + (imprimir ? alto : 0));
    for (const QString &etiqueta : Banda.Etiquetas()) {
        const QString guardada = ValorLista(etiqueta, CabeceraListado.PosicionesCabeceraListado);
        if (guardada.isEmpty())
            continue;
        const int arriba = guardada.toInt();
        // Positions start from the saved value, not the current one, so repeated headers do not
        // drift: a label saved at 40 with a 45-high memo goes to 85, and back to 40 without it.
        Banda.SetArribaEtiqueta(etiqueta, imprimir && etiqueta != u"TituloNombreEmpresa" ? arriba + alto : arriba);
    }
    // Later headers omit the restrictions until the flag is set again.
    CabeceraListado.ImprimirRestriccionesListado = false;
}

} // namespace qvn
