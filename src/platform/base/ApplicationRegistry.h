// The application as owner: every form and data module the program creates
// for the whole run is owned by this one component, in creation order, so the
// shell can walk them (last to first when closing) and find them by name. The
// form layer's application object uses it; it never creates widgets itself.
// The program must call DestroyComponents() before the Qt application ends,
// since owned forms are widgets; the instance itself is never destroyed.
#pragma once

#include "TComponent.h"

namespace qvn {

class TApplicationRegistry : public TComponent
{
    QVN_PUBLISHED
public:
    static TApplicationRegistry &Instance();

private:
    TApplicationRegistry() = default;
};

} // namespace qvn
