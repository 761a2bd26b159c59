// The flex-grid adapter the forms' grids stand on.
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FlexGridModel.h"
#include "platform/ui/PaintPacer.h"
#include "platform/ui/Twips.h"
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Counts the paints a widget receives.
class ContadorPintado : public QObject {
public:
    explicit ContadorPintado(QWidget* w) { w->installEventFilter(this); }
    int veces = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++veces;
        return false;
    }
};
} // namespace

TEST(FlexGrid, RowZeroIsTheCaptionRow)
{
    plat::FlexGrid g;
    g.setCols(3);
    g.setRows(2);
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.model()->rowCount(), 1) << "one body row under the captions";
    g.setText(0, 1, QStringLiteral("TC"));
    EXPECT_EQ(g.text(0, 1), QStringLiteral("TC"));
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("TC"));

    g.setText(1, 2, QStringLiteral("x"));
    g.addItem(QStringLiteral("a\tb\tc\td"));
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(g.bodyTexts(), (QList<QStringList>{{"", "", "x"}, {"a", "b", "c"}}));
    // Cells outside the grid read empty and ignore writes.
    EXPECT_EQ(g.text(7, 0), QString());
    g.setText(7, 0, QStringLiteral("y"));
    EXPECT_EQ(g.rows(), 3);

    g.clearTexts();
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.text(0, 1), QString());
    EXPECT_EQ(g.text(2, 0), QString());
    g.setRows(0);
    EXPECT_EQ(g.rows(), 1) << "the caption row always stays";
}

// The view shows what the grid holds; changing the column count keeps every row's texts
// in its own row.
TEST(FlexGrid, TheViewReadsTheGridsTexts)
{
    plat::FlexGrid g;
    g.setCols(3);
    g.setRows(1);
    g.addItem(QStringLiteral("a\tb\tc"));
    g.addItem(QStringLiteral("d\te\tf"));
    ASSERT_EQ(g.model(), g.textModel());
    EXPECT_EQ(g.model()->rowCount(), 2);
    EXPECT_EQ(g.model()->columnCount(), 3);
    EXPECT_EQ(g.model()->index(1, 2).data().toString(), QStringLiteral("f"));

    g.setCols(4);
    g.setText(2, 3, QStringLiteral("g"));
    EXPECT_EQ(g.bodyTexts(), (QList<QStringList>{{"a", "b", "c", ""}, {"d", "e", "f", "g"}}));
    g.setCols(2);
    EXPECT_EQ(g.bodyTexts(), (QList<QStringList>{{"a", "b"}, {"d", "e"}}));
    EXPECT_EQ(g.model()->index(1, 1).data().toString(), QStringLiteral("e"));

    // A large grid cut back to two rows keeps the first rows' texts.
    g.setRows(20001);
    g.setText(20000, 1, QStringLiteral("z"));
    EXPECT_EQ(g.text(20000, 1), QStringLiteral("z"));
    g.setRows(2);
    EXPECT_EQ(g.model()->rowCount(), 1);
    EXPECT_EQ(g.bodyTexts(), (QList<QStringList>{{"a", "b"}}));
}

// A long loop under a paint pacer: pending events run on every row, but the grid is
// painted only when a paint is due, and its view hears of the new rows then.
TEST(FlexGrid, APacedGridIsPaintedOnlyWhenDue)
{
    plat::FlexGrid g;
    g.setCols(2);
    g.setRows(2);
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    ContadorPintado pintado(g.viewport());
    {
        plat::PaintPacer pacer({&g}, 3600 * 1000);
        EXPECT_FALSE(pacer.due()) << "the first paint waits for one interval";
        pacer.paint();
        EXPECT_GE(pintado.veces, 1) << "a due paint paints at once";
        const int antes = pintado.veces;
        for (int r = 1; r <= 500; ++r) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(pacer.due());
            g.setText(r, 0, QString::number(r));
            g.addItem();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(pintado.veces, antes) << "nothing painted between two due paints";
        EXPECT_EQ(g.rows(), 502);
        EXPECT_EQ(g.text(500, 0), QStringLiteral("500")) << "the grid reads every row";
        EXPECT_EQ(g.model()->rowCount(), 1) << "the view hears of the rows when painted";
    }
    EXPECT_TRUE(g.updatesEnabled());
    EXPECT_EQ(g.model()->rowCount(), 501);
    EXPECT_EQ(g.model()->index(499, 0).data().toString(), QStringLiteral("500"));
    const int antes = pintado.veces;
    QCoreApplication::processEvents();
    EXPECT_GT(pintado.veces, antes) << "painted once more when the loop ended";

    // Rows cut while held are cut from the view at once.
    {
        plat::PaintPacer pacer({&g}, 3600 * 1000);
        g.addItem(QStringLiteral("x"));
        g.setRows(3);
        EXPECT_EQ(g.model()->rowCount(), 2);
        EXPECT_EQ(g.bodyTexts(), (QList<QStringList>{{"1", ""}, {"2", ""}}));
    }
    EXPECT_EQ(g.model()->rowCount(), 2);
}

// A loop's first pass runs the pending events; later passes run them only once an
// event interval has passed.
TEST(PaintPacer, EventsRunOnTheFirstPassThenOncePerInterval)
{
    QObject destino;
    int corridos = 0;
    auto publicar = [&] { QMetaObject::invokeMethod(&destino, [&] { ++corridos; }, Qt::QueuedConnection); };
    {
        plat::PaintPacer pacer({}, 3600 * 1000, 3600 * 1000);
        publicar();
        pacer.events();
        EXPECT_EQ(corridos, 1);
        publicar();
        for (int i = 0; i < 100; ++i)
            pacer.events();
        EXPECT_EQ(corridos, 1) << "within the interval, nothing more runs";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(corridos, 2);
    {
        plat::PaintPacer pacer({}, 3600 * 1000, 0);
        for (int i = 0; i < 3; ++i) {
            publicar();
            pacer.events();
        }
        EXPECT_EQ(corridos, 5) << "with no interval, every pass runs them";
    }
}

TEST(FlexGrid, WidthsInTwips)
{
    plat::FlexGrid g;
    g.setCols(2);
    g.setColWidthTwips(1, 1500);
    EXPECT_EQ(g.colWidthTwips(1), 1500);
    EXPECT_EQ(g.columnWidth(1), plat::twips::ToPixels(1500, &g));
}
