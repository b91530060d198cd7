/*
 * Turns the text of a message file into a flat list of units and picks values out of them by the
 * locations of a mapping. One function per syntax cuts the decoded text into TUnidadEDI;
 * LeerMapeoEDI parses the mapping into TClaveMapeo entries. AplicarMapeoEDI then joins the two
 * lists, with a Valor function that reads the positions as the syntax needs and an Accion supplied
 * by the caller. XML messages skip the units: ValorXMLEDI looks a value up in the text itself.
 * Nothing is kept between calls.
 */
#include "MapeoEDI.h"

#include <genew/data/ConsultaXML.h>
#include <genew/data/Funciones.h>
#include <platform/os/TextEncoding.h>
#include <platform/rtl/Exceptions.h>

#include <QFile>
#include <QXmlStreamReader>

namespace qvn {

namespace {

// The match is exact and case-sensitive. An unknown header returns Actual, so the key lines after
// it still count for the section before it.
TSeccionMapeo SeccionMapeoEDI(const QString &Linea, TSeccionMapeo Actual)
{
    static const std::pair<const char16_t *, TSeccionMapeo> secciones[] = {
        {u"[SISTEMA]", TSeccionMapeo::Sistema},
        {u"[CABECERA]", TSeccionMapeo::Cabecera},
        {u"[LINEAS_CABECERA]", TSeccionMapeo::LineasCabecera},
        {u"[LINEAS_LINEAS]", TSeccionMapeo::LineasLineas},
        {u"[LINEAS_PIE]", TSeccionMapeo::LineasPie},
        {u"[LINEAS]", TSeccionMapeo::Lineas},
        {u"[PIE]", TSeccionMapeo::Pie},
    };
    for (const auto &[nombre, seccion] : secciones)
        if (Linea == QStringView(nombre))
            return seccion;
    return Actual;
}

// The service characters of an interchange: those of its UNA segment, else
// the standard ones.
struct TSeparadoresEDIFACT
{
    QChar Componente = u':';
    QChar Elemento = u'+';
    QChar Liberacion = u'?';
    QChar Terminador = u'\'';
    // False when the UNA segment has a blank in the release position; the cutting functions then
    // treat every character literally.
    bool ConLiberacion = true;
};

// The text cut at Separador wherever it is not released; the parts keep
// their release characters.
QStringList PartirLiberadoEDIFACT(QStringView Texto, QChar Separador, const TSeparadoresEDIFACT &Sep)
{
    QStringList partes;
    QString actual;
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        const QChar c = Texto[i];
        // A release character protects whatever follows it, itself included. As the last character
        // of the text it has nothing to protect and is kept as plain data.
        if (Sep.ConLiberacion && c == Sep.Liberacion && i + 1 < Texto.size()) {
            actual += c;
            actual += Texto[++i];
        } else if (c == Separador) {
            partes << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    // The last part is added even when empty, so "A'" gives "A" and "". SegmentosEDIFACT relies on
    // that empty part to end a line.
    partes << actual;
    return partes;
}

QString SinLiberacionEDIFACT(const QString &Texto, const TSeparadoresEDIFACT &Sep)
{
    if (!Sep.ConLiberacion || !Texto.contains(Sep.Liberacion))
        return Texto;
    QString limpio;
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        if (Texto[i] == Sep.Liberacion && i + 1 < Texto.size())
            ++i;
        limpio += Texto[i];
    }
    return limpio;
}

} // namespace

int TClaveMapeo::PosicionOpcional(int i) const
{
    bool ok = false;
    const int valor = i < Posiciones.size() ? Posiciones[i].toInt(&ok) : 0;
    return ok ? valor : -1;
}

// A negative number is refused as well, since PosicionOpcional uses -1 as its mark for a missing
// position. Zero passes, and Valor and Caracteres answer it with an empty string.
int TClaveMapeo::Posicion(int i) const
{
    const int valor = PosicionOpcional(i);
    if (valor < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Posiciones.value(i)));
    return valor;
}

