// The cheque-book list reloaded as the operator reloads it (F1, closing the entry form,
// "Ver Anuladas"): every reload shows what the first load showed, in the operator's sort,
// with the cursor on the first row's first column and the grid scrolled to the left. And
// the entry form opened over the list, painted under the list's skin.
#include "chequebooks/FrmBONOSGrid.h"
#include "chequebooks/frmV_MV_BONOS.h"
#include "controls/ZbDbGrid.h"
#include "platform/AppFiles.h"
#include "platform/ui/FlexGrid.h"
#include "platform/Prompter.h"
#include "tests/chequebooks/BonosFixture.h"
#include "tests/support/Pintado.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class ListaTest : public bonosfx::ConReportes {
protected:
    void SetUp() override
    {
        ConReportes::SetUp();
        plat::AppFiles::SetProgramFolder(store->folder());
        plat::SetEndProgramHandler([](int) {});
        // Book 7 (5000, from the fixture), book 8 voided (1000), book 9 (2000).
        store->exec(QStringLiteral(
            "INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, CUENTA, DESCRIPCIONCUENTA, DESDE, HASTA, UNITARIO, TOTAL, "
            "FECHACARGA, DIASVENCIMIENTO, ANULADO, IMPRESO) VALUES "
            "(8, '   1', '1135001', 'CLIENTE BONOS SA', 501, 510, 100, 1000, '2024-03-02 00:00:00', 30, 1, 0),"
            "(9, '   1', '1135001', 'CLIENTE BONOS SA', 511, 530, 100, 2000, '2024-03-03 00:00:00', 30, 0, 0)"));
    }
    void TearDown() override
    {
        FrmBONOSGrid::SetAbridor({});
        plat::SetEndProgramHandler({});
        ConReportes::TearDown();
    }
    static QList<QStringList> Textos(const plat::FlexGrid* g)
    {
        QList<QStringList> t;
        for (int r = 0; r < g->rows(); ++r) {
            QStringList fila;
            for (int c = 1; c < g->cols(); ++c)
                fila << g->text(r, c);
            t << fila;
        }
        return t;
    }
    static int Columna(const plat::FlexGrid* g, const QString& titulo)
    {
        for (int c = 1; c < g->cols(); ++c)
            if (g->text(0, c) == titulo)
                return c;
        return -1;
    }
};

} // namespace

