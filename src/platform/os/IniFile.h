// Our own INI file reader and writer. Section and key names are kept byte for
// byte ("Configuración" stays as written) and matched without regard to case;
// files are read as UTF-8 or, when not valid UTF-8, as Windows-1252, and
// written as UTF-8 without BOM, keeping the file's line ends and the lines
// not touched.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

class IniFile
{
public:
    // Loads the file when it exists; a missing file is an empty INI file.
    explicit IniFile(QString path);

    const QString &Path() const { return path_; }
    bool Loaded() const { return loaded_; }

    bool SectionExists(const QString &section) const;
    // The value (blanks around it and one pair of enclosing quotes removed), or
    // the default when the section or key is missing.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    QStringList Sections() const;

    // Replaces the key's line in place, adds the key at the end of its section,
    // or adds the section at the end of the file. Changes stay in memory until Save().
    void WriteString(const QString &section, const QString &key, const QString &value);
    void AppendLine(const QString &line);

    const QStringList &Lines() const { return lines_; }
    // Writes the file, creating it when missing; false with the reason on failure.
    bool Save(QString *error = nullptr) const;

private:
    int FindSection(const QString &section) const;
    int SectionEnd(int header) const;
    int FindKey(int header, const QString &key) const;

    QString path_;
    QStringList lines_;
    QString lineEnd_ = QStringLiteral("\r\n");
    bool loaded_ = false;
    bool unreadable_ = false;
};

} // namespace qvn
