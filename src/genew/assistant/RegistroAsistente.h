// The assistant's start-up registration: fills the hooks the tools below it
// leave for it (F7 dictation, the recorder of the electronic documentation,
// the reset of the conversations' context, the start-up warm-up), so that
// the main window never includes this library.
#pragma once

namespace qvn {

void RegistrarAsistente();

} // namespace qvn
