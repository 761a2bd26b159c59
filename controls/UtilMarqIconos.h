#pragma once
// The toolbar's icon strips: one picture holding the eight button icons side by side,
// each as wide as the strip is high. A strip file in the program folder is used when
// present; otherwise the toolbar draws its own strip in the colours of that style.
#include <QList>
#include <QPixmap>
#include <QString>

namespace utilmarq {

// The strip named archivo (ABM2021B.bmp ...) from carpeta, or the drawn one when the
// file is missing or holds fewer than eight icons.
QPixmap TiraIconos(const QString& carpeta, const QString& archivo);
// The strip drawn by the program for a strip name (32-pixel icons).
QPixmap TiraDibujada(const QString& archivo);
// The eight icons of a strip, from the left.
QList<QPixmap> CortarTira(const QPixmap& tira);

} // namespace utilmarq
