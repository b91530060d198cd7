// PCM wave files: the writer that a recording streams into (the header's
// sizes are set when it closes, so a recording of any length is a valid
// file), the header of an existing file, and the smallest valid file (one
// sample of silence) a recording starts from.
#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

namespace qvn {

struct WaveFormat
{
    int channels = 1;
    int sampleRate = 22050;
    int bitsPerSample = 8;      // 8 (unsigned), 16, 32 (signed)
    bool floatingPoint = false; // 32-bit float samples
    int BlockAlign() const { return channels * bitsPerSample / 8; }
    bool operator==(const WaveFormat &) const = default;
};

// The 60 bytes of an empty wave file: mono, 22050 samples per second, 8 bits,
// a "fact" chunk of one sample and a "data" chunk holding one silent sample
// (128), padded to an even length.
QByteArray EmptyWaveBytes();
// Writes EmptyWaveBytes as the whole file; false when it cannot be written.
bool WriteEmptyWave(const QString &path);

// The format of a wave file's "fmt " chunk; false when the file is no PCM wave.
bool ReadWaveFormat(const QString &path, WaveFormat &format);

class WaveWriter : public QIODevice
{
public:
    WaveWriter(const QString &path, const WaveFormat &format);
    ~WaveWriter() override;

    // Creates the file (replacing it) with its header.
    bool open(OpenMode mode) override;
    // Sets the header's sizes, then closes the file.
    void close() override;
    bool isSequential() const override { return true; }
    QString errorText() const { return file_.errorString(); }
    qint64 dataBytes() const { return dataBytes_; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    QFile file_;
    WaveFormat format_;
    qint64 dataBytes_ = 0;
};

} // namespace qvn
