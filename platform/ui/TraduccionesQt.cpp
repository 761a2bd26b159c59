#include "platform/ui/TraduccionesQt.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace plat {

bool InstalarTraduccionesQt()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString nombre = QStringLiteral("qtbase_es");
    if (app->findChild<QTranslator*>(nombre, Qt::FindDirectChildrenOnly))
        return true;   // already installed
    // Loaded by its file name, so the machine's own language plays no part.
    auto* t = new QTranslator(app);
    t->setObjectName(nombre);
    if (!t->load(nombre, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    return true;
}

} // namespace plat
