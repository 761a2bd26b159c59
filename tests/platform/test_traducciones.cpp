// Qt's own texts reach the operator in Spanish on a machine set to English (this
// program runs with LANG=C and LC_ALL=en_US): the boxes' right-click menu and the
// buttons of the input box, the file chooser and the date picker.
#include "platform/ui/QtPrompter.h"
#include "platform/ui/TraduccionesQt.h"
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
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

class TraduccionesQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(plat::InstalarTraduccionesQt()); }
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
