// A registry-like store of our own for the values the system keeps in the
// desktop's registry: one INI file per root key ("HKEY_CURRENT_USER.ini", ...)
// in the registry folder (by default "qvnpedidos/registro" under the user's
// configuration folder), a section per key path and one typed line per value
// ("dword:", "sz:" or "hex:"). Key paths and value names are matched without
// regard to case, as the desktop's registry does. TRegistry mirrors the
// platform's class of that name: a root, an open key, typed reads and writes.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qvn {

// The folder that holds the roots' files; an empty folder restores the default.
QString RegistryFolder();
void SetRegistryFolder(const QString &Folder);

class TRegistry
{
public:
    // The predefined roots by their exact names; nullopt for any other text.
    static std::optional<QString> RootKeyByName(const QString &Name);

    explicit TRegistry(const QString &RootKey = QStringLiteral("HKEY_CURRENT_USER"));

    const QString &RootKey() const { return root_; }
    // Opens Key (a "\" path under the root). Without CanCreate a missing key
    // is not opened: values are then read and written at the root itself.
    bool OpenKey(const QString &Key, bool CanCreate);
    bool KeyExists(const QString &Key) const;
    void CloseKey();

    bool ValueExists(const QString &Name) const;
    // Reads raise ERegistryException for a missing value or one of another type.
    int ReadInteger(const QString &Name) const;
    QString ReadString(const QString &Name) const;
    QByteArray ReadBinaryData(const QString &Name) const;
    // Writes raise ERegistryException when the root's file cannot be saved.
    void WriteInteger(const QString &Name, int Value);
    void WriteString(const QString &Name, const QString &Value);
    void WriteBinaryData(const QString &Name, const QByteArray &Value);

private:
    QString File() const;
    QString Raw(const QString &Name, const QString &Type) const;
    void Write(const QString &Name, const QString &Raw);

    QString root_;
    QString key_;
};

} // namespace qvn