TEST_F(ListaTest, EveryReloadShowsTheFirstLoadInTheOperatorsSort)
{
    FrmBONOSGrid lista;
    lista.Form_Load(bonosfx::LineaComando(*store));
    lista.resize(420, 400);
    lista.show();
    lista.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lista, 2000));
    controls::ZbDbGrid* grid = lista.ZbDbGrid1;
    plat::FlexGrid* g = grid->MsFlexGrid;
    const QList<QStringList> primera = Textos(g);
    ASSERT_EQ(primera.size(), 3);   // captions, books 7 and 9
    ASSERT_EQ(primera[0].back(), QStringLiteral("ID"));
    const int total = Columna(g, QStringLiteral("TOTAL"));
    ASSERT_GT(total, 0);

    // The operator sorts the amounts downwards with the picture.
    grid->setRowCol(1, total);
    grid->ImgOrdenDesc->click();
    const QList<QStringList> ordenada = Textos(g);
    ASSERT_EQ(ordenada[1][0], QStringLiteral("7"));
    ASSERT_EQ(ordenada[2][0], QStringLiteral("9"));
    ASSERT_EQ(QSet<QStringList>(ordenada.begin(), ordenada.end()), QSet<QStringList>(primera.begin(), primera.end()));
    const QString estado = grid->panelOrden->text();
    ASSERT_EQ(estado, QStringLiteral(" Orden:  Order by [TOTAL] Desc "));

    auto comoLaPrimera = [&](const char* cuando) {
        SCOPED_TRACE(cuando);
        QApplication::processEvents();
        EXPECT_EQ(grid->panelOrden->text(), estado);
        EXPECT_EQ(grid->CellBackColor(0, Columna(g, QStringLiteral("TOTAL"))), QColor(238, 214, 238));
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_EQ(g->horizontalScrollBar()->value(), 0);
        EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front().prompt.toStdString();
    };

    // F1 reloads: the same rows, texts and sort.
    grid->setRowCol(g->rows() - 1, g->cols() - 1);
    QTest::keyClick(g, Qt::Key_F1);
    EXPECT_EQ(Textos(g), ordenada);
    comoLaPrimera("F1");

    // Closing the entry form reloads; a book voided there leaves the list.
    FrmBONOSGrid::SetAbridor([&](QDialog&) {
        store->exec(QStringLiteral("UPDATE V_MV_BONOS SET ANULADO = 1 WHERE IDBONO = 9"));
    });
    QTest::keyClick(g, Qt::Key_F2);
    ASSERT_EQ(g->rows(), 2);
    EXPECT_EQ(Textos(g)[0], ordenada[0]);
    EXPECT_EQ(Textos(g)[1], ordenada[1]);
    comoLaPrimera("entry form closed");

    // "Ver Anuladas": the same columns with ANULADO before the key, the voided books grey.
    lista.chkAnuladas->setChecked(true);
    grid->setRowCol(g->rows() - 1, g->cols() - 1);
    QTest::keyClick(g, Qt::Key_F1);
    QStringList titulos = ordenada[0];
    titulos.insert(titulos.size() - 1, QStringLiteral("ANULADO"));
    const QList<QStringList> anuladas = Textos(g);
    ASSERT_EQ(anuladas.size(), 4);
    EXPECT_EQ(anuladas[0], titulos);
    QStringList libros;
    for (int r = 1; r < g->rows(); ++r) {
        libros << g->text(r, 1);
        const bool gris = g->text(r, 1) != QStringLiteral("7");
        for (int c = 1; c < g->cols(); ++c)
            EXPECT_EQ(grid->CellBackColor(r, c), gris ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white)) << r << "," << c;
    }
    EXPECT_EQ(libros, (QStringList{"7", "9", "8"}));
    QStringList fila7 = ordenada[1];
    fila7.insert(fila7.size() - 1, QStringLiteral("0"));
    EXPECT_EQ(anuladas[1], fila7);   // amounts and dates as the first load wrote them
    comoLaPrimera("Ver Anuladas");
}

TEST_F(ListaTest, EntryFormOverTheListPaintsTheFocusedBoxCyanAndDisabledBoxesDisabled)
{
    FrmBONOSGrid lista;
    lista.Form_Load(bonosfx::LineaComando(*store));
    lista.show();
    lista.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lista, 2000));
    ASSERT_FALSE(lista.styleSheet().isEmpty());   // the skin is on
    bool visto = false;
    FrmBONOSGrid::SetAbridor([&](QDialog& d) {
        auto& f = dynamic_cast<frmV_MV_BONOS&>(d);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 2000));
        QLineEdit* libro = f.Campo(QStringLiteral("IDBONO"));
        QLineEdit* cuenta = f.Campo(QStringLiteral("CUENTA"));
        libro->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), libro);
        ASSERT_FALSE(cuenta->isEnabled());   // waiting for a book number
        EXPECT_EQ(testing_support::ColorPintado(libro), QColor(0, 255, 255));
        const QColor apagada = testing_support::ColorPintado(cuenta);
        EXPECT_NE(apagada, QColor(Qt::white));
        EXPECT_NE(apagada, QColor(0, 255, 255));
        visto = true;
        d.hide();
    });
    QTest::keyClick(lista.ZbDbGrid1->MsFlexGrid, Qt::Key_F2);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(prompts.shown.empty());
}

