/*
 * Maps registry calls onto INI files: the root's name picks the file, the normalised key path the
 * section, and a prefix on each value its type. A TRegistry object holds just its root and its
 * open key; every operation builds a new IniFile, so no values are cached between calls. The
 * folder is one setting for the whole process, so changing it also redirects objects that already
 * exist.
 */
#include "Registry.h"

#include "IniFile.h"

#include <platform/rtl/Exceptions.h>

#include <QDir>
#include <QStandardPaths>

namespace qvn {

namespace {

// Default passed to ReadString to recognise a missing value. Values written by this class begin
// with a type prefix, so none of them can equal it.
const QString kAusente = QStringLiteral("\x01");

// A static inside the function is built on first use, whatever the order in which other files'
// globals are initialised. Empty means the default folder.
QString &Carpeta()
{
    static QString carpeta;
    return carpeta;
}

// The section of a key path; the root's own values sit under "[\\]".
QString Ruta(QString Key)
{
    // Both kinds of slash are accepted and the outer ones dropped, so that "/Uno/Dos/" and
    // "Uno\Dos" name the same section.
    Key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (Key.startsWith(QLatin1Char('\\')))
        Key.remove(0, 1);
    while (Key.endsWith(QLatin1Char('\\')))
        Key.chop(1);
    return Key.isEmpty() ? QStringLiteral("\\") : Key;
}

// Line breaks and backslashes of a text value are escaped: a value is one line.
QString Escapar(const QString &Texto)
{
    QString r;
    r.reserve(Texto.size());
    for (const QChar c : Texto) {
        if (c == u'\\')
            r += QLatin1String("\\\\");
        else if (c == u'\r')
            r += QLatin1String("\\r");
        else if (c == u'\n')
            r += QLatin1String("\\n");
        else
            r += c;
    }
    return r;
}

// Undoes Escapar from left to right in a single pass. Separate replacements would go wrong on a
// stored \\n, which must give a backslash and an n, not a line break. A backslash before any other
// character yields that character, and a lone one at the end is kept.
QString Desescapar(const QString &Texto)
{
    QString r;
    r.reserve(Texto.size());
    for (int i = 0; i < Texto.size(); ++i) {
        if (Texto[i] != u'\\' || i + 1 == Texto.size()) {
            r += Texto[i];
            continue;
        }
        const QChar c = Texto[++i];
        r += c == u'r' ? QChar(u'\r') : c == u'n' ? QChar(u'\n') : c;
    }
    return r;
}

} // namespace

QString RegistryFolder()
{
    if (!Carpeta().isEmpty())
        return Carpeta();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("qvnpedidos/registro"));
}

void SetRegistryFolder(const QString &Folder)
{
    Carpeta() = Folder;
}

std::optional<QString> TRegistry::RootKeyByName(const QString &Name)
{
    static const QStringList raices = {QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_USER"),
                                       QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_USERS"),
                                       QStringLiteral("HKEY_CURRENT_CONFIG")};
    if (raices.contains(Name))
        return Name;
    return std::nullopt;
}

TRegistry::TRegistry(const QString &RootKey) : root_(RootKey), key_(Ruta({}))
{}

QString TRegistry::File() const
{
    return QDir(RegistryFolder()).filePath(root_ + QStringLiteral(".ini"));
}

void TRegistry::CloseKey()
{
    key_ = Ruta({});
}

bool TRegistry::KeyExists(const QString &Key) const
{
    return IniFile(File()).SectionExists(Ruta(Key));
}

// Key is always taken from the root, not from the open key. Whenever the result is false key_
// stays as it was, so a key opened earlier remains open.
bool TRegistry::OpenKey(const QString &Key, bool CanCreate)
{
    const QString ruta = Ruta(Key);
    // The root counts as existing even before its file or section does.
    if (ruta == u'\\' || KeyExists(ruta)) {
        key_ = ruta;
        return true;
    }
    if (!CanCreate)
        return false;
    if (!QDir().mkpath(RegistryFolder()))
        return false;
    IniFile ini(File());
    // The empty section is saved at once, so KeyExists finds the key before it holds any value.
    ini.AppendLine(QLatin1Char('[') + ruta + QLatin1Char(']'));
    if (!ini.Save())
        return false;
    key_ = ruta;
    return true;
}

// Returns the text after the type: "dword:12" read as "dword" gives "12". A missing value and one
// of another type raise the same EConvertError.
QString TRegistry::Raw(const QString &Name, const QString &Type) const
{
    const QString linea = IniFile(File()).ReadString(key_, Name, kAusente);
    if (linea == kAusente)
        throw EConvertError(QStringLiteral("Invalid data type for '%1'").arg(Name));
    if (!linea.startsWith(Type + QLatin1Char(':')))
        throw EConvertError(QStringLiteral("Invalid data type for '%1'").arg(Name));
    return linea.mid(Type.size() + 1);
}

bool TRegistry::ValueExists(const QString &Name) const
{
    return IniFile(File()).ReadString(key_, Name, kAusente) != kAusente;
}

int TRegistry::ReadInteger(const QString &Name) const
{
    bool ok = false;
    // The number is decimal text, sign included, just as WriteInteger stores it: "dword:10" is
    // ten, not sixteen.
    const int valor = Raw(Name, QStringLiteral("dword")).toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Invalid data type for '%1'").arg(Name));
    return valor;
}

QString TRegistry::ReadString(const QString &Name) const
{
    // A missing text value reads as the empty text, as the platform's does.
    if (!ValueExists(Name))
        return {};
    return Desescapar(Raw(Name, QStringLiteral("sz")));
}

QByteArray TRegistry::ReadBinaryData(const QString &Name) const
{
    // fromHex skips characters that are not hex digits instead of reporting them.
    return QByteArray::fromHex(Raw(Name, QStringLiteral("hex")).toLatin1());
}

void TRegistry::Write(const QString &Name, const QString &Raw)
{
    QDir().mkpath(RegistryFolder());
    IniFile ini(File());
    ini.WriteString(key_, Name, Raw);
    QString error;
    if (!ini.Save(&error))
        throw EInOutError(QStringLiteral("Failed to set data for '%1': %2").arg(Name, error));
}

void TRegistry::WriteInteger(const QString &Name, int Value)
{
    Write(Name, QStringLiteral("dword:") + QString::number(Value));
}

void TRegistry::WriteString(const QString &Name, const QString &Value)
{
    // Without the escaping, a line break in Value would split the entry over two lines of the INI
    // file.
    Write(Name, QStringLiteral("sz:") + Escapar(Value));
}

void TRegistry::WriteBinaryData(const QString &Name, const QByteArray &Value)
{
    Write(Name, QStringLiteral("hex:") + QString::fromLatin1(Value.toHex()));
}

} // namespace qvn