QList<TClaveMapeo> LeerMapeoEDI(const QString &Instrucciones)
{
    QList<TClaveMapeo> mapeo;
    TSeccionMapeo seccion = TSeccionMapeo::Ninguna;
    for (const QString &bruta : LineasDeTexto(Instrucciones)) {
        const QString linea = bruta.trimmed();
        if (linea.isEmpty())
            continue;
        if (linea.startsWith(u'[')) {
            seccion = SeccionMapeoEDI(linea, seccion);
            continue;
        }
        // Only the first "=" separates, so a location may contain others. Key lines ahead of any
        // known header stay in section Ninguna.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        TClaveMapeo clave;
        clave.Seccion = seccion;
        clave.Clave = linea.left(igual).trimmed();
        clave.Ubicacion = linea.mid(igual + 1).trimmed();
        clave.Posiciones = clave.Ubicacion.split(u'.');
        // "DTM+137.2.2" leaves the tag "DTM+137" and the positions "2" and "2". Splitting yields
        // at least one part even for an empty location, so there is a first one to take.
        clave.Etiqueta = clave.Posiciones.takeFirst();
        mapeo << clave;
    }
    return mapeo;
}

QString TUnidadEDI::Valor(int Elemento, int Componente) const
{
    if (Elemento < 1 || Elemento > Elementos.size())
        return {};
    const QStringList &componentes = Elementos[Elemento - 1];
    return Componente >= 1 && Componente <= componentes.size() ? componentes[Componente - 1] : QString();
}

QString TUnidadEDI::Caracteres(int Inicio, int Longitud) const
{
    // A negative length is ruled out here because mid() would take it as "up to the end". A range
    // running past the end of the record is cut short: start 6, length 3 reads indexes 5 to 7, or
    // as many of them as exist.
    return Inicio < 1 || Longitud < 0 ? QString() : Texto.mid(Inicio - 1, Longitud);
}

QString LeerArchivoMensajeEDI(const QString &NombreArchivo)
{
    QFile archivo(NombreArchivo);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se ha podido abrir el fichero ") + NombreArchivo);
    return DecodeUtf8OrWindows1252(archivo.readAll());
}

QString LeerXMLMensajeEDI(const QString &NombreArchivo)
{
    const QString texto = LeerArchivoMensajeEDI(NombreArchivo);
    QXmlStreamReader lector(texto);
    // The scan can stop at the root element, because a DTD may only stand before it. A parse error
    // also ends the loop, and the text is then returned as it is.
    while (!lector.atEnd() && lector.readNext() != QXmlStreamReader::StartElement)
        if (lector.tokenType() == QXmlStreamReader::DTD)
            throw EConvertError(QStringLiteral("¡El mensaje ") + NombreArchivo +
                                QStringLiteral(" declara un tipo de documento (DTD) y no se lee!"));
    return texto;
}

QStringList LineasMensajeEDI(const QString &Texto)
{
    return LineasDeTexto(Texto);
}

QList<TUnidadEDI> SegmentosEDIFACT(const QString &Texto)
{
    QStringList lineas = LineasMensajeEDI(Texto);
    TSeparadoresEDIFACT sep;
    // A UNA segment is nine characters long: the tag at 0 to 2 and the service characters from 3
    // to 8, of which 5 and 7 are not used.
    if (!lineas.isEmpty() && lineas.first().startsWith(QLatin1String("UNA")) && lineas.first().size() >= 9) {
        const QString una = lineas.first();
        sep.Componente = una[3];
        sep.Elemento = una[4];
        sep.Liberacion = una[6];
        sep.ConLiberacion = una[6] != u' ';
        sep.Terminador = una[8];
        // The line itself stays in the list, even if now empty, so that Linea keeps counting file
        // lines.
        lineas.first().remove(0, 9);
    }
    QList<TUnidadEDI> segmentos;
    for (int l = 0; l < lineas.size(); ++l) {
        for (const QString &segmento : PartirLiberadoEDIFACT(lineas[l], sep.Terminador, sep)) {
            if (segmento.isEmpty())
                break;
            TUnidadEDI unidad;
            unidad.Linea = l;
            QStringList textos;
            // Cuts go from the outside in, with release characters kept until the component level.
            // "LIN+1++A?+B:EN" gives the elements LIN, 1, an empty one, and the pair "A+B" and
            // "EN", so Valor(4, 1) is "A+B".
            for (const QString &elemento : PartirLiberadoEDIFACT(segmento, sep.Elemento, sep)) {
                QStringList componentes;
                for (const QString &componente : PartirLiberadoEDIFACT(elemento, sep.Componente, sep))
                    componentes << SinLiberacionEDIFACT(componente, sep);
                textos << componentes.join(u':');
                unidad.Elementos << componentes;
            }
            // Rebuilt with the standard ":" and "+", whatever the UNA segment declares, so mapping
            // tags such as "DTM+137" match in either case.
            unidad.Texto = textos.join(u'+');
            segmentos << unidad;
        }
    }
    return segmentos;
}

