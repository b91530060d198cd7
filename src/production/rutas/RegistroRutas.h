// The route forms of production registered by form name: the launcher, the
// menu and the forms of other modules open them by that name.
#pragma once

namespace qvn {

void RegistrarFormsRutas();

} // namespace qvn
