#pragma once
// The platform's codes of keys, shift states and mouse buttons, as the forms' key
// and mouse handlers receive them.
#include <QKeyEvent>

namespace plat {

// The key code of a Qt key (0 for keys it has no code for); the numeric keypad has
// its own codes.
int CodigoTecla(const QKeyEvent* e);
// Shift 1, Ctrl 2, Alt 4, added.
int CodigoMayusculas(Qt::KeyboardModifiers m);
// Left 1, right 2, middle 4.
int CodigoBoton(Qt::MouseButton b);

} // namespace plat
