// Qt's own texts reach the operator in Spanish on a machine set to English (this
// program runs with LANG=C and LC_ALL=en_US): the boxes' right-click menu and the
// buttons of the input box, the file chooser and the date picker.
#include "platform/ui/QtPrompter.h"
#include "platform/ui/TraduccionesQt.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMimeDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The visible texts without accelerator marks or shortcuts ("&Undo\tCtrl+Z" is "Undo").
QString Limpio(QString t)
{
    t = t.section(QLatin1Char('\t'), 0, 0);
    t.remove(QLatin1Char('&'));
    return t.trimmed();
}

// Runs `abrir` (which shows something modal) and reads the button texts of what came up.
QStringList BotonesDe(const std::function<void()>& abrir)
{
    QStringList textos;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            ADD_FAILURE() << "nothing modal came up";
            return;
        }
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible() && !b->text().isEmpty())
                textos << Limpio(b->text());
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
    abrir();
    return textos;
}

// Every text a dialog holds, shown or folded away: captions, titles, tabs, tooltips, list entries.
QStringList TextosDe(QWidget* w)
{
    QStringList t;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            t << Limpio(b->text());
        if (auto* l = qobject_cast<QLabel*>(c))
            t << l->text();
        if (auto* g = qobject_cast<QGroupBox*>(c))
            t << g->title();
        if (auto* tabs = qobject_cast<QTabWidget*>(c))
            for (int i = 0; i < tabs->count(); ++i)
                t << Limpio(tabs->tabText(i));
        if (auto* combo = qobject_cast<QComboBox*>(c))
            for (int i = 0; i < combo->count(); ++i)
                t << combo->itemText(i);
        t << c->toolTip();
    }
    t.removeAll(QString());
    return t;
}

// A kind of file of our own, with its Spanish name, in the user's part of the machine's
// type catalogue; added before anything reads the catalogue, which Qt reads once.
void AgregarTipoDePrueba()
{
    const QString paquetes = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/mime/packages");
    ASSERT_TRUE(QDir().mkpath(paquetes));
    QFile tipo(paquetes + QStringLiteral("/dorvamex-prueba.xml"));
    ASSERT_TRUE(tipo.open(QIODevice::WriteOnly));
    tipo.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-dorvamex-prueba">
    <comment>Dorvamex test base</comment>
    <comment xml:lang="es">base de prueba de Dorvamex</comment>
    <glob pattern="*.dorvprueba"/>
  </mime-type>
</mime-info>
)");
}

class TraduccionesQt : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AgregarTipoDePrueba();
        ASSERT_TRUE(plat::InstalarTraduccionesQt());
    }
};

} // namespace

TEST_F(TraduccionesQt, RightClickMenuOfABoxIsSpanish)
{
    ASSERT_NE(QLocale::system().language(), QLocale::Spanish) << "run with the machine set to English";
    QLineEdit caja;
    caja.setText(QStringLiteral("texto"));
    caja.show();
    caja.setFocus();
    // The box opens its menu as a popup and returns.
    QContextMenuEvent clic(QContextMenuEvent::Mouse, QPoint(5, 5), caja.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&caja, &clic);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList textos;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            textos << Limpio(a->text());
    menu->close();
    for (const char* es : {"Deshacer", "Rehacer", "Cortar", "Copiar", "Pegar", "Borrar", "Seleccionar todo"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(es))) << es << " in " << textos.join(u'|').toStdString();
    for (const char* en : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
        EXPECT_FALSE(textos.contains(QString::fromLatin1(en))) << en;
}

TEST_F(TraduccionesQt, ButtonsOfTheProgramsBoxesAreSpanish)
{
    plat::QtPrompter p;
    struct Caso {
        const char* caja;
        std::function<void()> abrir;
        QStringList esperados;
    };
    const Caso casos[] = {
        {"input box", [&] { p.InputBox(QStringLiteral("Ingrese el texto"), QString(), QString(), false); }, {"Aceptar", "Cancelar"}},
        {"file chooser", [&] { p.OpenFile(QStringLiteral("Abrir"), QStringLiteral("Bases|*.mdb"), QString()); }, {"Abrir", "Cancelar"}},
        {"date picker", [&] { p.PickDate(QDate(2024, 3, 5)); }, {"Aceptar", "Cancelar"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caja);
        const QStringList textos = BotonesDe(c.abrir);
        for (const QString& e : c.esperados)
            EXPECT_TRUE(textos.contains(e)) << e.toStdString() << " in " << textos.join(u'|').toStdString();
        for (const char* en : {"OK", "Cancel", "Open"})
            EXPECT_FALSE(textos.contains(QString::fromLatin1(en))) << en;
    }
}

TEST_F(TraduccionesQt, PrintDialogAndItsPrinterPropertiesAreSpanish)
{
    plat::QtPrompter p;
    QStringList textos;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        textos << TextosDe(dlg);
        auto* propiedades = dlg->findChild<QPushButton*>(QStringLiteral("properties"));
        ASSERT_NE(propiedades, nullptr);
        QTimer::singleShot(0, [&] {
            QWidget* sub = QApplication::activeModalWidget();
            if (sub && sub != dlg) {
                textos << TextosDe(sub);
                qobject_cast<QDialog*>(sub)->reject();
            }
        });
        propiedades->click();
        qobject_cast<QDialog*>(dlg)->reject();
    });
    p.PrintDialog(QStringLiteral("Chequeras"));
    ASSERT_TRUE(textos.contains(QStringLiteral("Propiedades de impresora")) || textos.contains(QStringLiteral("Página")))
        << "the printer's properties did not come up";
    for (const char* en : {"Pages", "Double Sided Printing", "Off", "Long side binding", "Short side binding", "Advanced",
                           "There are conflicts in some options. Please fix them."})
        EXPECT_FALSE(textos.contains(QString::fromLatin1(en))) << en;
    for (const QString& t : textos)
        EXPECT_FALSE(t.startsWith(QStringLiteral("Specify pages"))) << t.toStdString();
}

// The kind of a file comes from the machine's type catalogue, read in Qt's default
// language: the kind of our own names it whatever else the catalogue holds or lacks.
TEST_F(TraduccionesQt, FileChooserNamesTheTypesInSpanish)
{
    ASSERT_TRUE(QMimeDatabase().mimeTypeForName(QStringLiteral("application/x-dorvamex-prueba")).isValid())
        << "the type catalogue was read before the kind of our own was added";

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("respaldos")));
    QFile base(dir.filePath(QStringLiteral("empresa.dorvprueba")));
    ASSERT_TRUE(base.open(QIODevice::WriteOnly));
    base.close();
    plat::QtPrompter p;
    QMap<QString, QString> tipos;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        auto* vista = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(vista, nullptr);
        // The folder's listing is read in the background.
        ASSERT_TRUE(QTest::qWaitFor([&] { return vista->model()->rowCount(vista->rootIndex()) == 2; }));
        for (int i = 0; i < 2; ++i)
            tipos[vista->model()->index(i, 0, vista->rootIndex()).data().toString()] =
                vista->model()->index(i, 2, vista->rootIndex()).data().toString();
        qobject_cast<QDialog*>(dlg)->reject();
    });
    p.OpenFile(QStringLiteral("Abrir"), QStringLiteral("Bases|*.dorvprueba"), dir.path());
    EXPECT_EQ(tipos.value(QStringLiteral("respaldos")), QStringLiteral("Carpeta"));
    EXPECT_EQ(tipos.value(QStringLiteral("empresa.dorvprueba")), QStringLiteral("base de prueba de Dorvamex"));
}
