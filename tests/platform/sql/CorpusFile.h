// The statement corpus of corpus/: a file holds cases, "> statement" (continued
// on the following lines), then what it must give: "= v1 | v2" rows in order
// ("= (none)" for no row), "! text" an error containing the text, "rows n" rows
// affected, "types t1 | t2" the declared types of the columns. "@dateformat
// dd/mm/yyyy" sets the connection's date format; "@database X" switches to
// another database.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qvn::test {

struct Case
{
    int line = 0;
    QString sql;
    QStringList rows;
    bool expectRows = false;
    QString error;
    int rowsAffected = -1;
    QString types;
    QString dateFormat;
    QString database;
};

// The cases of one corpus file; a line outside a case is a test failure.
std::vector<Case> ReadCorpus(const QString &path);

// The names of the corpus files, in order.
std::vector<std::string> CorpusFiles();
// The folder holding them.
QString CorpusFolder();

} // namespace qvn::test
