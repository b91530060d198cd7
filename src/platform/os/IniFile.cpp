#include "IniFile.h"

#include "Paths.h"
#include "TextEncoding.h"

#include <QFile>
#include <QSaveFile>

namespace qvn {

namespace {

bool IsHeader(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool SameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path))
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable_ = file.exists();
        return;
    }
    loaded_ = true;
    const QString text = DecodeUtf8OrWindows1252(file.readAll());
    if (text.isEmpty())
        return;
    if (!text.contains(QLatin1String("\r\n")) && text.contains(QLatin1Char('\n')))
        lineEnd_ = QStringLiteral("\n");
    lines_ = text.split(QLatin1Char('\n'));
    if (lines_.last().isEmpty())
        lines_.removeLast();
    for (QString &line : lines_)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
}

int IniFile::FindSection(const QString &section) const
{
    QString name;
    for (int i = 0; i < lines_.size(); ++i)
        if (IsHeader(lines_[i], &name) && SameName(name, section.trimmed()))
            return i;
    return -1;
}

int IniFile::SectionEnd(int header) const
{
    int i = header + 1;
    while (i < lines_.size() && !IsHeader(lines_[i]))
        ++i;
    return i;
}

int IniFile::FindKey(int header, const QString &key) const
{
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const QString &line = lines_[i];
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.trimmed().startsWith(QLatin1Char(';')) && SameName(line.left(eq).trimmed(), key.trimmed()))
            return i;
    }
    return -1;
}

bool IniFile::SectionExists(const QString &section) const
{
    return FindSection(section) >= 0;
}

QStringList IniFile::Sections() const
{
    QStringList result;
    QString name;
    for (const QString &line : lines_)
        if (IsHeader(line, &name))
            result.append(name);
    return result;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int header = FindSection(section);
    const int line = header < 0 ? -1 : FindKey(header, key);
    if (line < 0)
        return defaultValue;
    const QString &text = lines_[line];
    QString value = text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + QLatin1Char('=') + value;
    const int header = FindSection(section);
    if (header < 0) {
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.append(entry);
        return;
    }
    const int line = FindKey(header, key);
    if (line >= 0) {
        lines_[line] = entry;
        return;
    }
    int insertAt = SectionEnd(header);
    while (insertAt > header + 1 && lines_[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    lines_.insert(insertAt, entry);
}

void IniFile::AppendLine(const QString &line)
{
    lines_.append(line);
}

bool IniFile::Save(QString *error) const
{
    if (unreadable_) {
        // Writing would replace contents we never saw.
        if (error)
            *error = QStringLiteral("no se puede leer el archivo ") + path_;
        return false;
    }
    // A new file gets the data files' mode; the save keeps an existing file's.
    if (!CreateDataFile(path_)) {
        if (error)
            *error = QStringLiteral("no se puede crear el archivo ") + path_;
        return false;
    }
    QSaveFile file(path_);
    QByteArray bytes;
    for (const QString &line : lines_)
        bytes += (line + lineEnd_).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("no se puede escribir el archivo ") + path_ + QStringLiteral(" (") +
                     file.errorString() + QLatin1Char(')');
        return false;
    }
    return true;
}

} // namespace qvn
