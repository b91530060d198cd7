/*
 * Converts between Qt text and Windows-1252 bytes, with one table serving both directions for
 * 0x80-0x9F; the other bytes equal their code points. Reading tries UTF-8 first, because decoding
 * as Windows-1252 accepts any bytes and so could never reveal a wrong guess.
 */
#include "TextEncoding.h"

#include <QList>
#include <QStringDecoder>

namespace qvn {

namespace {

// Code points of the bytes 0x80-0x9F; the five unassigned bytes keep their C1 value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString DecodeWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        text += QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t(b));
    }
    return text;
}

char EncodeWindows1252(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return char(codePoint);
    // The position in the table gives the byte: U+20AC is at 0 and becomes 0x80, U+0178 is at 31
    // and becomes 0x9F.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == codePoint)
            return char(0x80 + i);
    return '?';
}

bool TryEncodeWindows1252(const QString &text, QByteArray &bytes, QString &missing)
{
    bytes.clear();
    bytes.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4()) {
        const char byte = EncodeWindows1252(codePoint);
        // A '?' that stands in the text itself is no failure. On false, bytes keeps what was
        // encoded before the missing character.
        if (byte == '?' && codePoint != U'?') {
            missing = QString::fromUcs4(&codePoint, 1);
            return false;
        }
        bytes += byte;
    }
    return true;
}

QString DecodeUtf8OrWindows1252(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works when its result is converted to QString, so hasError means something only
    // after this line.
    const QString text = decoder(body);
    if (!decoder.hasError())
        return text;
    return DecodeWindows1252(bytes);
}

} // namespace qvn
