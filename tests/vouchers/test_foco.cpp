// The focus colours of the voided-voucher form as they are painted under the skin the
// form loads with: the configured colours on the focused box, white on the others, the
// disabled look on a disabled box, and cyan on the focused search box of a lookup.
#include "app/ModGlobal.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Presentador.h"
#include "platform/AppFiles.h"
#include "platform/ui/ColorBgr.h"
#include "platform/Prompter.h"
#include "tests/support/Pintado.h"
#include "tests/vouchers/Fixture.h"
#include "vouchers/FrmQuelvani.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::ColorPintado;

namespace {

// Each test loads the form on a fresh fixture store with the suite's command line, as user ana.
class FocoAnulados : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = fixture::CrearStore();
        plat::AppFiles::SetProgramFolder(store->folder());
        plat::SetEndProgramHandler([](int) {});
        frm = std::make_unique<FrmQuelvani>();
        frm->Form_Load(fixture::LineaComando(*store));
        // Shown and activated because focus changes reach only widgets of the active window. The
        // assertion stops the test if the window never became active.
        frm->show();
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        // The colours checked here are those painted under the style sheet the form loads with.
        ASSERT_FALSE(frm->styleSheet().isEmpty());   // the skin is on
    }
    void TearDown() override
    {
        // The form goes first, while the services it used are still running.
        frm.reset();
        fixture::Detener();
        plat::SetEndProgramHandler({});
    }
    QLineEdit* caja(const char* campo) const { return frm->Campo(QString::fromLatin1(campo)); }
    static void Enfocar(QLineEdit* c)
    {
        c->setFocus();
        // Events are processed so the focus handlers repaint before the colour is read.
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c);
    }

    plat::ScriptedPrompter prompter;
    plat::ScopedPrompter scoped{&prompter};
    std::unique_ptr<testing_support::TestStore> store;
    std::unique_ptr<FrmQuelvani> frm;
};

} // namespace

TEST_F(FocoAnulados, FocusedBoxIsPaintedInTheConfiguredColours)
{
    struct Caso {
        long fondo, letra;   // as configured (blue, green, red)
        QColor pintado;
    };
    // The configured value holds red in its low byte. 0xFFFF00 has no red and full green and blue,
    // painted as (0,255,255). 0x0000FF is full red, painted as (255,0,0).
    const Caso casos[] = {{0xFFFF00, 0, QColor(0, 255, 255)}, {0x0000FF, 0xFFFFFF, QColor(255, 0, 0)}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fondo);
        // The globals are read when a box takes the focus, so each case shows on its next Enfocar
        // without reloading the form.
        gColorFondo = c.fondo;
        gColorLetra = c.letra;
        Enfocar(caja("FECHA"));
        EXPECT_EQ(ColorPintado(caja("FECHA")), c.pintado);
        // The text colour is the configured letter colour converted with ColorFromBgr.
        EXPECT_EQ(caja("FECHA")->palette().color(QPalette::Text), plat::ColorFromBgr(c.letra));
        EXPECT_EQ(ColorPintado(caja("UNEGOCIO")), QColor(Qt::white));
        Enfocar(caja("UNEGOCIO"));
        EXPECT_EQ(ColorPintado(caja("UNEGOCIO")), c.pintado);
        EXPECT_EQ(ColorPintado(caja("FECHA")), QColor(Qt::white)) << "a box that lost the focus is black on white";
        EXPECT_EQ(caja("FECHA")->palette().color(QPalette::Text), QColor(Qt::black));
    }
    // A disabled box does not look like one that takes input.
    caja("CUENTA")->setEnabled(false);
    QApplication::processEvents();
    // Only checks that the disabled box is not painted white like an enabled one that lacks the
    // focus.
    EXPECT_NE(ColorPintado(caja("CUENTA")), QColor(Qt::white));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(FocoAnulados, FocusedSearchBoxOfALookupIsCyan)
{
    QColor enfocada, otra;
    {
        // While ver lives, the lookup dialog the form opens reaches this callback. The search
        // boxes are coloured only once the dialog is active, so it waits for that first.
        lookup::ScopedPresentador ver([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            auto* l = qobject_cast<Lib_FrmCons3*>(&d);
            ASSERT_NE(l, nullptr);
            ASSERT_GE(l->CmbSearch.size(), 2);
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            l->CmbSearch[0]->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), l->CmbSearch[0]);
            enfocada = ColorPintado(l->CmbSearch[0]);
            otra = ColorPintado(l->CmbSearch[1]);
            // Choosing C002 closes the lookup and hands the code back to the customer box.
            lookup::ElegirFila(QStringLiteral("C002"))(d);
        });
        Enfocar(caja("CUENTA"));
        // F5 in the customer box opens the customer lookup.
        QTest::keyClick(caja("CUENTA"), Qt::Key_F5);
    }
    EXPECT_EQ(caja("CUENTA")->text(), QStringLiteral("C002"));
    EXPECT_EQ(enfocada, QColor(0, 255, 255));
    EXPECT_EQ(otra, QColor(Qt::white));
    EXPECT_TRUE(prompter.shown.empty());
}
