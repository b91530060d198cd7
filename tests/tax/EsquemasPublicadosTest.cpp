// The schemas the program checks its documents with (data/XSD, installed
// beside it as XSD) are the files their publishers issued, byte for byte: a
// copy of each format's folder holds exactly the published files, each equal
// to its original.
#include <support/ImprimirQString.h>
#include <support/Programas.h>

#include <QDirIterator>
#include <QFile>

using namespace qvn::test;

namespace {

// The files under a folder, by their paths inside it, in order.
QStringList Archivos(const QString &Carpeta)
{
    QStringList archivos;
    for (QDirIterator it(Carpeta, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        archivos << QDir(Carpeta).relativeFilePath(it.next());
    archivos.sort();
    return archivos;
}

QByteArray Leer(const QString &Ruta)
{
    QFile f(Ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(EsquemasPublicados, CadaCopiaEsElArchivoPublicado)
{
    const QString publicados = EsquemasOficiales();
    ASSERT_FALSE(publicados.isEmpty());
    for (const char *formato : {"ticketbai", "lroe", "facturae"}) {
        SCOPED_TRACE(formato);
        const QString copia = SourceDir() + QStringLiteral("/data/XSD/") + QLatin1String(formato);
        const QString original = publicados + u'/' + QLatin1String(formato);
        const QStringList archivos = Archivos(copia);
        ASSERT_FALSE(archivos.isEmpty());
        EXPECT_EQ(archivos, Archivos(original));
        for (const QString &archivo : archivos) {
            const QByteArray escrito = Leer(copia + u'/' + archivo);
            EXPECT_FALSE(escrito.isEmpty()) << archivo.toStdString();
            EXPECT_TRUE(escrito == Leer(original + u'/' + archivo))
                << archivo.toStdString() << " differs from the published file";
        }
    }
}
