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

} // namespace qvn
