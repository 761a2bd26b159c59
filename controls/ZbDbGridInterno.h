/*
 * Translates Qt key, modifier and mouse-button values into the numeric codes carried by the grid's
 * forwarded KeyDown, KeyPress and MouseDown signals.
 */
#pragma once
// The platform's key, button and shift codes of the events the grid forwards.
#include <QKeyEvent>
#include <QMouseEvent>

namespace controls::interno {

inline int CodigoTecla(const QKeyEvent* ke)
{
    const int k = ke->key();
    // Letters give their uppercase ASCII code and digits their ASCII digit, so Key_A gives 65
    // whatever the shift state.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return '0' + (k - Qt::Key_0);
    // F1 through F12 give 112 through 123.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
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
    // Any key not listed here reports 0.
    default: return 0;
    }
}

inline int Mayusculas(Qt::KeyboardModifiers m)
{
    // Builds a bit mask with Shift 1, Ctrl 2 and Alt 4, so Ctrl+Shift gives 3.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

inline int BotonRaton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    // Buttons other than left, right and middle give 0.
    default: return 0;
    }
}

} // namespace controls::interno
