// The plain text of an RTF document, as a plain-text rich edit reads it:
// destinations that hold no body text (font and colour tables, style sheet,
// information, pictures, fields' instructions, "\*" destinations) are
// skipped; \par and \line end a line, \tab is a tab; \'hh is a byte of the
// document's \ansicpg code page (Windows-1252 by default); \uN is a Unicode
// character followed by \ucN (1 by default) replacement characters that are
// dropped.
#pragma once

#include <QByteArray>
#include <QString>

namespace qvn {

// Lines end in CR LF.
QString TextoRTF(const QByteArray &Rtf);

} // namespace qvn
