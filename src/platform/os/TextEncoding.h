// Text files written by the system's Windows installations: UTF-8 when the
// bytes are valid UTF-8 (a BOM is dropped), otherwise Windows-1252.
#pragma once

#include <QByteArray>
#include <QString>

namespace qvn {

QString DecodeUtf8OrWindows1252(const QByteArray &bytes);
QString DecodeWindows1252(const QByteArray &bytes);
// The Windows-1252 byte of a code point; '?' (the code page's replacement) when it has none.
char EncodeWindows1252(char32_t codePoint);
// The whole text in Windows-1252; false, with the first character that has no
// byte in the code page, instead of writing it as '?'.
bool TryEncodeWindows1252(const QString &text, QByteArray &bytes, QString &missing);

} // namespace qvn
