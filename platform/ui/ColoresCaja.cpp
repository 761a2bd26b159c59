#include "platform/ui/ColoresCaja.h"
#include <QPalette>
#include <QWidget>

namespace plat {

void ColoresCaja(QWidget* caja, const QColor& fondo, const QColor& letra)
{
    if (!caja)
        return;
    QPalette p = caja->palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, fondo);
        p.setColor(g, QPalette::Text, letra);
    }
    caja->setPalette(p);
    // A style sheet of the form outranks the palette; the box's own outranks the form's.
    caja->setStyleSheet(QStringLiteral("%1:enabled { background-color: %2; color: %3; }")
                            .arg(QString::fromLatin1(caja->metaObject()->className()), fondo.name(), letra.name()));
}

void ColoresFocoCian(QWidget* caja, bool conFoco)
{
    ColoresCaja(caja, conFoco ? QColor(0, 255, 255) : QColor(Qt::white), QColor(Qt::black));
}

} // namespace plat
