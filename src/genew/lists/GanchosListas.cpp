#include "GanchosListas.h"

namespace qvn {

TGanchosListas &GanchosListas()
{
    static TGanchosListas ganchos;
    return ganchos;
}

} // namespace qvn
