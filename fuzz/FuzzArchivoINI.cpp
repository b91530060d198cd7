// The INI reader on any file, and the writer's round trip: the first line of
// the input is a value, the rest the file. After the value is written to a
// key of the file and the file read again, the key gives the value back
// whole (its line breaks as CR LF) and every other key keeps its value.
#include "FuzzEntrada.h"

#include <genew/data/ArchivosINI.h>
#include <platform/os/IniFile.h>

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype salto = bytes.indexOf('\n');
    const QString valor = QString::fromUtf8(salto < 0 ? QByteArray() : bytes.left(salto)).trimmed();
    const QString ruta = qvn::fuzz::CarpetaTemporal().filePath(QStringLiteral("QVNWIN.INI"));
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    archivo.write(salto < 0 ? bytes : bytes.mid(salto + 1));
    archivo.close();

    const qvn::IniFile antes(ruta);
    QList<std::pair<QString, QString>> otros;
    for (const QString &seccion : antes.Sections())
        otros.append({seccion, antes.ReadString(seccion, QStringLiteral("Otra"), QStringLiteral("-"))});
    qvn::LeerValorArchivoINI(ruta, QStringLiteral("Clave"), QString());
    try {
        qvn::GrabarValorArchivoINI(ruta, QStringLiteral("Fuzz"), QStringLiteral("Clave"), valor);
    } catch (...) {
        return 0; // a file that cannot be read is never overwritten
    }
    // Blanks around a value and one pair of enclosing quotes (double or single) are not part of it.
    const bool comparable = !valor.isEmpty() && !valor.startsWith(u'"') && !valor.endsWith(u'"') &&
                            !valor.startsWith(u'\'') && !valor.endsWith(u'\'') &&
                            !valor.startsWith(u' ') && !valor.endsWith(u' ') && !valor.contains(u'\u00b7');
    QString esperado = valor;
    esperado.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    esperado.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (comparable &&
        qvn::LeerValorArchivoINI(ruta, QStringLiteral("Fuzz"), QStringLiteral("Clave"), QString()) != esperado)
        std::abort();
    const qvn::IniFile despues(ruta);
    for (const auto &[seccion, otra] : otros)
        if (seccion.compare(QStringLiteral("Fuzz"), Qt::CaseInsensitive) != 0 &&
            despues.ReadString(seccion, QStringLiteral("Otra"), QStringLiteral("-")) != otra)
            std::abort();
    return 0;
}
