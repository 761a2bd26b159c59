// The command toolbar: buttons, keys, saved flags, icon strips and layout.
#include "controls/UtilMarq.h"
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include "platform/ui/KeyCodes.h"
#include "platform/Vb.h"
#include "tests/support/Globales.h"
#include <QAction>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Fixture giving each test a fresh temporary program folder, so the INI and bitmap lookups made by
// UtilMarq see only what that test writes there.
class UtilMarqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals are reset both before and after each test so no state leaks between tests; the
        // program folder then points at the temporary directory, which is deleted with the
        // fixture.
        testing_support::ReiniciarGlobales();
        plat::AppFiles::SetProgramFolder(carpeta.path());
    }
    void TearDown() override { testing_support::ReiniciarGlobales(); }

    // Path of the INI that holds the style; because it sits in the temporary folder, a test may
    // remove it or replace it with a directory without affecting other tests.
    QString ini() const { return QDir(carpeta.path()).filePath(QStringLiteral("Menuvix.ini")); }
    // Section name is the current user's name upper-cased with "Styles" appended; tests write the
    // style key under this section so the control reads it.
    static QString seccion() { return vb::UCase(brindel::InfoSistema().UsuarioActual()) + QStringLiteral("Styles"); }

    QTemporaryDir carpeta;
};

