/*
 * Handles the text of model-written queries, the lookup of stored result sets and the guarded run
 * of a query. Tidying and layout build on each other: the layout starts from the tidied one-line
 * text and breaks it at the clause keywords. The lookup turns the @N marks of a question into the
 * sets they name. Nothing here keeps state between calls beyond the compiled patterns.
 */
#include "ConsultasIA.h"

#include <genew/core/ServicioSQL.h>
#include <genew/informes/Geneusql.h>
#include <platform/rtl/Textos.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace qvn {

QString NormalizeLineBreaks(const QString &Texto)
{
    QString texto = Texto;
    // CR LF shrinks to LF first; otherwise its CR would become a second break and one line end
    // would count as two.
    texto.replace(CRLF, QStringLiteral("\n")).replace(u'\r', u'\n');
    return texto.replace(u'\n', CRLF);
}

QString CleanSqlText(const QString &Sql)
{
    static const QRegularExpression ins(QStringLiteral("</?ins\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    QString texto = Sql;
    // Tags go before the blanks are collapsed, since a removed tag can leave blanks on both sides
    // of it.
    return texto.remove(ins).replace(blancos, QStringLiteral(" ")).trimmed();
}

QString FormatSqlText(const QString &Sql)
{
    // Applied in list order to text with single blanks. "SELECT a FROM t WHERE x = 1 AND y = 2"
    // becomes four lines: SELECT a, FROM t, WHERE x = 1 and the indented AND y = 2.
    static const QList<std::pair<QRegularExpression, QString>> clausulas = [] {
        QList<std::pair<QRegularExpression, QString>> lista;
        for (const auto &[patron, sustituto] : {std::pair{"SELECT", "SELECT "},
                                                {"FROM", "FROM "},
                                                {"WHERE", "WHERE "},
                                                {"GROUP\\s+BY", "GROUP BY "},
                                                {"HAVING", "HAVING "},
                                                {"ORDER\\s+BY", "ORDER BY "},
                                                {"INNER\\s+JOIN", "INNER JOIN "},
                                                {"LEFT\\s+JOIN", "LEFT JOIN "},
                                                {"RIGHT\\s+JOIN", "RIGHT JOIN "},
                                                {"FULL\\s+JOIN", "FULL JOIN "},
                                                {"JOIN", "JOIN "},
                                                {"ON", "  ON "},
                                                {"AND", "  AND "},
                                                {"OR", "  OR "}})
            // A qualified JOIN (INNER, LEFT, RIGHT, FULL) is already on its line: the JOIN rule leaves it whole.
            lista.append(
                {QRegularExpression(QStringLiteral("(?<!INNER|LEFT|RIGHT|FULL)\\s+%1\\s+").arg(QLatin1String(patron)),
                                    QRegularExpression::CaseInsensitiveOption),
                 CRLF + QLatin1String(sustituto)});
        return lista;
    }();
    QString texto = CleanSqlText(Sql);
    for (const auto &[patron, sustituto] : clausulas)
        texto.replace(patron, sustituto);
    return texto.trimmed();
}

QString DataSetsForReferences(const QString &Texto, const QList<TStoredDataSet> &Conjuntos)
{
    static const QRegularExpression referencia(QStringLiteral("@\\d+"));
    QStringList referencias;
    for (auto it = referencia.globalMatch(Texto); it.hasNext();) {
        const QString r = it.next().captured(0);
        if (!referencias.contains(r, Qt::CaseInsensitive))
            referencias.append(r);
    }
    // Text order, not number order: for "@2, @10, @2" the list is @10, @2.
    std::sort(referencias.begin(), referencias.end(),
              [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    QStringList partes;
    for (const QString &r : referencias) {
        const auto conjunto = std::find_if(Conjuntos.begin(), Conjuntos.end(), [&r](const TStoredDataSet &C) {
            return C.Id.compare(r, Qt::CaseInsensitive) == 0;
        });
        // An id without a stored set is skipped silently; PrepararPregunta puts a notice in place
        // of a wholly empty result.
        if (conjunto != Conjuntos.end())
            partes.append(conjunto->Id + QStringLiteral(" | ") + conjunto->Description + CRLF + conjunto->DataSetText);
    }
    return partes.join(CRLF + CRLF);
}

QString EjecutarConsultaIA(const QString &Sql)
{
    // First of two barriers: the statement is checked here and then run with SoloLectura. The
    // refusal begins with "Error" because ExecuteRequest and EjecutarConsulta recognise failures
    // by that prefix.
    if (!EsSentenciaConsulta(Sql))
        return QStringLiteral("Error: solo se ejecutan consultas de lectura (SELECT).");
    return EjecutarSentenciaSQL(Sql, QString(), QStringLiteral("Query,FieldNamesON,SoloLectura,Silenciosa"));
}

} // namespace qvn
