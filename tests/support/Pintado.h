#pragma once
// What the operator sees of a box: the colour painted inside it, read from the widget
// rendered to an image (inside the border and padding, right of any short text).
#include <QColor>
#include <QImage>
#include <QWidget>

namespace testing_support {

inline QColor ColorPintado(QWidget* caja)
{
    const QImage imagen = caja->grab().toImage();
    return imagen.pixelColor(imagen.width() - 6, imagen.height() / 2);
}

} // namespace testing_support
