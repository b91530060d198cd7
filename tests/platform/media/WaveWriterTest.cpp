// Wave files: the 60-byte empty file, a recording streamed from memory (read
// back by Python's wave module) and the format of an existing file.
#include <support/TempFolder.h>

#include <platform/media/WaveWriter.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// channels, frame rate, sample width, frames and the frames' bytes in hex, as Python's wave reads them.
QString LeidoPorPython(const QString &archivo)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, wave\n"
                                 "w = wave.open(sys.argv[1], 'rb')\n"
                                 "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes(),"
                                 " w.readframes(w.getnframes()).hex())\n"),
                  archivo});
    python.waitForFinished(20000);
    // Error output is appended, so a Python traceback shows up in the failed comparison. Trimming
    // also drops the space print leaves before an empty hex string: with no frames the result is
    // "1 8000 2 0".
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(python.readAllStandardError()).trimmed();
}

} // namespace

TEST(WaveWriter, TheEmptyFileIsExactlySixtyBytesOfOneSilentSample)
{
    const QByteArray b = EmptyWaveBytes();
    ASSERT_EQ(b.size(), 60);
    EXPECT_EQ(b.left(4), "RIFF");
    // The RIFF size leaves out its own eight-byte header: 60 - 8 = 52.
    EXPECT_EQ(quint8(b[4]), 52);
    EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
    // The format body starts at 20 and takes 18 bytes, which puts "fact" at 38. Its 8-byte header
    // and 4-byte body put "data" at 50, and the sample at 58.
    EXPECT_EQ(quint8(b[16]), 18);
    EXPECT_EQ(b.mid(38, 4), "fact");
    EXPECT_EQ(b.mid(50, 4), "data");
    // Eight-bit samples are unsigned with silence at 128; the cast is needed where char is signed.
    // The zero after it pads the one-byte chunk to an even length.
    EXPECT_EQ(quint8(b[58]), 128);
    EXPECT_EQ(b[59], '\0');

    test::TempFolder carpeta;
    const QString archivo = carpeta.File("RecordTemp_ANA.wav");
    carpeta.Write("RecordTemp_ANA.wav", QByteArray(500, 'x')); // an older, longer file
    ASSERT_TRUE(WriteEmptyWave(archivo));
    EXPECT_EQ(QFile(archivo).size(), 60); // no line end after it
    // Python gives the width in bytes, WaveFormat in bits: 1 here, 8 below. The pad byte is not
    // counted as a frame.
    EXPECT_EQ(LeidoPorPython(archivo), QStringLiteral("1 22050 1 1 80"));
    WaveFormat f;
    ASSERT_TRUE(ReadWaveFormat(archivo, f));
    EXPECT_EQ(f, (WaveFormat{1, 22050, 8, false}));
}

TEST(WaveWriter, SamplesStreamedFromMemoryMakeAFileOthersRead)
{
    struct Caso
    {
        WaveFormat formato;
        QByteArray muestras;
        QString leido;
    };
    // Eight bytes at two channels of two bytes each make two frames.
    const QByteArray estereo = QByteArray::fromHex("0100ffff10002000");
    const Caso casos[] = {
        {{1, 22050, 8, false}, QByteArray::fromHex("80ff007f81"), "1 22050 1 5 80ff007f81"}, // odd length: padded
        {{2, 44100, 16, false}, estereo, "2 44100 2 2 0100ffff10002000"},
        {{1, 8000, 16, false}, QByteArray(), "1 8000 2 0"},
    };
    test::TempFolder carpeta;
    int n = 0;
    for (const Caso &c : casos) {
        const QString archivo = carpeta.File(QStringLiteral("g%1.wav").arg(++n));
        {
            WaveWriter escritor(archivo, c.formato);
            // Pieces of three bytes cut through 16-bit samples: the stereo case arrives as 3, 3
            // and 2. The empty case writes nothing, so its file comes from open and close alone.
            ASSERT_TRUE(escritor.open(QIODevice::WriteOnly));
            // In pieces, as an audio input delivers them.
            for (qsizetype i = 0; i < c.muestras.size(); i += 3)
                ASSERT_EQ(escritor.write(c.muestras.mid(i, 3)), c.muestras.mid(i, 3).size());
            escritor.close();
            // The count excludes padding: the first case gives 5, though its chunk takes up 6
            // bytes.
            EXPECT_EQ(escritor.dataBytes(), c.muestras.size());
        }
        EXPECT_EQ(LeidoPorPython(archivo), c.leido) << n;
        EXPECT_EQ(QFile(archivo).size() % 2, 0) << n;
        WaveFormat leido;
        ASSERT_TRUE(ReadWaveFormat(archivo, leido));
        EXPECT_EQ(leido, c.formato) << n;
    }
    WaveFormat f;
    // Wrong content and an absent file are both reported by the return value, not by an exception.
    EXPECT_FALSE(ReadWaveFormat(carpeta.Write("texto.wav", "no es un sonido"), f));
    EXPECT_FALSE(ReadWaveFormat(carpeta.File("falta.wav"), f));
}
