/*
 * Builds one INSERT from two texts and runs it. Pares turns each text into name and value pairs,
 * and DuplicarRegistro walks the source pairs, keeps those the target table has a column for and
 * puts the target text's values over them. So a source with Codigo=1 and Nombre=X and a target B
 * with Codigo=2 insert Codigo 2 and Nombre X into B.
 */
#include <genew/modulo/DuplicacionSQL.h>

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>

namespace qvn {

namespace {

// Name=Value lines after the first one.
QList<QPair<QString, QString>> Pares(const QString &Texto)
{
    QList<QPair<QString, QString>> pares;
    const QStringList lineas = LineasDeTexto(Texto);
    for (int i = 1; i < lineas.size(); ++i) {
        const qsizetype igual = lineas[i].indexOf(QLatin1Char('='));
        // Only the first "=" splits: "Nota=a=b" gives Nota and "a=b". Lines without a name are
        // dropped, and the value keeps its blanks.
        if (igual > 0)
            pares.append({lineas[i].left(igual).trimmed(), lineas[i].mid(igual + 1)});
    }
    return pares;
}

} // namespace

QString DuplicarRegistro(const QString &Origen, const QString &Destino)
{
    const QString tabla = LineasDeTexto(Destino).value(0).trimmed();
    if (tabla.isEmpty() || !ModuloDatos)
        return {};
    const QStringList columnasTabla = LineasDeTexto(ModuloDatos->ListaCamposTabla(tabla));
    const QList<QPair<QString, QString>> cambios = Pares(Destino);
    QStringList columnas, valores;
    for (const auto &[nombre, valorOrigen] : Pares(Origen)) {
        // A name repeated in the source counts once, with its first value.
        if (!columnasTabla.contains(nombre, Qt::CaseInsensitive) || columnas.contains(nombre, Qt::CaseInsensitive))
            continue;
        QString valor = valorOrigen;
        // The last change of a name wins. A change whose name the source lacks adds no column.
        for (const auto &[cambiado, nuevo] : cambios)
            if (cambiado.compare(nombre, Qt::CaseInsensitive) == 0)
                valor = nuevo;
        columnas << nombre;
        // Quotes doubled by the one literal routine: a value never ends the literal.
        valores << Entrecomillar(valor.replace(QStringLiteral("·"), QStringLiteral("\r\n")));
    }
    if (columnas.isEmpty())
        return {};
    return EjecutarSentenciaSQL(QStringLiteral("INSERT INTO ") + tabla + QLatin1Char('(') +
                                    columnas.join(QStringLiteral(", ")) + QStringLiteral(")   VALUES (") +
                                    valores.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                {}, QStringLiteral("XML"));
}

} // namespace qvn
