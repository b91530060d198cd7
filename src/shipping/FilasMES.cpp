// The plant floor's MES data service: one row of a named MES table stored
// through its SOAP operation SaveTableRow.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/data/Funciones.h>

#include <QXmlStreamWriter>

namespace qvn {

// Resultado doubles as the status: it is emptied first and stays empty only when the service
// answers OK. Each entry of Columnas is one "name=value" text.
void TMDServiciosWeb::GuardarFilaTablaMES(const QString &Configuracion, const QString &NombreTabla, QString &Resultado,
                                          const QStringList &Columnas)
{
    Resultado.clear();
    const auto cfg = [&](const char *Clave) { return ValorParametro(QString::fromLatin1(Clave), Configuracion); };
    LogMESActivo = cfg("LogActivado") == u"SI";
    if (LogMESActivo) {
        TransportistaLog = QStringLiteral("MES");
        OperacionLog = QStringLiteral("SaveTableRow_") + NombreTabla;
        LogActivo = true;
    }
    // A failed call is a refusal like any other: the caller counts every non-empty result as one.
    try {
        const TServicioSOAP &servicio = ServicioSOAP(QStringLiteral("HTTPRIO_MES"), QStringLiteral("SaveTableRow"));
        const TNodoXML respuesta = LlamarServicioSOAP(*this, servicio, cfg("Url"), {}, [&](QXmlStreamWriter &Xml) {
            // Declared before the first element so that the elements below use it as their default
            // namespace; otherwise QXmlStreamWriter would invent a prefix for them.
            Xml.writeDefaultNamespace(servicio.EspacioNombres);
            Xml.writeStartElement(servicio.EspacioNombres, QStringLiteral("SaveTableRow"));
            Xml.writeTextElement(servicio.EspacioNombres, QStringLiteral("user"), cfg("Usuario"));
            Xml.writeTextElement(servicio.EspacioNombres, QStringLiteral("company"), cfg("Company"));
            Xml.writeTextElement(servicio.EspacioNombres, QStringLiteral("tableName"), NombreTabla);
            Xml.writeStartElement(servicio.EspacioNombres, QStringLiteral("columnValues"));
            for (const QString &linea : Columnas) {
                // Only the text before the first '=' is the name, so "Lote=A=1" gives Lote. The
                // value is then looked up by that name in the whole list, not cut from this line.
                const QString nombre = linea.section(u'=', 0, 0);
                Xml.writeStartElement(servicio.EspacioNombres, QStringLiteral("Column"));
                Xml.writeTextElement(servicio.EspacioNombres, QStringLiteral("name"), nombre);
                Xml.writeTextElement(servicio.EspacioNombres, QStringLiteral("value"), ValorLista(nombre, Columnas));
                Xml.writeEndElement();
            }
            Xml.writeEndElement();
            Xml.writeEndElement();
        });
        // The root's own text stands in when the result element is absent. Case does not matter:
        // "ok" leaves Resultado empty, "Fila duplicada" is handed on as it came, and an empty text
        // becomes a fixed error.
        const TNodoXML *resultado = respuesta.Hijo(QStringLiteral("SaveTableRowResult"));
        const QString texto = resultado ? resultado->Texto : respuesta.Texto;
        if (texto.toUpper() != u"OK")
            Resultado = texto.isEmpty() ? QStringLiteral("Error: El servicio MES no respondió") : texto;
    } catch (const Exception &error) {
        Resultado = QStringLiteral("Error: ") + error.Message();
    }
    // Placed after the catch so that a call ending in an Exception also switches the log off.
    LogMESActivo = false;
    DesactivarLog();
}

} // namespace qvn
