// The date picker the program shows on F5 in a date box: Spanish month and day names
// and buttons whatever the machine's language; the picked date or nothing back.
#include "platform/ui/QtPrompter.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the picker with the machine's language set to English; `mientras` acts on the
// dialog while it is up.
std::optional<QDate> Elegir(const QDate& inicial, const std::function<void(QDialog&)>& mientras)
{
    // antes keeps the default locale so it can be put back after the picker closes.
    const QLocale antes;
    // With English as the default, any text the picker leaves to the locale would come out in
    // English, which the tests detect.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A zero timer fires once PickDate's modal loop is running, so activeModalWidget is then the
    // picker's dialog.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        mientras(*d);
        // If mientras left the dialog open, reject closes it so PickDate returns instead of
        // waiting.
        if (d->isVisible())
            d->reject();
    });
    const auto elegida = plat::QtPrompter().PickDate(inicial);
    QLocale::setDefault(antes);
    return elegida;
}

// Gives the first push button whose text equals texto exactly, or nullptr.
QPushButton* Boton(QDialog& d, const char* texto)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(texto))
            return b;
    return nullptr;
}

} // namespace

TEST(SelectorFecha, SpeaksSpanishWhateverTheMachinesLanguage)
{
    QStringList mes, dias;
    QStringList botones;
    const auto elegida = Elegir(QDate(2024, 3, 5), [&](QDialog& d) {
        auto* cal = d.findChild<QCalendarWidget*>();
        ASSERT_NE(cal, nullptr);
        // These object names are Qt's own for the calendar's month button and its grid.
        if (auto* m = cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
            mes << m->text();
        auto* vista = cal->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(vista, nullptr);
        // Row 0 of the grid's model holds the day-name headers.
        for (int c = 0; c < vista->model()->columnCount(); ++c)
            dias << vista->model()->index(0, c).data().toString();
        for (QPushButton* b : d.findChildren<QPushButton*>())
            botones << b->text();
        ASSERT_NE(Boton(d, "Aceptar"), nullptr);
        Boton(d, "Aceptar")->click();
    });
    EXPECT_EQ(elegida, QDate(2024, 3, 5));
    EXPECT_EQ(mes, QStringList{QStringLiteral("marzo")});
    const QLocale es(QLocale::Spanish);
    for (int d = 1; d <= 7; ++d) {
        // Each Spanish short day name must be there, and no English one.
        EXPECT_TRUE(dias.contains(es.dayName(d, QLocale::ShortFormat))) << dias.join(u' ').toStdString();
        EXPECT_FALSE(dias.contains(QLocale(QLocale::English).dayName(d, QLocale::ShortFormat)));
    }
    botones.sort();
    // Sorted, because findChildren promises no order: exactly two buttons, both in Spanish.
    EXPECT_EQ(botones, (QStringList{"Aceptar", "Cancelar"}));
}

TEST(SelectorFecha, GivesThePickedDateOrNothing)
{
    EXPECT_EQ(Elegir(QDate(2024, 3, 5),
                     [](QDialog& d) {
                         d.findChild<QCalendarWidget*>()->setSelectedDate(QDate(2024, 2, 29));
                         Boton(d, "Aceptar")->click();
                     }),
              QDate(2024, 2, 29));
    EXPECT_EQ(Elegir(QDate(2024, 3, 5), [](QDialog& d) { Boton(d, "Cancelar")->click(); }), std::nullopt);
    EXPECT_EQ(Elegir(QDate(2024, 3, 5), [](QDialog&) {}), std::nullopt);   // closed
    // Esc where the keyboard is (the calendar) gives nothing back.
    EXPECT_EQ(Elegir(QDate(2024, 3, 5),
                     [](QDialog& d) {
                         // The window must be active before the key click so that Esc reaches the
                         // widget with focus.
                         d.activateWindow();
                         EXPECT_TRUE(QTest::qWaitForWindowActive(&d, 2000));
                         QWidget* foco = QApplication::focusWidget();
                         ASSERT_NE(foco, nullptr);
                         QTest::keyClick(foco, Qt::Key_Escape);
                         EXPECT_FALSE(d.isVisible());
                     }),
              std::nullopt);
}
