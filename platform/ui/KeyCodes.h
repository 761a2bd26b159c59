#pragma once
// The platform's key codes, as the forms' key handlers compare them, and the code of
// a Qt key event.
#include <Qt>

class QKeyEvent;

namespace plat::keys {

constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int Numpad0 = 96;        // 96..105 the keypad digits
constexpr int NumpadDivide = 111;  // 106..111 the keypad's * + (separator) - . /
constexpr int F1 = 112;            // F1..F24: 112..135
constexpr int F5 = 116;
constexpr int F12 = 123;

// The code of a key event: letters and digits by their upper-case character, keypad
// keys, function keys and the named keys above; 0 for keys without a code.
int CodeOf(const QKeyEvent* e);
// The shift state: 1 Shift, 2 Ctrl, 4 Alt, added.
int ShiftOf(Qt::KeyboardModifiers m);
// The mouse button: 1 left, 2 right, 4 middle; 0 for any other.
int ButtonOf(Qt::MouseButton b);

} // namespace plat::keys
