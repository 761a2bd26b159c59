// The notice banner: the global is the banner, its lines, its Cancel and its wheel.
#include "app/ModGlobal.h"
#include "controls/Dll_Display.h"
#include "controls/Lbf_CtrlDisplay.h"
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DisplayTest : public ::testing::Test {
protected:
    // Closes the banner after each test so no window is left over for the next one.
    void TearDown() override { banner.CartelCerrar(); }

    QStringList lineas() const
    {
        QStringList t;
        // The banner lines in order, as the labels show them now.
        for (QLabel* l : banner.Formulario()->LblCtrol)
            t << l->text();
        return t;
    }

    Dll_Display banner;
};

TEST(DisplayGlobal, ElGlobalEsElCartelYSeLiberaAlCerrar)
{
    ASSERT_NE(dynamic_cast<Dll_Display*>(&gDisplay()), nullptr);
    // Closing releases the form, so afterwards Formulario() is null.
    EXPECT_TRUE(ObjetoGlobalCreado(ObjetoGlobal::Display));
    auto& cartel = static_cast<Dll_Display&>(gDisplay());
    cartel.CartelInicio(QStringLiteral("Exportando a Excel"), true);
    ASSERT_NE(cartel.Formulario(), nullptr);
    EXPECT_TRUE(cartel.Formulario()->isVisible());
    cartel.CartelCerrar();
    EXPECT_EQ(cartel.Formulario(), nullptr);
}

TEST_F(DisplayTest, VentanaSinBordeTranslucidaYCentrada)
{
    banner.CartelInicio(QStringLiteral("Titulo"), false);
    Lbf_CtrlDisplay* f = banner.Formulario();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->windowFlags() & Qt::FramelessWindowHint);
    // The window kind is Tool. The opacity checked below is 200/255, about 0.784, and the centre
    // may sit at most 2 pixels away from the screen's centre.
    EXPECT_EQ(f->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Titulo"));
    EXPECT_NEAR(f->windowOpacity(), 200.0 / 255.0, 0.01);
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((f->frameGeometry().center() - pantalla.center()).manhattanLength(), 2);
    // A false second argument to CartelInicio hides Cancel, while the 100 ms timer still drives
    // the wheel.
    EXPECT_FALSE(f->CmdDisplayCancelar->isVisible());
    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_EQ(f->Timer1->interval(), 100);
    banner.Siempre_Visible(true);
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f->isVisible());

    bool cancelado = true;
    banner.CartelMostrar(cancelado, QStringLiteral("uno"));
    EXPECT_FALSE(cancelado);   // no Cancel offered: never cancelled
}

TEST_F(DisplayTest, LineasDadasOmitidasNulasYNumeros)
{
    banner.CartelInicio(QStringLiteral("t"), true);
    bool cancelado = false;
    // An empty QVariant blanks its line, and 12.5 is shown as "12.5".
    banner.CartelMostrar(cancelado, QStringLiteral("Exportando a Excel"), QVariant(), 12.5);
    EXPECT_EQ(lineas(), QStringList({"Exportando a Excel", "", "12.5"}));
    // With no lines given, every line keeps its text.
    banner.CartelMostrar(cancelado);
    EXPECT_EQ(lineas(), QStringList({"Exportando a Excel", "", "12.5"}));
    // std::nullopt leaves the first line as it was, while the given text replaces the second line.
    banner.CartelMostrar(cancelado, std::nullopt, QStringLiteral("Espere Por Favor"));
    EXPECT_EQ(lineas(), QStringList({"Exportando a Excel", "Espere Por Favor", "12.5"}));
}

TEST_F(DisplayTest, CancelarQuedaHastaCerrarElCartel)
{
    banner.CartelInicio(QStringLiteral("t"), true);
    QPushButton* cancelar = banner.Formulario()->CmdDisplayCancelar;
    EXPECT_EQ(cancelar->text(), QStringLiteral("&Cancelar"));
    bool cancelado = true;
    banner.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);

    // A click sets the caption to "Abortado", and the next CartelMostrar reports cancelled. A
    // second click changes nothing.
    QTest::mouseClick(cancelar, Qt::LeftButton);
    EXPECT_EQ(cancelar->text(), QStringLiteral("Abortado"));
    banner.CartelMostrar(cancelado);
    EXPECT_TRUE(cancelado);
    QTest::mouseClick(cancelar, Qt::LeftButton);
    EXPECT_EQ(cancelar->text(), QStringLiteral("Abortado"));
    // CartelInicio on a banner that is already open keeps its cancelled state and does not hide
    // the window.
    banner.CartelInicio(QStringLiteral("otra vez"), true);   // an open banner keeps its cancel
    banner.CartelMostrar(cancelado, QStringLiteral("x"));
    EXPECT_TRUE(cancelado);
    EXPECT_TRUE(banner.Formulario()->isVisible());   // only the caller closes it

    // The cancel is a flag: a restyled caption does not undo it.
    cancelar->setText(QStringLiteral("Cancelando..."));
    banner.CartelMostrar(cancelado);
    EXPECT_TRUE(cancelado);

    banner.CartelCerrar();
    EXPECT_EQ(banner.Formulario(), nullptr);
    // A banner opened after CartelCerrar starts over with "&Cancelar", frame 1 and no cancel.
    banner.CartelInicio(QStringLiteral("nuevo"), true);
    EXPECT_EQ(banner.Formulario()->CmdDisplayCancelar->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(banner.Formulario()->CuadroActual(), 1);
    banner.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
}

TEST_F(DisplayTest, CerrarSinCartelNoHaceNada)
{
    banner.CartelCerrar();
    EXPECT_EQ(banner.Formulario(), nullptr);
    banner.CartelCerrar();
    EXPECT_EQ(banner.Formulario(), nullptr);
}

TEST_F(DisplayTest, LaRuedaGiraUnRayoPorTic)
{
    banner.CartelInicio(QStringLiteral("t"), false);
    Lbf_CtrlDisplay* f = banner.Formulario();
    std::vector<int> cuadros{f->CuadroActual()};
    for (int i = 0; i < 14; ++i) {
        f->Timer1_Timer();
        cuadros.push_back(f->CuadroActual());
    }
    // The first tick stays on frame 1, then each tick moves on one frame, wrapping from 12 back to
    // 1.
    EXPECT_EQ(cuadros, std::vector<int>({1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2}));
    ASSERT_EQ(Lbf_CtrlDisplay::CuadrosRueda().size(), 12);
    EXPECT_EQ(Lbf_CtrlDisplay::CuadrosRueda()[0].size(), QSize(32, 32));
    EXPECT_NE(Lbf_CtrlDisplay::CuadrosRueda()[0].toImage(), Lbf_CtrlDisplay::CuadrosRueda()[1].toImage());
    // After 14 ticks the frame is 2, and the image shows 0-based index 1, so frame n is the
    // picture at index n-1.
    EXPECT_EQ(f->Image1->pixmap().toImage(), Lbf_CtrlDisplay::CuadrosRueda()[1].toImage());
}

} // namespace
