/*
 * Turns a corpus text file into a list of cases, and finds the files to read. Reading is a single
 * pass, line by line: a statement line opens a case, the result lines after it fill in the last
 * case opened, and the directives change settings that later cases copy. A line that fits nowhere
 * is reported as a test failure with its file and number, and reading goes on, so one run shows
 * every such line.
 */
#include "CorpusFile.h"

#include <support/TempFolder.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

namespace qvn::test {

std::vector<Case> ReadCorpus(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << path.toStdString() << ": cannot be opened: " << file.errorString().toStdString();
        return {};
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<Case> cases;
    // In force until a directive replaces them. A case copies both when its statement line is
    // read, so a directive placed after a statement leaves that case as it was.
    QString dateFormat = QStringLiteral("mm/dd/yyyy");
    QString database = QStringLiteral("Empresa");
    int number = 0;
    bool inStatement = false;
    // A result line belongs to the case above it: before the first there is none to give it to.
    const auto current = [&]() -> Case * {
        if (cases.empty()) {
            ADD_FAILURE() << path.toStdString() << ":" << number << ": result line before the first statement";
            return nullptr;
        }
        return &cases.back();
    };
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        const bool result = line.startsWith(QLatin1String("= ")) || line == QLatin1String("=") ||
                            line.startsWith(QLatin1String("! ")) || line.startsWith(QLatin1String("rows ")) ||
                            line.startsWith(QLatin1String("types "));
        Case *c = nullptr;
        // Past this point c is set for every kind of result line, so the branches below use it
        // without a check; a stray result line has been reported and is skipped.
        if (result && !(c = current()))
            continue;
        if (line.startsWith(QLatin1String("> "))) {
            // This c hides the pointer outside. The vector holds a copy, so continuation lines
            // must go through cases.back().
            Case c;
            c.line = number;
            c.sql = line.mid(2);
            c.dateFormat = dateFormat;
            c.database = database;
            cases.push_back(c);
            inStatement = true;
        } else if (line.startsWith(QLatin1String("= ")) || line == QLatin1String("=")) {
            inStatement = false;
            c->expectRows = true;
            // A bare "=" gives an empty row text, as mid(2) starts past its end. "(none)" adds no
            // row but leaves expectRows set, so the case still has its rows compared.
            const QString row = line.mid(2);
            if (row != QLatin1String("(none)"))
                c->rows << row;
        } else if (line.startsWith(QLatin1String("! "))) {
            inStatement = false;
            c->error = line.mid(2);
        } else if (line.startsWith(QLatin1String("rows "))) {
            inStatement = false;
            c->rowsAffected = line.mid(5).toInt();
        } else if (line.startsWith(QLatin1String("types "))) {
            inStatement = false;
            c->types = line.mid(6);
        } else if (line.startsWith(QLatin1String("@dateformat "))) {
            inStatement = false;
            dateFormat = line.mid(12).trimmed();
        } else if (line.startsWith(QLatin1String("@database "))) {
            inStatement = false;
            database = line.mid(10).trimmed();
        } else if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) {
            // A blank or '#' line also ends the statement, so neither can stand inside one: plain
            // text after it is outside a case.
            inStatement = false;
        } else if (inStatement) {
            cases.back().sql += QLatin1Char('\n') + line;
        } else {
            ADD_FAILURE() << path.toStdString() << ":" << number << ": line outside a case";
        }
    }
    return cases;
}

QString CorpusFolder()
{
    return SourceDir() + QStringLiteral("/tests/platform/sql/corpus");
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    const QDir dir(CorpusFolder());
    // Names come without their folder, sorted, which keeps the order of the tests made from them
    // steady.
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        files.push_back(name.toStdString());
    return files;
}

} // namespace qvn::test
