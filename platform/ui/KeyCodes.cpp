/*
 * Turns Qt input into the platform's codes declared in the header: modifiers into a shift sum, a
 * key event into a key code, and a mouse button into a button number. Keypad keys are matched
 * before plain keys, so a keypad digit gets its own code rather than its character.
 */
#include "platform/ui/KeyCodes.h"

#include <QKeyEvent>

namespace plat::keys {

int ShiftOf(Qt::KeyboardModifiers m)
{
    // Each modifier adds its own bit, so Shift with Ctrl gives 3; any other modifier adds nothing.
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::ControlModifier)
        s |= 2;
    if (m & Qt::AltModifier)
        s |= 4;
    return s;
}

int CodeOf(const QKeyEvent* e)
{
    const int k = e->key();
    const bool teclado = e->modifiers() & Qt::KeypadModifier;
    // Keypad digits count up from Numpad0: keypad 7 gives 96 + 7 = 103.
    if (teclado && k >= Qt::Key_0 && k <= Qt::Key_9)
        return Numpad0 + (k - Qt::Key_0);
    if (teclado) {
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return NumpadDivide;
        default: break;
        }
    }
    // Qt's codes for digits and upper-case letters already equal the platform's, so they pass
    // through unchanged.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return Return;
    case Qt::Key_Backspace: return Back;
    case Qt::Key_Tab: return Tab;
    case Qt::Key_Escape: return Escape;
    case Qt::Key_Space: return Space;
    case Qt::Key_PageUp: return PageUp;
    case Qt::Key_PageDown: return PageDown;
    case Qt::Key_End: return End;
    case Qt::Key_Home: return Home;
    case Qt::Key_Left: return Left;
    case Qt::Key_Up: return Up;
    case Qt::Key_Right: return Right;
    case Qt::Key_Down: return Down;
    case Qt::Key_Insert: return Insert;
    case Qt::Key_Delete: return Delete;
    default: return 0;
    }
}

int ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

} // namespace plat::keys
