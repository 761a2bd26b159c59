#include "platform/ui/TraduccionesQt.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace plat {

namespace {

// Texts of the print dialog and the file chooser that Qt's Spanish catalogue leaves
// in English; asked before the catalogue, silent on everything else.
class ComplementoEs : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* contexto, const char* texto, const char*, int) const override
    {
        struct Fila { const char* contexto; const char* texto; const char* espanol; };
        static const Fila filas[] = {
            {"QPrintSettingsOutput", "Pages", "Páginas"},
            {"QPrintSettingsOutput",
             "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a "
             "hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
             "Indique páginas o intervalos separados por comas. Un intervalo son dos números separados por un "
             "guion. Por ejemplo: 3,5-7,9 imprime las páginas 3, 5, 6, 7 y 9."},
            {"QPrintSettingsOutput", "Double Sided Printing", "Impresión a doble cara"},
            {"QPrintSettingsOutput", "Off", "Desactivada"},
            {"QPrintSettingsOutput", "Long side binding", "Encuadernación por el lado largo"},
            {"QPrintSettingsOutput", "Short side binding", "Encuadernación por el lado corto"},
            {"QPrintPropertiesWidget", "Advanced", "Avanzado"},
            {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
             "Hay opciones que chocan entre sí. Corríjalas."},
            {"QAbstractFileIconProvider", "Folder", "Carpeta"},
            {"QAbstractFileIconProvider", "Drive", "Unidad"},
        };
        if (!contexto || !texto)
            return {};
        for (const Fila& f : filas)
            if (std::strcmp(contexto, f.contexto) == 0 && std::strcmp(texto, f.texto) == 0)
                return QString::fromUtf8(f.espanol);
        return {};
    }
};

} // namespace

bool InstalarTraduccionesQt()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Qt reads the kinds of files and its own numbers in the default language.
    QLocale::setDefault(QLocale(QLocale::Spanish));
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
    // Installed last, so it is asked first.
    QCoreApplication::installTranslator(new ComplementoEs(app));
    return true;
}

} // namespace plat
