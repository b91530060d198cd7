/*
 * Translates Qt keys and modifiers into virtual-key codes and shift flags, keeping no state
 * between calls. A key with the keypad flag goes through the keypad table first; a 0 from there
 * sends it on to the general rules, whose own 0 is the final answer.
 */
#include "VirtualKeys.h"

#include <QKeyEvent>

namespace qvn {

using namespace vk;

namespace {

Word KeypadKey(int key)
{
    // Keypad 5 gives 0x60 + 5 = 0x65.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<Word>(VK_NUMPAD0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    // The keypad's decimal key sends a point or a comma depending on the keyboard layout.
    case Qt::Key_Period:
    case Qt::Key_Comma:
    // With the keypad flag Delete is the decimal key; without it the general table gives
    // VK_DELETE.
    case Qt::Key_Delete:
        return VK_DECIMAL;
    case Qt::Key_Enter:
        return VK_RETURN;
    default:
        return 0;
    }
}

} // namespace

Word VirtualKeyOf(const QKeyEvent &event)
{
    const int key = event.key();
    // This must precede the digit range below, or keypad 5 would come out as 0x35, the code of the
    // main keyboard's 5. Keypad arrows, Home and the like get 0 here and fall through.
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        if (const Word code = KeypadKey(key))
            return code;
    }
    // Both enumerations number F1 to F12 consecutively, so the offset carries over: F5 gives 0x70
    // + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<Word>(VK_F1 + (key - Qt::Key_F1));
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<Word>(key); // Qt and the platform share the ASCII codes here
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; the Shift itself is told by ShiftStateOf.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Plus:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
        return VK_OEM_PERIOD;
    default:
        return 0;
    }
}

// Modifiers other than these three, such as Meta or the keypad flag, are dropped.
TShiftState ShiftStateOf(const QInputEvent &event)
{
    TShiftState state;
    const Qt::KeyboardModifiers m = event.modifiers();
    if (m.testFlag(Qt::ShiftModifier))
        state |= ssShift;
    if (m.testFlag(Qt::AltModifier))
        state |= ssAlt;
    if (m.testFlag(Qt::ControlModifier))
        state |= ssCtrl;
    return state;
}

} // namespace qvn
