// What the forms share of the platform: twips fitted to the font, key codes and
// colour numbers.
#include "platform/ui/ColorBgr.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Twips, UnAnchoDisenadoGuardaSuTextoConCualquierFuente)
{
    // Widths the forms were designed with and the text each one held.
    struct Caso {
        int twips;
        QString texto;
    };
    const std::vector<Caso> casos{{400, QStringLiteral("Letra")},
                                  {1000, QStringLiteral("05/03/2026")},
                                  {1500, QStringLiteral("00000001")},
                                  {1695, QStringLiteral("Nueva Busqueda")}};
    // Each point size is tried because the conversion is fitted to the widget's font, so a larger
    // font must still give each designed width enough pixels for its text.
    for (const int puntos : {6, 8, 9, 12, 18}) {
        QLabel w;
        QFont f = w.font();
        f.setPointSize(puntos);
        w.setFont(f);
        const QFontMetrics fm(w.font());
        // One inch is 1440 twips, so this is the plain screen inch in pixels: at 96 logical dpi,
        // lround(1440 * 96 / 1440.0) is 96, and ToPixels(1440) must reach at least that.
        const int plano = int(std::lround(1440 * w.logicalDpiX() / 1440.0));
        EXPECT_GE(plat::twips::ToPixels(1440, &w), plano) << "never below the screen's inch, " << puntos << " pt";
        // Every designed width, converted at the current font, must be at least as wide as the
        // advance of the text it was designed to hold.
        for (const Caso& c : casos)
            EXPECT_GE(plat::twips::ToPixels(c.twips, &w), fm.horizontalAdvance(c.texto))
                << c.texto.toStdString() << " at " << puntos << " pt";
        // a width read back from pixels converts to the same pixels again
        for (const int t : {255, 400, 1695, 6500}) {
            // The round trip is checked both ways, so that pixels read back as twips and converted
            // again land on the same pixels, and twips read back from those pixels stay the same
            // twips.
            const int px = plat::twips::ToPixels(t, &w);
            EXPECT_EQ(plat::twips::ToPixels(plat::twips::FromPixels(px, &w), &w), px);
            const int vuelta = plat::twips::FromPixels(px, &w);
            EXPECT_EQ(plat::twips::FromPixels(plat::twips::ToPixels(vuelta, &w), &w), vuelta);
        }
    }
}

TEST(KeyCodes, CodigosDeLaPlataforma)
{
    struct Caso {
        int tecla;
        Qt::KeyboardModifiers mods;
        int codigo;
    };
    // Each Qt key and modifier pair is matched to the platform code the forms expect; a key with
    // no platform code, such as Key_Launch0, gives 0, and keypad keys are told apart from the main
    // keys by the keypad modifier.
    const std::vector<Caso> casos{
        {Qt::Key_F5, Qt::NoModifier, plat::keys::F5},       {Qt::Key_F12, Qt::NoModifier, 123},
        {Qt::Key_Down, Qt::NoModifier, 40},                 {Qt::Key_Up, Qt::NoModifier, 38},
        {Qt::Key_PageDown, Qt::NoModifier, 34},             {Qt::Key_PageUp, Qt::NoModifier, 33},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},            {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_A, Qt::ShiftModifier, 65},                 {Qt::Key_7, Qt::KeypadModifier, 103},
        {Qt::Key_Slash, Qt::KeypadModifier, 111},           {Qt::Key_Insert, Qt::NoModifier, 45},
        {Qt::Key_Backspace, Qt::NoModifier, 8},             {Qt::Key_Launch0, Qt::NoModifier, 0},
    };
    for (const Caso& c : casos) {
        // Only the key and its modifiers are set, with no text, so CodeOf has to find the code
        // from the key and modifiers alone.
        const QKeyEvent e(QEvent::KeyPress, c.tecla, c.mods);
        EXPECT_EQ(plat::keys::CodeOf(&e), c.codigo) << c.tecla;
    }
    EXPECT_EQ(plat::keys::ShiftOf(Qt::ShiftModifier | Qt::AltModifier), 5);
}

TEST(ColorBgr, NumerosAzulVerdeRojo)
{
    // Colour numbers keep red in the low byte and blue in the high byte, so 255 is pure red and
    // 0xFFFF00 is blue plus green.
    EXPECT_EQ(plat::ColorFromBgr(255), QColor(255, 0, 0));
    EXPECT_EQ(plat::ColorFromBgr(0xFFFF00), QColor(0, 255, 255));
    // ColorNumber trims spaces and reads decimal, or hex after "&H" in either case with an
    // optional closing "&".
    EXPECT_EQ(plat::ColorNumber(QStringLiteral(" 255 ")), 255);
    EXPECT_EQ(plat::ColorNumber(QStringLiteral("&HFF0000&")), 0xFF0000);
    EXPECT_EQ(plat::ColorNumber(QStringLiteral("&hff")), 255);
    // Blank text, words, negative numbers and bad hex digits all give no value rather than a
    // colour.
    for (const QString& t : {QStringLiteral(" "), QStringLiteral("rojo"), QStringLiteral("-1"), QStringLiteral("&HZZ")})
        EXPECT_FALSE(plat::ColorNumber(t).has_value()) << t.toStdString();
}

} // namespace
