#include "GanchosTributarios.h"

namespace qvn {

TGanchosTributarios &GanchosTributarios()
{
    static TGanchosTributarios ganchos;
    return ganchos;
}

} // namespace qvn
