/*
 * Parses the side files into "name=value" lists. Files are read as lines, an unreadable one giving
 * none, and the parsers skip lines they cannot use, so bad input shortens a map but raises no
 * error here.
 */
#include "MapasServicio.h"

#include "EstructuraTablas.h"

#include <QDir>
#include <QRegularExpression>

namespace qvn {

MapaClavesForaneas CargarClavesForaneas(const QStringList &Lineas)
{
    MapaClavesForaneas Mapa;
    for (const QString &Linea : Lineas) {
        const qsizetype Barra = Linea.indexOf(u'|');
        if (Linea.trimmed().isEmpty() || Barra < 0)
            continue;
        const QString Nombre = Linea.left(Barra);
        const QString Valor = Linea.mid(Barra + 1);
        const QString Tablas = Valor.section(u'|', 0, 0);
        const QString Extras = Valor.section(u'|', 1, 1);
        // With a single table the extra text is stored under the field's name; with several it is
        // stored under each table's name.
        if (!Tablas.contains(u',')) {
            Mapa.ClavesForaneas << Nombre + u'=' + Tablas;
            if (!Extras.isEmpty())
                Mapa.OpcionesClavesForaneas << Nombre + u'=' + Extras;
            continue;
        }
        const QStringList ListaExtras = Extras.split(u',');
        // A "*." field also keeps its first extra under its own name, besides the entries by
        // table.
        if (Nombre.startsWith(QStringLiteral("*.")) && !ListaExtras.value(0).isEmpty())
            Mapa.OpcionesClavesForaneas << Nombre + u'=' + ListaExtras.value(0);
        const QStringList ListaTablas = Tablas.split(u',');
        for (qsizetype j = 0; j < ListaTablas.size(); ++j) {
            const QString &Tabla = ListaTablas[j];
            // An empty table name is skipped but still uses up its position, so later tables keep
            // their own extras.
            if (Tabla.isEmpty())
                continue;
            Mapa.ClavesForaneas << Nombre + u'=' + Tabla;
            // A table without an extra of its own takes the whole extras text: "A.B|T1,T2|X" gives
            // T1=X and T2=X.
            if (!ListaExtras.value(j).isEmpty())
                Mapa.OpcionesClavesForaneas << Tabla + u'=' + ListaExtras.value(j);
            else if (!Extras.isEmpty())
                Mapa.OpcionesClavesForaneas << Tabla + u'=' + Extras;
        }
    }
    return Mapa;
}

QStringList LeerLineasArchivo(const QString &Ruta)
{
    QString Texto;
    if (!LeerArchivoEstructura(Ruta, Texto))
        return {};
    return LineasEstructura(Texto);
}

MapaClavesForaneas CargarClavesForaneasDeCarpeta(const QString &Carpeta)
{
    const QDir Dir(Carpeta);
    return CargarClavesForaneas(LeerLineasArchivo(Dir.filePath(QStringLiteral("FORGKEYS.TXT"))) +
                                LeerLineasArchivo(Dir.filePath(QStringLiteral("FORGKEYS.ESP"))));
}

QStringList EntradasMapaAyuda(const QStringList &Lineas)
{
    static const QRegularExpression Blancos(QStringLiteral("\\s+"));
    QStringList Entradas;
    for (const QString &Linea : Lineas) {
        const QStringList Palabras = Linea.split(Blancos, Qt::SkipEmptyParts);
        if (Palabras.size() < 3)
            continue;
        // The first word is dropped, so "1 My_Topic a_b" gives "My Topic=a b".
        Entradas << QString(Palabras[1] + u'=' + Palabras[2]).replace(u'_', u' ');
    }
    return Entradas;
}

} // namespace qvn
