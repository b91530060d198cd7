// The assistant's queries: the text of a query the model wrote (cleaned and
// formatted), the result sets a conversation keeps and the text a question
// referring to them (@N) sends, and the read-only run of such a query on the
// company database, which the model's own words cannot turn into a write.
#pragma once

#include <QList>
#include <QString>

namespace qvn {

// Every line break as CR LF (a lone CR too).
QString NormalizeLineBreaks(const QString &Texto);
// Without <ins> tags, each run of white space one blank, trimmed.
QString CleanSqlText(const QString &Sql);
// CleanSqlText with each clause on its own line, its keyword in upper case
// (ON, AND and OR indented by two blanks).
QString FormatSqlText(const QString &Sql);

struct TStoredDataSet
{
    QString Id; // "@" + its number in the conversation
    QString Description;
    QString DataSetText;
};
// The stored sets the text names (@N, sorted as text, each once): each set's
// id, " | ", its question, CR LF and its rows; sets apart by a blank line;
// "" when none is stored.
QString DataSetsForReferences(const QString &Texto, const QList<TStoredDataSet> &Conjuntos);

// Runs a query the model wrote on the company database: only one SELECT or
// WITH statement, and that read-only (the engine refuses any write).
// Its rows as text, field names first, "" without rows; a refusal or a
// failure is a text beginning "Error".
QString EjecutarConsultaIA(const QString &Sql);

} // namespace qvn
