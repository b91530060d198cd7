/*
 * Builds the one settings object on first call, with the Spanish defaults.
 */
#include "FormatSettings.h"

namespace qvn {

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

} // namespace qvn
