// Runs the statement corpus: each file of corpus/ against a fresh data folder.
// A file holds cases: "> statement" (continued on the following lines), then
// what it must give: "= v1 | v2" rows in order ("= (none)" for no row),
// "! text" an error containing the text, "rows n" rows affected, "types t1 | t2"
// the declared types of the columns. "@dateformat dd/mm/yyyy" sets the
// connection's date format; "@database X" switches to another database.
#include "SqlEngine.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace qvn::sql;

namespace {

QString Render(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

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

std::vector<Case> ReadCorpus(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<Case> cases;
    QString dateFormat = QStringLiteral("mm/dd/yyyy");
    QString database = QStringLiteral("Empresa");
    int number = 0;
    bool inStatement = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        if (line.startsWith(QLatin1String("> "))) {
            Case c;
            c.line = number;
            c.sql = line.mid(2);
            c.dateFormat = dateFormat;
            c.database = database;
            cases.push_back(c);
            inStatement = true;
        } else if (line.startsWith(QLatin1String("= ")) || line == QLatin1String("=")) {
            inStatement = false;
            cases.back().expectRows = true;
            const QString row = line.mid(2);
            if (row != QLatin1String("(none)"))
                cases.back().rows << row;
        } else if (line.startsWith(QLatin1String("! "))) {
            inStatement = false;
            cases.back().error = line.mid(2);
        } else if (line.startsWith(QLatin1String("rows "))) {
            inStatement = false;
            cases.back().rowsAffected = line.mid(5).toInt();
        } else if (line.startsWith(QLatin1String("types "))) {
            inStatement = false;
            cases.back().types = line.mid(6);
        } else if (line.startsWith(QLatin1String("@dateformat "))) {
            inStatement = false;
            dateFormat = line.mid(12).trimmed();
        } else if (line.startsWith(QLatin1String("@database "))) {
            inStatement = false;
            database = line.mid(10).trimmed();
        } else if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) {
            inStatement = false;
        } else if (inStatement) {
            cases.back().sql += QLatin1Char('\n') + line;
        } else {
            ADD_FAILURE() << path.toStdString() << ":" << number << ": line outside a case";
        }
    }
    return cases;
}

class Corpus : public ::testing::TestWithParam<std::string>
{
};

TEST_P(Corpus, Runs)
{
    const QString path =
        qvn::test::SourceDir() + QStringLiteral("/tests/platform/sql/corpus/") + QString::fromStdString(GetParam());
    qvn::test::TempFolder folder;
    Engine &engine = Engine::Instance();
    engine.SetDataFolder(folder.Path());
    for (const char *db : {"Empresa", "General", "Modelo"})
        engine.CreateDatabase(QString::fromLatin1(db));
    for (const Case &c : ReadCorpus(path)) {
        const std::string where = GetParam() + ":" + std::to_string(c.line) + ": " + c.sql.toStdString();
        ConnectionOptions options;
        options.dateFormat = c.dateFormat;
        QStringList rows;
        QStringList types;
        int affected = -1;
        try {
            auto connection = engine.Open(c.database, options);
            auto statement = connection->Prepare(c.sql);
            statement->Execute();
            for (int i = 0; i < statement->ColumnCount(); ++i)
                types << statement->Column(i).declaredType;
            while (statement->Next()) {
                QStringList values;
                for (int i = 0; i < statement->ColumnCount(); ++i)
                    values << Render(statement->Value(i));
                rows << values.join(QStringLiteral(" | "));
            }
            affected = statement->RowsAffected();
        } catch (const SqlError &e) {
            if (c.error.isEmpty())
                ADD_FAILURE() << where << "\n  failed: " << e.what();
            else
                EXPECT_TRUE(e.text().contains(c.error)) << where << "\n  error: " << e.what();
            continue;
        }
        if (!c.error.isEmpty()) {
            ADD_FAILURE() << where << "\n  succeeded, expected error " << c.error.toStdString();
            continue;
        }
        if (c.expectRows) {
            EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(), c.rows.join(QLatin1Char('\n')).toStdString())
                << where;
        }
        if (c.rowsAffected >= 0) {
            EXPECT_EQ(affected, c.rowsAffected) << where;
        }
        if (!c.types.isEmpty()) {
            EXPECT_EQ(types.join(QStringLiteral(" | ")).toStdString(), c.types.toStdString()) << where;
        }
    }
    engine.CloseAll();
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    const QDir dir(qvn::test::SourceDir() + QStringLiteral("/tests/platform/sql/corpus"));
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        files.push_back(name.toStdString());
    return files;
}

std::string CaseName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name = info.param.substr(0, info.param.find('.'));
    for (char &ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(CorpusFiles()), CaseName);
