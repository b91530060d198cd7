// HTML to plain text for mails and documents that arrive as HTML: line-break
// and rule tags become CR LF, scripts and styles go with their content, the
// other tags go, character references are decoded and white space tidied.
// Block tags give no line break, as the program always did.
#pragma once

#include <QString>

namespace qvn {

QString HtmlToText(const QString &Html);
// The character of a reference without "&" and ";" ("amp", "#225", "#xE1");
// "" when it is not one.
QString DecodificarReferenciaHtml(const QString &Referencia);

} // namespace qvn
