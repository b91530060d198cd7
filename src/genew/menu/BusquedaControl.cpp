#include "BusquedaControl.h"

#include <genew/db/QVNConexiones.h>
#include <genew/servicios/SeleccionOpciones.h>

#include <genew/core/EstructuraTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/ui/StdCtrls.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace qvn {

namespace {

const QString kLocalizar = QStringLiteral("Localizar una tabla adecuada ahora");
const QString kTextos = QStringLiteral("Asociar permanentemente la tabla de Textos");
const QString kNunca = QStringLiteral("No preguntar nunca más para este control");

// The table the user associates with the control now; empty when none.
QString AsociarTabla(const QString &Clave, const QString &NombreControl)
{
    const QString palabras = QLatin1Char('\'') + SepararPalabras(NombreControl) + QLatin1Char('\'');
    const QString opcion = SeleccionOpciones(
        QStringLiteral("Titulo=Seleccione una opción\r\nFormato=0,0,300,0\r\nDescripcion=Actualmente no existe una "
                       "tabla de búsqueda asociada al control ") +
            palabras + QStringLiteral(". Escoja la opción adecuada entre las siguientes:\r\nOpciones="),
        {QLatin1Char('*') + kLocalizar, kTextos, kNunca});
    if (opcion == kTextos) {
        ModuloDatos->SetTablaBusqueda(Clave, QStringLiteral("TEXTO"));
        return QStringLiteral("TEXTO");
    }
    if (opcion == kNunca) {
        ModuloDatos->SetTablaBusqueda(Clave, QStringLiteral("Ninguna"));
        return {};
    }
    if (opcion != kLocalizar)
        return {};
    QStringList tablas =
        GetTablasFromArchivoCfg(GetArchivoCfgInstalacion().Texto, QStringLiteral("ExcluirTablasBDGeneral"));
    tablas.sort(Qt::CaseInsensitive);
    const QString tabla = SeleccionOpciones(
        QStringLiteral("Titulo=Selección de Tabla\r\nFormato=0,0,300,0\r\nOpciones=Ordenada"), tablas);
    if (tabla.isEmpty())
        return {};
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("El control ") + palabras + QStringLiteral(" se asociará con la tabla ") +
                            tabla + QStringLiteral(" de forma permanente. ¿Está conforme?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == u"SI")
        ModuloDatos->SetTablaBusqueda(Clave, tabla);
    return tabla;
}

} // namespace

QString ClaveControlBusqueda(const QString &NombreControl)
{
    if (!NombreControl.toUpper().contains(QLatin1String("OPERARIO")))
        return NombreControl;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUpper() + QLatin1Char('.') +
           NombreControl;
}

void OnDblClick(TComponent *Sender)
{
    auto *edit = dynamic_cast<TEdit *>(Sender);
    if (!edit || !ModuloDatos)
        return;
    const QString clave = ClaveControlBusqueda(edit->Name());
    QString tabla = ModuloDatos->GetTablaBusqueda(clave);
    if (tabla.isEmpty())
        tabla = AsociarTabla(clave, edit->Name());
    if (tabla.isEmpty() || tabla == u"Ninguna")
        return;
    const QString codigo = BuscarDato(tabla, 0, {}).toList().value(0).toString();
    if (codigo.isEmpty())
        return;
    if (tabla == u"TEXTO")
        edit->SetText(EjecutarSentenciaSQL(
            QStringLiteral("SELECT Texto FROM TEXTO WHERE Codigo = ") + Entrecomillar(codigo), ConexionDatabase));
    else
        edit->SetText(codigo);
}

} // namespace qvn
