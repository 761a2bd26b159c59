/*
 * Turns Qt key, modifier and mouse-button values into the platform's numeric codes; each function
 * returns 0 for what it has no code for, and keypad keys are told apart from the main keyboard by
 * Qt's KeypadModifier.
 */
#include "platform/Teclas.h"

namespace plat {

int CodigoMayusculas(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::ControlModifier)
        s |= 2;
    if (m & Qt::AltModifier)
        s |= 4;
    return s;
}

int CodigoTecla(const QKeyEvent* e)
{
    const int k = e->key();
    const bool teclado = e->modifiers() & Qt::KeypadModifier;
    // Keypad digits count from 96: keypad 0 is 96 and keypad 9 is 105.
    if (teclado && k >= Qt::Key_0 && k <= Qt::Key_9)
        return 96 + (k - Qt::Key_0);
    if (teclado) {
        // Keypad operators are checked here because the main table below has no entry for them and
        // would give 0.
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    // Qt's codes for digits and letters equal their upper-case ASCII codes, so '0' is 48 and 'A'
    // is 65 in both.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return k;
    // F1 is 112 and each next key adds one, up to F24 at 135.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

int CodigoBoton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

} // namespace plat
