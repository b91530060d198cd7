// The platform's virtual-key codes and shift states, as the system's key
// handlers compare them (VK_F2, VK_RETURN, VK_DECIMAL of the numeric keypad,
// ssCtrl ...), and the translation of a Qt key event into them.
#pragma once

#include <QFlags>

class QInputEvent;
class QKeyEvent;

namespace qvn {

using Word = quint16;

enum TShiftStateFlag
{
    ssShift = 0x1,
    ssAlt = 0x2,
    ssCtrl = 0x4
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

namespace vk {
enum : Word
{
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE
};
} // namespace vk

// The virtual-key code of a Qt key event (letters and digits are their upper
// case characters, keypad digits VK_NUMPAD0..9); 0 for a key the platform had no code for.
Word VirtualKeyOf(const QKeyEvent &event);
// The modifiers held during a key or mouse event.
TShiftState ShiftStateOf(const QInputEvent &event);

} // namespace qvn