// A fresh control has eight actions in a fixed order; the ids in the action data follow a
// different order from the display, e.g. Grabar carries 4 and Cerrar 5 though they are shown
// seventh and eighth.
TEST_F(UtilMarqTest, UnControlNuevoMuestraLosOchoBotonesHabilitadosConTitulo)
{
    UtilMarq barra;
    // Titles are compared exactly, leading spaces included.
    const char* titulos[] = {"Nuevo", "Borrar", " Reporte", " Consultar", "  Planilla", "Cancelar", "Grabar", "   Cerrar"};
    const int ids[] = {1, 2, 3, 6, 7, 8, 4, 5};
    ASSERT_EQ(barra.BarraHerramientas()->actions().size(), 8);
    for (int i = 0; i < 8; ++i) {
        QAction* a = barra.BarraHerramientas()->actions()[i];
        EXPECT_EQ(a->text(), QString::fromUtf8(titulos[i]));
        EXPECT_EQ(a->data().toInt(), ids[i]);
        EXPECT_TRUE(a->isEnabled() && a->isVisible());
        EXPECT_FALSE(a->icon().isNull());
    }
    EXPECT_EQ(barra.BarraHerramientas()->windowTitle(), QStringLiteral("Standard"));
    EXPECT_EQ(barra.BarraHerramientas()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(barra.Theme(), 0);
    EXPECT_TRUE(barra.ConTitulo() && barra.EnabledFlag());

    barra.setConTitulo(false);
    EXPECT_EQ(barra.BarraHerramientas()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Only the last value is checked here; the separate setTheme(3) that follows turns 2 into 0,
    // so 3 is not ignored but yields theme 0.
    for (int tema : {3, -1, 2})
        barra.setTheme(tema);
    EXPECT_EQ(barra.Theme(), 2);
    barra.setTheme(3);
    EXPECT_EQ(barra.Theme(), 0);
}

TEST_F(UtilMarqTest, TeclasComoTabla)
{
    // One case: a preparation applied to a fresh control, the key code given to KeyAnalisis, and
    // the tags raised, joined with '|'.
    struct Caso {
        const char* nombre;
        std::function<void(UtilMarq&)> preparar;
        int tecla;
        const char* esperado;   // "" = nothing raised
    };
    const auto nada = [](UtilMarq&) {};
    // Codes are VB-style key codes: 27 Esc, 13 Enter, 112 to 121 F1 to F10. Esc tries Cancelar,
    // then Cerrar, skipping a button that is disabled or hidden; each function key raises its
    // button's tag only while that button is enabled and visible; F1 and Enter raise nothing.
    const Caso casos[] = {
        {"Esc con Cancelar", nada, 27, "CANCELAR"},
        {"Esc sin Cancelar", [](UtilMarq& b) { b.setCancelarEnabled(false); }, 27, "CERRAR"},
        {"Esc con Cancelar oculto", [](UtilMarq& b) { b.setCancelarVisible(false); }, 27, "CERRAR"},
        {"Esc sin ninguno", [](UtilMarq& b) { b.setCancelarEnabled(false); b.setCerrarEnabled(false); }, 27, ""},
        {"Esc con Cerrar oculto", [](UtilMarq& b) { b.setCancelarEnabled(false); b.setCerrarVisible(false); }, 27, ""},
        {"F2", nada, 113, "GRABAR"},
        {"F2 deshabilitado", [](UtilMarq& b) { b.setGrabarEnabled(false); }, 113, ""},
        {"F3", nada, 114, "NUEVO"},
        {"F4", nada, 115, "REPORTE"},
        {"F5", nada, 116, "CONSULTAR"},
        {"F5 deshabilitado", [](UtilMarq& b) { b.setConsultaEnabled(false); }, 116, ""},
        {"F6", nada, 117, "PLANILLA"},
        {"F6 oculto", [](UtilMarq& b) { b.setPlanillaVisible(false); }, 117, ""},
        {"F10", nada, 121, "BORRAR"},
        {"F10 oculto", [](UtilMarq& b) { b.setBorrarVisible(false); }, 121, ""},
        {"F1", nada, 112, ""},
        {"Enter", nada, 13, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new control for every case, so one case's preparation cannot carry into the next.
        UtilMarq barra;
        c.preparar(barra);
        QStringList teclas;
        // Click hands its tag by non-const reference; the lambda only records it.
        QObject::connect(&barra, &UtilMarq::Click, [&](QString& tag) { teclas << tag; });
        barra.KeyAnalisis(c.tecla);
        EXPECT_EQ(teclas.join(QLatin1Char('|')), QString::fromUtf8(c.esperado));
        EXPECT_TRUE(barra.BorrarEnabled() || c.tecla == 121);   // keys leave Borrar alone
    }
}

// Codes taken by plat::keys::CodeOf from real key events with Shift held reach the same tags as
// the plain codes, so the modifier does not change the mapping for these three keys.
TEST_F(UtilMarqTest, UnaTeclaDelFormularioLlegaPorSuCodigo)
{
    UtilMarq barra;
    QStringList teclas;
    QObject::connect(&barra, &UtilMarq::Click, [&](QString& tag) { teclas << tag; });
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_Escape, Qt::Key_F10}) {
        const QKeyEvent e(QEvent::KeyPress, k, Qt::ShiftModifier);
        barra.KeyAnalisis(plat::keys::CodeOf(&e));
    }
    EXPECT_EQ(teclas, QStringList({"CONSULTAR", "CANCELAR", "BORRAR"}));
}

// Real mouse clicks need the control sized and shown, so that widgetForAction returns a button for
// each action.
TEST_F(UtilMarqTest, BotonesPulsadosLevantanSuClaveYMuevenBorrar)
{
    UtilMarq barra;
    barra.resize(600, 60);
    barra.show();
    QStringList teclas;
    // Starts true, so the check below proves the handler ran and saw Borrar already off.
    bool borrarEnNuevo = true;
    QObject::connect(&barra, &UtilMarq::Click, [&](QString& tag) {
        teclas << tag;
        if (tag == QLatin1String("NUEVO"))
            borrarEnNuevo = barra.BorrarEnabled();
    });
    // Looks up the tool button the toolbar created for the action; the ASSERT inside the lambda
    // returns only from the lambda.
    const auto pulsar = [&](UtilMarq::Boton b) {
        QWidget* boton = barra.BarraHerramientas()->widgetForAction(barra.Accion(b));
        ASSERT_NE(boton, nullptr);
        QTest::mouseClick(boton, Qt::LeftButton);
    };
    // Nuevo turns Borrar off before Click is emitted; Cerrar and Grabar turn it on again; the
    // click on the disabled Borrar emits nothing, which is why BORRAR is absent from the final
    // list.
    pulsar(UtilMarq::Reporte);
    pulsar(UtilMarq::Nuevo);
    EXPECT_FALSE(borrarEnNuevo);   // already off when the host's handler runs
    EXPECT_FALSE(barra.BorrarEnabled());
    pulsar(UtilMarq::Borrar);      // disabled: nothing
    pulsar(UtilMarq::Cerrar);
    EXPECT_TRUE(barra.BorrarEnabled());
    barra.setBorrarEnabled(false);
    pulsar(UtilMarq::Grabar);
    EXPECT_TRUE(barra.BorrarEnabled());
    pulsar(UtilMarq::Consultar);
    pulsar(UtilMarq::Planilla);
    pulsar(UtilMarq::Cancelar);
    EXPECT_EQ(teclas, QStringList({"REPORTE", "NUEVO", "CERRAR", "GRABAR", "CONSULTAR", "PLANILLA", "CANCELAR"}));
}

// ReadProperties changes only the flags named in the map, leaving the others true; WriteProperties
// returns only the flags that are not true, here exactly the two that were read.
TEST_F(UtilMarqTest, LasBanderasGuardadasSeLeenYSeEscriben)
{
    UtilMarq barra;
    barra.ReadProperties({{QStringLiteral("BorrarEnabled"), false}, {QStringLiteral("ConsultarVisible"), false}});
    EXPECT_FALSE(barra.BorrarEnabled());
    EXPECT_FALSE(barra.Accion(UtilMarq::Borrar)->isEnabled());
    EXPECT_FALSE(barra.consultarVisible());
    EXPECT_FALSE(barra.Accion(UtilMarq::Consultar)->isVisible());
    EXPECT_TRUE(barra.GrabarEnabled());
    const QVariantMap guardadas = barra.WriteProperties();
    EXPECT_EQ(guardadas.keys(), QStringList({"BorrarEnabled", "ConsultarVisible"}));

    // the properties by name, as a form designer or a style routine sets them
    EXPECT_TRUE(barra.setProperty("GrabarEnabled", false));
    EXPECT_FALSE(barra.Accion(UtilMarq::Grabar)->isEnabled());
    EXPECT_EQ(barra.metaObject()->indexOfProperty("StyleBar"), -1);

    // With every flag back at its default, WriteProperties has nothing to save.
    barra.ActualizarBotones();   // every flag back to True
    for (int i = 0; i < UtilMarq::CantidadBotones; ++i)
        EXPECT_TRUE(barra.Accion(UtilMarq::Boton(i))->isEnabled() && barra.Accion(UtilMarq::Boton(i))->isVisible());
    EXPECT_TRUE(barra.WriteProperties().isEmpty());
}

// Maps a Styles value in the INI to the bitmap the control loads: no entry and "1" give the same
// strip, "5" and an empty value give the file without a suffix letter.
TEST_F(UtilMarqTest, ElEstiloDelIniEligeLaTiraDeIconos)
{
    struct {
        const char* valor;   // nullptr: no entry
        const char* archivo;
    } casos[] = {
        {nullptr, "ABM2021B.bmp"}, {"1", "ABM2021B.bmp"}, {"2", "ABM2021M.bmp"}, {"3", "ABM2021V.bmp"},
        {"4", "ABM2021i.bmp"}, {"5", "ABM2021.bmp"}, {"", "ABM2021.bmp"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor ? c.valor : "(sin entrada)");
        // Removed before every case, so an entry from the previous case cannot remain; a null
        // value leaves no file at all.
        QFile::remove(ini());
        if (c.valor) {
            ASSERT_TRUE(plat::IniFile::Write(ini(), seccion(), QStringLiteral("Styles"), QString::fromUtf8(c.valor)));
        }
        UtilMarq barra;
        EXPECT_EQ(barra.ArchivoCargado(), QString::fromUtf8(c.archivo));
    }

    // an INI that cannot be read is style "1"
    QFile::remove(ini());
    // A directory with the INI's name makes the read fail; the control then reports style "1" and
    // loads the same strip as when the entry is missing.
    ASSERT_TRUE(QDir(carpeta.path()).mkdir(QStringLiteral("Menuvix.ini")));
    UtilMarq barra;
    EXPECT_EQ(barra.EstiloLeido(), QStringLiteral("1"));
    EXPECT_EQ(barra.ArchivoCargado(), QStringLiteral("ABM2021B.bmp"));
}

// Builds a strip of eight 16x16 squares, square i painted its own colour (i = 3 gives 90, 0, 165),
// and saves it under the name style 2 selects; each action's icon must be the square at its index,
// so the strip is cut left to right in button order.
TEST_F(UtilMarqTest, UnaTiraEnLaCarpetaDelProgramaDaLosIconosEnOrden)
{
    ASSERT_TRUE(plat::IniFile::Write(ini(), seccion(), QStringLiteral("Styles"), QStringLiteral("2")));
    QImage tira(8 * 16, 16, QImage::Format_RGB32);
    QPainter p(&tira);
    for (int i = 0; i < 8; ++i)
        p.fillRect(i * 16, 0, 16, 16, QColor(i * 30, 0, 255 - i * 30));
    p.end();
    ASSERT_TRUE(tira.save(QDir(carpeta.path()).filePath(QStringLiteral("ABM2021M.bmp")), "BMP"));

    UtilMarq barra;
    for (int i = 0; i < 8; ++i) {
        // Sampled at the centre pixel of the square, away from its edges.
        const QImage icono = barra.Accion(UtilMarq::Boton(i))->icon().pixmap(16, 16).toImage();
        EXPECT_EQ(QColor(icono.pixel(8, 8)), QColor(i * 30, 0, 255 - i * 30)) << i;
    }
}

// Horizontal only when wider than tall; a square size such as 50x50 gives vertical.
TEST_F(UtilMarqTest, OrientacionSegunElTamano)
{
    EXPECT_EQ(UtilMarq::OrientacionPara(QSize(200, 27)), Qt::Horizontal);
    EXPECT_EQ(UtilMarq::OrientacionPara(QSize(27, 200)), Qt::Vertical);
    EXPECT_EQ(UtilMarq::OrientacionPara(QSize(50, 50)), Qt::Vertical);

    UtilMarq ancha;
    ancha.resize(200, 27);   // 3000 x 400 twips
    // Shown so that the resize reaches the layout that sets the toolbar's orientation.
    ancha.show();
    EXPECT_EQ(ancha.BarraHerramientas()->orientation(), Qt::Horizontal);
    UtilMarq alta;
    alta.resize(27, 200);
    alta.show();
    EXPECT_EQ(alta.BarraHerramientas()->orientation(), Qt::Vertical);
}

} // namespace
