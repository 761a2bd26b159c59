#pragma once
// The colours an entry form gives a box when it takes and loses the focus. They are
// written on the box itself, so the skin of its form cannot paint over them; a disabled
// box keeps the skin's (or the platform's) disabled look.
#include <QColor>

class QWidget;

namespace plat {

void ColoresCaja(QWidget* caja, const QColor& fondo, const QColor& letra);
// The cheque-book forms' boxes: black on cyan with the focus, black on white without.
void ColoresFocoCian(QWidget* caja, bool conFoco);

} // namespace plat
