/*
 * Builds, reads and streams wave files, placing the bytes lowest first by hand so that the
 * machine's byte order does not matter. WaveWriter puts down a header with a data size of zero on
 * opening, counts the sample bytes that pass through writeData, and on closing returns to the
 * start to write a header of the same length with the real count. ReadWaveFormat walks the chunks
 * of an existing file until it meets the format.
 */
#include "WaveWriter.h"

#include <QDataStream>
#include <QSaveFile>

namespace qvn {

namespace {

void PutU32(QByteArray &bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

void PutU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

// The caller must have checked that at + 3 lies inside bytes.
quint32 U32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

quint16 U16(const QByteArray &bytes, qsizetype at)
{
    return quint16(quint8(bytes.at(at)) | (quint8(bytes.at(at + 1)) << 8));
}

// "RIFF" size "WAVE", the "fmt " chunk and the "data" chunk's head.
QByteArray Header(const WaveFormat &format, quint32 dataBytes)
{
    QByteArray h;
    h.append("RIFF");
    // The size leaves out the 8 bytes up to and including itself, so the 44-byte header counts as
    // 36. With 5 data bytes it is 36 + 5 + 1 = 42, the last one being the pad byte.
    PutU32(h, 36 + dataBytes + (dataBytes & 1));
    h.append("WAVEfmt ");
    PutU32(h, 16);
    // Tag 3 is IEEE floating point and 1 is integer PCM.
    PutU16(h, format.floatingPoint ? 3 : 1);
    PutU16(h, quint16(format.channels));
    PutU32(h, quint32(format.sampleRate));
    PutU32(h, quint32(format.sampleRate * format.BlockAlign()));
    PutU16(h, quint16(format.BlockAlign()));
    PutU16(h, quint16(format.bitsPerSample));
    h.append("data");
    PutU32(h, dataBytes);
    return h;
}

} // namespace

QByteArray EmptyWaveBytes()
{
    QByteArray b;
    b.append("RIFF");
    // The 60 bytes of the whole file less the first 8.
    PutU32(b, 52);
    b.append("WAVEfmt ");
    PutU32(b, 18);
    PutU16(b, 1);     // PCM
    PutU16(b, 1);     // mono
    PutU32(b, 22050); // samples per second
    PutU32(b, 22050); // bytes per second
    PutU16(b, 1);     // block alignment
    PutU16(b, 8);     // bits per sample
    PutU16(b, 40);    // extra size
    b.append("fact");
    PutU32(b, 4);
    PutU32(b, 1);
    b.append("data");
    PutU32(b, 1);
    b.append(char(128)); // silence
    b.append('\0');      // chunks end on even offsets
    return b;
}

bool WriteEmptyWave(const QString &path)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file as it
    // was.
    return file.open(QIODevice::WriteOnly) && file.write(EmptyWaveBytes()) == 60 && file.commit();
}

bool ReadWaveFormat(const QString &path, WaveFormat &format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A format chunk that starts beyond these 4096 bytes is not found, and the result is false.
    const QByteArray bytes = file.read(4096);
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const quint32 size = U32(bytes, at + 4);
        if (bytes.mid(at, 4) == "fmt " && size >= 16 && at + 8 + 16 <= bytes.size()) {
            const quint16 tag = U16(bytes, at + 8);
            if (tag != 1 && tag != 3)
                return false;
            format.floatingPoint = tag == 3;
            format.channels = U16(bytes, at + 10);
            format.sampleRate = int(U32(bytes, at + 12));
            format.bitsPerSample = U16(bytes, at + 22);
            // A zero field gives false although format has already been overwritten; the earlier
            // exits leave it untouched.
            return format.channels > 0 && format.sampleRate > 0 && format.bitsPerSample > 0;
        }
        // Chunks start on even offsets: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return false;
}

WaveWriter::WaveWriter(const QString &path, const WaveFormat &format) : file_(path), format_(format)
{}

WaveWriter::~WaveWriter()
{
    // The base destructor can no longer reach this class's close, so the header is completed here.
    if (isOpen())
        close();
}

bool WaveWriter::open(OpenMode mode)
{
    if (!(mode & WriteOnly) || !file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    dataBytes_ = 0;
    if (file_.write(Header(format_, 0)) != 44) {
        file_.close();
        return false;
    }
    return QIODevice::open(mode);
}

void WaveWriter::close()
{
    if (!isOpen())
        return;
    // The pad byte stays out of dataBytes_, since Header adds it to the outer size itself.
    if (dataBytes_ & 1)
        file_.write(QByteArray(1, '\0'));
    file_.seek(0);
    file_.write(Header(format_, quint32(dataBytes_)));
    file_.close();
    QIODevice::close();
}

qint64 WaveWriter::writeData(const char *data, qint64 length)
{
    const qint64 written = file_.write(data, length);
    // Counting what the file took, not what was offered, keeps the sizes right after a short
    // write.
    if (written > 0)
        dataBytes_ += written;
    return written;
}

} // namespace qvn
