// File paths as the system's texts write them: "\" joins folders (read as
// "/"), and names spelled in capitals ("DATABASE.TXT") must also find a file
// whose name differs only in letter case.
#pragma once

#include <QString>

namespace qvn {

// Every "\" becomes "/".
QString PortablePath(const QString &path);
// The folder and the name joined with exactly one "/".
QString JoinPath(const QString &folder, const QString &name);
// The path itself when it exists; else the file of its folder whose name
// matches ignoring letter case; else the path with "/" separators.
QString ResolveFileName(const QString &path);

// Files that hold an installation's data (databases with the key hashes, the
// settings file with scrambled passwords) are readable by their owner only
// (0600); a data folder shared with a group through the set-group-ID bit
// (chgrp grupo carpeta; chmod 2770 carpeta) makes them owner's and group's
// (0660), so every member of the group can work on them.
int DataFileMode(const QString &folder);
// Creates the empty file with DataFileMode of its folder when it is not there
// yet (an existing file keeps its mode); false when it cannot be created.
bool CreateDataFile(const QString &path);

} // namespace qvn
