// The structure-file reader on any file: every line is validated, the bad
// ones left out, and the creation statement of each table built from what is
// left. A statement that is built is always exactly one statement.
#include "FuzzEntrada.h"

#include <genew/core/EstructuraTablas.h>
#include <genew/core/ScriptTabla.h>

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString ruta = qvn::fuzz::CarpetaTemporal().filePath(QStringLiteral("DATABASE.TXT"));
    const QString complementario = qvn::fuzz::CarpetaTemporal().filePath(QStringLiteral("DATABASE.VRT"));
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    archivo.write(reinterpret_cast<const char *>(data), qsizetype(size));
    archivo.close();
    // The same text is also read as a complementary file merged into itself.
    QFile::remove(complementario);
    QFile::copy(ruta, complementario);

    const qvn::ArchivoCfg cfg = qvn::GetArchivoCfg(ruta, QString(), complementario);
    const QString fecha = QStringLiteral("12/30/1899 00:00:00");
    const QStringList todas = qvn::LineasEstructura(cfg.Texto);
    for (const QString &tabla : qvn::GetTablasFromArchivoCfg(cfg.Texto, QString())) {
        const QStringList lineas = qvn::BloqueTabla(todas, tabla);
        const qvn::SentenciaSQL sentencia =
            qvn::SentenciaCreacionTabla(tabla, qvn::LineasDeTipo(lineas, QStringLiteral("C")), fecha);
        if (sentencia.Ok() && (sentencia.Texto.contains(u';') || sentencia.Texto.contains(QStringLiteral("--")) ||
                               sentencia.Texto.contains(QStringLiteral("/*"))))
            std::abort();
        for (const QString &indice :
             qvn::SentenciasCreacionIndices(tabla, qvn::LineasDeTipo(lineas, QStringLiteral("I"))).Textos)
            if (indice.contains(u';') || indice.contains(QStringLiteral("--")))
                std::abort();
        qvn::GetScriptTabla(lineas, QString(), fecha);
    }
    return 0;
}