QList<TUnidadEDI> SegmentosX12(const QString &Texto)
{
    QList<TUnidadEDI> segmentos;
    const QStringList lineas = LineasMensajeEDI(Texto);
    for (int l = 0; l < lineas.size(); ++l) {
        for (const QString &segmento : lineas[l].split(u'~')) {
            if (segmento.isEmpty())
                break;
            TUnidadEDI unidad{segmento, {}, l};
            for (const QString &elemento : segmento.split(u'*'))
                unidad.Elementos << QStringList{elemento};
            segmentos << unidad;
        }
    }
    return segmentos;
}

QList<TUnidadEDI> RegistrosVDA(const QString &Texto)
{
    QStringList lineas = LineasMensajeEDI(Texto);
    // A file without line breaks of 300 characters becomes records of 128, 128 and 44. Linea then
    // holds the record's index, not a file line.
    if (lineas.size() == 1) {
        const QString linea = lineas.takeFirst();
        for (qsizetype i = 0; i < linea.size(); i += 128)
            lineas << linea.mid(i, 128);
    }
    QList<TUnidadEDI> registros;
    for (int l = 0; l < lineas.size(); ++l)
        registros << TUnidadEDI{lineas[l], {}, l};
    return registros;
}

QList<TUnidadEDI> RegistrosNexMart(const QString &Texto)
{
    QList<TUnidadEDI> registros;
    const QStringList lineas = LineasMensajeEDI(Texto);
    for (int l = 0; l < lineas.size(); ++l) {
        for (QString registro : lineas[l].split(u'\'')) {
            // Tested before the leading characters are dropped, so a record made only of such
            // characters does not end the line; it becomes a unit with empty text.
            if (registro.isEmpty())
                break;
            qsizetype inicio = 0;
            while (inicio < registro.size() && !registro[inicio].isLetterOrNumber())
                ++inicio;
            registro.remove(0, inicio);
            TUnidadEDI unidad{registro, {}, l};
            for (const QString &campo : registro.split(u';'))
                unidad.Elementos << QStringList{campo};
            registros << unidad;
        }
    }
    return registros;
}

void AplicarMapeoEDI(const QList<TUnidadEDI> &Unidades, const QList<TClaveMapeo> &Mapeo,
                     const std::function<QString(const TUnidadEDI &, const TClaveMapeo &)> &Valor,
                     const std::function<void(const TUnidadEDI &, const TClaveMapeo &, const QString &)> &Accion)
{
    // Units go outside and keys inside, so actions follow the file's order and a key fires again
    // for each unit that matches. Valor runs only after the tag matches, so a bad position raises
    // its error only once such a unit turns up. An empty tag matches every unit.
    for (const TUnidadEDI &unidad : Unidades)
        for (const TClaveMapeo &clave : Mapeo) {
            if (!unidad.Empieza(clave.Etiqueta))
                continue;
            const QString valor = Valor(unidad, clave);
            if (!valor.isEmpty())
                Accion(unidad, clave, valor);
        }
}

QString ValorElementoEDI(const TUnidadEDI &Unidad, const TClaveMapeo &Clave)
{
    return Unidad.Valor(Clave.Posicion(0), Clave.Posicion(1));
}

QString ValorCaracteresEDI(const TUnidadEDI &Unidad, const TClaveMapeo &Clave)
{
    // A field holding only blanks is trimmed to nothing, and AplicarMapeoEDI then skips its
    // action.
    return Unidad.Caracteres(Clave.Posicion(0), Clave.Posicion(1)).trimmed();
}

QString ValorCampoEDI(const TUnidadEDI &Unidad, const TClaveMapeo &Clave)
{
    // Each NexMart field is stored as a single component, hence the fixed 1. The tag's own field
    // counts as position 1.
    return Unidad.Valor(Clave.Posicion(0), 1);
}

QString ValorXMLEDI(const QString &Texto, const QString &Elemento, const QString &Atributo)
{
    return GetValorAtributoXML({}, Texto, Elemento, Atributo.isEmpty() ? QStringLiteral("Texto") : Atributo, {}, {}, 0);
}

} // namespace qvn
