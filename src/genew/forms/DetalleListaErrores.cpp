#include "DetalleListaErrores.h"

#include "GanchosPrograma.h"

#include <genew/data/Funciones.h>
#include <genew/data/TextoHTML.h>
#include <platform/rtl/Textos.h>

#include <QApplication>

namespace qvn {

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

} // namespace qvn
