#pragma once
// What single-line boxes keep of the text typed, pasted, dropped or set into them. A
// NUL never stays in any box: it would end the statement the box's text is written
// into. Entry boxes (codes, numbers, dates, names, connection values) drop every
// control character; search boxes keep tabs and line breaks, which a searched text
// may hold.
#include <QList>
#include <QString>

class QLineEdit;

namespace plat {

void DropControlCharacters(const QList<QLineEdit*>& boxes);
void DropNuls(const QList<QLineEdit*>& boxes);
// Boxes that hold a whole number keep only the digits "0" to "9".
void KeepDigits(const QList<QLineEdit*>& boxes);

} // namespace plat
