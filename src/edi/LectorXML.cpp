// The XML schedule reader: one message of one article per file, its
// schedule a repeated element whose occurrences are numbered so that each
// can be read by name.
#include "FechasEDI.h"
#include "LecturaMensajesEDI.h"
#include "MapeoEDI.h"

namespace qvn {

namespace {

// Numbers the occurrences of the element (E1, E2, ...) in the text: their
// count. With an attribute to read, the tags are matched with a blank after
// the name.
int NumerarRepeticionXML(QString &Texto, const QString &Elemento, bool ConAtributo)
{
    const QString fin = ConAtributo ? QStringLiteral(" ") : QStringLiteral(">");
    const QString apertura = u'<' + Elemento + fin;
    const QString cierre = QStringLiteral("</") + Elemento + fin;
    int r = 0;
    for (qsizetype i = Texto.indexOf(apertura); i >= 0; i = Texto.indexOf(apertura)) {
        const QString numero = QString::number(++r);
        Texto.replace(i, apertura.size(), u'<' + Elemento + numero + fin);
        const qsizetype j = Texto.indexOf(cierre);
        if (j >= 0)
            Texto.replace(j, cierre.size(), QStringLiteral("</") + Elemento + numero + fin);
    }
    return r;
}

} // namespace

QString TMDOdette::ImportarMensajeXML(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                                      const QString &CodigoCliente)
{
    return LeerMensajes(QStringLiteral("Importendo Mensaje XML"), AvisoSinCantidadesEDI, &TMDOdette::LeerXML,
                        CodigoConfiguracionEDI, NombreFicheroMensaje, CodigoCliente);
}

void TMDOdette::LeerXML(TLecturaMensajesEDI &lectura)
{
    QString texto = LeerXMLMensajeEDI(lectura.NombreFichero());
    TLineaMensajeEDI l = lectura.LineaInicial();
    QString atributo;
    int repeticiones = 0;
    QStringList cantidades, fechas;
    for (const TClaveMapeo &k : lectura.Mapeo()) {
        const QString &clave = k.Clave;
        if (k.Ubicacion.isEmpty())
            continue;
        if (k.Seccion == TSeccionMapeo::Sistema) {
            if (clave == u"TipoAtributo")
                atributo = k.Ubicacion == u"Texto" ? QString() : k.Ubicacion;
            else if (clave == u"Repeticion")
                repeticiones = NumerarRepeticionXML(texto, k.Ubicacion, !atributo.isEmpty());
            continue;
        }
        if (k.Seccion == TSeccionMapeo::LineasLineas && (clave == u"Cantidad" || clave == u"FechaEntrega")) {
            QStringList &lista = clave == u"Cantidad" ? cantidades : fechas;
            for (int r = 1; r <= repeticiones; ++r)
                lista << ValorXMLEDI(texto, k.Ubicacion + QString::number(r), atributo);
            continue;
        }
        if (k.Seccion == TSeccionMapeo::LineasPie) {
            for (qsizetype i = 0; i < cantidades.size(); ++i) {
                l.Cantidad = CantidadDeTextoEDI(cantidades[i]);
                // A date missing from the list is no date: its quantity is not stored.
                l.FechaEntrega = i < fechas.size() ? FechaDeTextoEDI(fechas[i]) : TDateTime();
                if (!l.Cantidad.IsZero() && !l.FechaEntrega.IsEmpty())
                    lectura.Grabar(l);
            }
            continue;
        }
        const QString v = ValorXMLEDI(texto, k.Ubicacion, atributo);
        if (v.isEmpty())
            continue;
        if (k.Seccion == TSeccionMapeo::Cabecera) {
            lectura.ClaveCabecera(l, clave, v);
        } else if (k.Seccion == TSeccionMapeo::LineasCabecera && !TLecturaMensajesEDI::ClaveUltimoEnvio(l, clave, v)) {
            if (clave == u"CodigoAlternativo")
                l.CodigoAlternativo = v;
            else if (clave == u"CodigoEAN")
                l.CodigoEAN = v;
            else if (clave == u"SuPedido")
                l.SuPedido = v;
            else if (clave == u"PuntoDescarga")
                l.PuntoDescarga = v;
        }
    }
}

} // namespace qvn
