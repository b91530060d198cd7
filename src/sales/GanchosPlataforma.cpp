/*
 * Holds the one shared set of platform hooks, created on first use.
 */
#include "GanchosPlataforma.h"

namespace qvn {

TGanchosPlataforma &GanchosPlataforma()
{
    static TGanchosPlataforma ganchos;
    return ganchos;
}

} // namespace qvn
