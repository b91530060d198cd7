/*
 * These helpers for forms keep no state between calls and work from the global connection, the
 * application parameters and the dialogs installed elsewhere. The longest path is the choice of a
 * print format: one query fills the list, the user picks a line, and a second query or the print
 * dialog supplies the printer. An SQL result that starts with "Error" counts as no data, so a
 * failed query does not stop that path.
 */
#include "ImpresosYControles.h"

#include "TextosYArboles.h"
#include <genew/db/QVNConexiones.h>
#include <genew/servicios/SeleccionOpciones.h>

#include <genew/core/ScriptTabla.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/os/Identity.h>
#include <platform/ui/Menus.h>
#include <platform/ui/TControl.h>

#include <QPrinter>
#include <QRegularExpression>

namespace qvn {

QString SeleccionarImpreso(const QString &TipoDocumento)
{
    const QString filas = EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo + ' - ' + Descripcion   FROM IMPRESO   "
                                                              "WHERE TipoDocumento = ") +
                                                   Entrecomillar(TipoDocumento),
                                               ConexionDatabase, QStringLiteral("Silenciosa"));
    QStringList opciones;
    // After a failed query the list stays empty, and the selection dialog still opens with no
    // options.
    if (!filas.startsWith(QLatin1String("Error")))
        opciones = filas.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // With no SeleccionOpciones installed the choice is empty, which the next test turns into
    // "Cancelar".
    const QString elegido =
        SeleccionOpciones
            ? SeleccionOpciones(QStringLiteral("Titulo=Seleccione el impreso\r\nFormato=0,0,300,0"), opciones)
            : QString();
    if (elegido.isEmpty() || elegido.startsWith(QLatin1String("Cancelar")))
        return QStringLiteral("Cancelar");
    // The code is the text before the first " - ", matching how the query joined the two columns:
    // "F01 - Factura" gives "F01".
    const QString codigo = elegido.section(QStringLiteral(" - "), 0, 0);
    const QString equipo = ParametrosAplicacion.NombreEquipo.isEmpty() ? HostName() : ParametrosAplicacion.NombreEquipo;
    // Just the first row counts, so further printers for the same format and workstation are
    // ignored.
    QString impresora =
        EjecutarSentenciaSQL(QStringLiteral("SELECT IdImpresora FROM QMIMPRES   WHERE CodigoImpreso = ") +
                                 Entrecomillar(codigo) + QStringLiteral("    AND IdFromDevice = ") +
                                 Entrecomillar(equipo),
                             ConexionDatabase, QStringLiteral("Silenciosa"))
            .section(QStringLiteral("\r\n"), 0, 0)
            .trimmed();
    if (impresora.startsWith(QLatin1String("Error")))
        impresora.clear();
    // The dialog opens when no printer is stored or its lookup failed; the choice is returned but
    // not saved, so the next call asks again.
    if (impresora.isEmpty()) {
        QPrinter dialogo;
        if (!DialogoImpresionServicios()(dialogo))
            return QStringLiteral("Cancelar");
        impresora = dialogo.printerName();
    }
    // Without a printer name the result is the bare code with no "|", so callers must accept both
    // shapes.
    return impresora.isEmpty() ? codigo : codigo + u'|' + impresora;
}

void LockControl(TControl *C, bool Lock)
{
    if (!C)
        return;
    QWidget *w = C->Widget();
    // The switch does not count calls: after two locks, a single unlock resumes painting.
    w->setUpdatesEnabled(!Lock);
    if (!Lock)
        w->repaint();
}

void ShowPopUpMenu(TPopupMenu *PopUpMenu, TControl *Control, const QString &)
{
    if (!PopUpMenu || !Control)
        return;
    const QPoint origen = Control->Widget()->mapToGlobal(QPoint(0, 0));
    PopUpMenu->Popup(origen.x(), origen.y() + Control->Height());
}

QString GetScriptTablaTemporal(const QString &EstructuraTabla, const QString &Opciones)
{
    // Both "\r\n" and "\n" end a line, and blank lines are dropped so that no bare "TEMP_" reaches
    // the script.
    QStringList lineas;
    for (const QString &linea :
         QString(EstructuraTabla).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n'))
        if (!linea.isEmpty())
            lineas << QStringLiteral("TEMP_") + linea;
    return GetScriptTabla(lineas, Opciones, ParametrosAplicacion.FechaVaciaSQL);
}

QString GetXMLNameSpace(const QString &Texto, const QString &UniversalLocation, const QString &)
{
    // Group 1 is what stands between xmlns and "=", group 2 the value with its double quotes:
    // xmlns:ds="u" yields :ds and "u". The quotes are therefore added to the location before
    // comparing, and the colon is removed from the prefix.
    static const QRegularExpression declaracion(QStringLiteral("xmlns(.*?)=(\".*?\")"));
    for (auto it = declaracion.globalMatch(Texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0)
            continue;
        if (m.captured(2) == u'"' + UniversalLocation + u'"')
            return m.captured(1).remove(u':');
    }
    return {};
}

} // namespace qvn
