// The keys a memo takes beyond the text edit's own: Ctrl+Enter makes a new
// line as Enter does (the text edit drops it, the key having no character).
#pragma once

class QPlainTextEdit;

namespace qvn {

void TeclasMemo(QPlainTextEdit *Memo);

} // namespace qvn
