// The platform's colour and font-style values as the system's texts store
// them: a colour is an integer with red in the low byte and blue in the third.
#pragma once

namespace qvn {

using TColor = int;

inline TColor RGBToColor(int red, int green, int blue)
{
    return red | (green << 8) | (blue << 16);
}

enum TFontStyle
{
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8
};
// A set of TFontStyle bits.
using TFontStyles = unsigned;

} // namespace qvn