// With no book on the list (a new store, or every book voided while "Ver Anuladas" is
// off) F2 still opens the entry form, its number box empty, never holding a caption: the
// clerk types the first book's number there.
TEST_F(ListaTest, F2OnAnEmptyListOpensTheEntryFormForTheFirstBook)
{
    struct Caso {
        const char* nombre;
        const char* estado;
        int filaActual;   // -1: where the load left the cursor
    };
    const Caso casos[] = {
        {"new store", "DELETE FROM V_MV_BONOS", -1},
        {"every book voided", "UPDATE V_MV_BONOS SET ANULADO = 1", -1},
        {"cursor on the captions", "DELETE FROM V_MV_BONOS", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        store->exec(QString::fromLatin1(c.estado));
        FrmBONOSGrid lista;
        lista.Form_Load(bonosfx::LineaComando(*store));
        plat::FlexGrid* g = lista.ZbDbGrid1->MsFlexGrid;
        ASSERT_EQ(Textos(g).value(1).join(QString()), QString());
        if (c.filaActual >= 0)
            lista.ZbDbGrid1->setRowCol(c.filaActual, 1);
        int abiertos = 0;
        FrmBONOSGrid::SetAbridor([&](QDialog& d) {
            ++abiertos;
            auto& f = dynamic_cast<frmV_MV_BONOS&>(d);
            QLineEdit* libro = f.Campo(QStringLiteral("IDBONO"));
            EXPECT_EQ(libro->text(), QString());
            // the number typed and accepted starts a new book
            d.show();
            libro->setFocus();
            QTest::keyClicks(libro, QStringLiteral("1"));
            QTest::keyClick(libro, Qt::Key_Return);
            EXPECT_EQ(libro->text(), QStringLiteral("00000001"));
            EXPECT_TRUE(f.Campo(QStringLiteral("CUENTA"))->isEnabled());
            EXPECT_EQ(f.Campo(QStringLiteral("DESDE"))->text(), QStringLiteral("1"));
            d.hide();
        });
        QTest::keyClick(g, Qt::Key_F2);
        EXPECT_EQ(abiertos, 1);
        EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front().prompt.toStdString();
    }
}

TEST_F(ListaTest, SearchThatFindsNoBookShowsNone)
{
    FrmBONOSGrid lista;
    lista.Form_Load(bonosfx::LineaComando(*store));
    controls::ZbDbGrid* grid = lista.ZbDbGrid1;
    plat::FlexGrid* g = grid->MsFlexGrid;
    ASSERT_EQ(g->rows(), 3);   // captions, books 7 and 9
    const QStringList titulos = Textos(g)[0];
    grid->txtBuscar->setText(QStringLiteral("zzzz"));
    QTest::keyClick(grid->txtBuscar, Qt::Key_Return);
    ASSERT_EQ(g->rows(), 2);
    EXPECT_EQ(Textos(g)[1].join(QString()), QString());
    EXPECT_EQ(Textos(g)[0], titulos);
    EXPECT_TRUE(grid->FiltroBusqueda().isEmpty());
    EXPECT_TRUE(prompts.shown.empty());
}

// The list as the clerk reads and sorts it: amounts with a decimal comma, and a click on
// a caption then ▲ sorts that column.
TEST_F(ListaTest, AmountsReadWithACommaAndACaptionClickPicksTheSortedColumn)
{
    FrmBONOSGrid lista;
    lista.Form_Load(bonosfx::LineaComando(*store));
    lista.show();
    QApplication::processEvents();
    controls::ZbDbGrid* grid = lista.ZbDbGrid1;
    plat::FlexGrid* g = grid->MsFlexGrid;
    const int total = Columna(g, QStringLiteral("TOTAL"));
    const int unitario = Columna(g, QStringLiteral("UNITARIO"));
    ASSERT_GT(total, 1);
    EXPECT_EQ(g->text(1, total), QStringLiteral("5000,00"));
    EXPECT_EQ(g->text(2, total), QStringLiteral("2000,00"));
    EXPECT_EQ(g->text(1, unitario), QStringLiteral("10,00"));

    QHeaderView* encabezado = g->horizontalHeader();
    QTest::mouseClick(encabezado->viewport(), Qt::LeftButton, {},
                      QPoint(encabezado->sectionViewportPosition(total) + 5, encabezado->height() / 2));
    EXPECT_EQ(grid->Col(), total);
    QTest::mouseClick(grid->ImgOrdenAsc, Qt::LeftButton);
    EXPECT_EQ(g->text(1, 1), QStringLiteral("9"));
    EXPECT_EQ(g->text(1, total), QStringLiteral("2000,00"));
    EXPECT_EQ(g->text(2, 1), QStringLiteral("7"));
    EXPECT_TRUE(prompts.shown.empty());
}
