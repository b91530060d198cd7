// Kernel-side copies between open files: the exact bytes at the same
// offsets, positions left alone, and "nothing copied" where the kernel cannot
// copy, so the caller reads instead.
#include <platform/os/CopiaArchivos.h>

#include <support/TempFolder.h>

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace qvn;
using namespace qvn::test;

namespace {

QByteArray Aleatorios(qsizetype Bytes)
{
    QByteArray r(Bytes, Qt::Uninitialized);
    QRandomGenerator generador(27);
    for (char &c : r)
        c = char(generador.bounded(256));
    return r;
}

class Descriptor
{
public:
    Descriptor(const QString &Ruta, int Modo) : fd_(::open(QFile::encodeName(Ruta).constData(), Modo, 0600)) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int operator*() const { return fd_; }

private:
    int fd_;
};

// Past the first piece, from the start and from an odd offset in the middle.
TEST(CopiaArchivos, TheKernelCopiesTheExactBytesAtTheSameOffsets)
{
    TempFolder carpeta;
    const QByteArray datos = Aleatorios((qsizetype(9) << 20) + 12345);
    const QString origen = carpeta.Write(QStringLiteral("origen.bin"), datos);
    struct Caso
    {
        qint64 Desde, Bytes;
    };
    for (const Caso c : {Caso{0, datos.size()}, Caso{4097, datos.size() - 4097 - 3}, Caso{5, 100}}) {
        SCOPED_TRACE(c.Desde);
        const QString destino = carpeta.File(QStringLiteral("destino.bin"));
        QFile::remove(destino);
        {
            const Descriptor entrada(origen, O_RDONLY), salida(destino, O_WRONLY | O_CREAT);
            ASSERT_GE(*entrada, 0);
            ASSERT_GE(*salida, 0);
            QString error;
            ASSERT_EQ(CopiarEnNucleo(*entrada, *salida, c.Desde, c.Bytes, error), c.Bytes);
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(::lseek(*entrada, 0, SEEK_CUR), 0);
            EXPECT_EQ(::lseek(*salida, 0, SEEK_CUR), 0);
        }
        const QByteArray copia = carpeta.Read(QStringLiteral("destino.bin"));
        ASSERT_EQ(copia.size(), c.Desde + c.Bytes);
        EXPECT_EQ(copia.mid(c.Desde), datos.mid(c.Desde, c.Bytes));
        EXPECT_EQ(copia.left(c.Desde), QByteArray(c.Desde, '\0'));
    }
}

TEST(CopiaArchivos, ASourceThatEndsEarlyGivesWhatItHas)
{
    TempFolder carpeta;
    const QString origen = carpeta.Write(QStringLiteral("origen.bin"), Aleatorios(1000));
    const Descriptor entrada(origen, O_RDONLY), salida(carpeta.File(QStringLiteral("d.bin")), O_WRONLY | O_CREAT);
    QString error;
    EXPECT_EQ(CopiarEnNucleo(*entrada, *salida, 600, 1000, error), 400);
    EXPECT_TRUE(error.isEmpty());
}

// A pipe is no file the kernel copies from: nothing copied, no failure.
TEST(CopiaArchivos, WhereTheKernelCannotCopyNothingIsCopied)
{
    TempFolder carpeta;
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    ASSERT_EQ(::write(tubo[1], "abc", 3), 3);
    const Descriptor salida(carpeta.File(QStringLiteral("d.bin")), O_WRONLY | O_CREAT);
    QString error;
    EXPECT_EQ(CopiarEnNucleo(tubo[0], *salida, 0, 3, error), 0);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ::close(tubo[0]);
    ::close(tubo[1]);
}

} // namespace
