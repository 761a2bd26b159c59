// The flex-grid adapter the forms' grids stand on, and the inert sales form.
#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include "vouchers/FrmMvVentas.h"
#include <gtest/gtest.h>

TEST(FlexGrid, RowZeroIsTheCaptionRow)
{
    plat::FlexGrid g;
    g.setCols(3);
    // rows() counts the caption row, while the view's rowCount() counts body rows only: 2 rows
    // leave 1 body row.
    g.setRows(2);
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.rowCount(), 1) << "one body row under the captions";
    // Row 0 writes go to the view's header items, not to a body cell.
    g.setText(0, 1, QStringLiteral("TC"));
    EXPECT_EQ(g.text(0, 1), QStringLiteral("TC"));
    EXPECT_EQ(g.horizontalHeaderItem(1)->text(), QStringLiteral("TC"));

    g.setText(1, 2, QStringLiteral("x"));
    // addItem splits on tabs and appends one row. With 3 columns the fourth field, "d", has no
    // cell and is dropped.
    g.addItem(QStringLiteral("a\tb\tc\td"));
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(g.bodyTexts(), (QList<QStringList>{{"", "", "x"}, {"a", "b", "c"}}));
    // Cells outside the grid read empty and ignore writes.
    EXPECT_EQ(g.text(7, 0), QString());
    g.setText(7, 0, QStringLiteral("y"));
    EXPECT_EQ(g.rows(), 3);

    // Every text is emptied, captions included, but the row count stays.
    g.clearTexts();
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.text(0, 1), QString());
    EXPECT_EQ(g.text(2, 0), QString());
    // Asking for no rows still leaves the caption row: rows() becomes 1.
    g.setRows(0);
    EXPECT_EQ(g.rows(), 1) << "the caption row always stays";
}

TEST(FlexGrid, WidthsInTwips)
{
    plat::FlexGrid g;
    g.setCols(2);
    // The twips value is kept as set, and the view's pixel width is ToPixels of it for this
    // widget.
    g.setColWidthTwips(1, 1500);
    EXPECT_EQ(g.colWidthTwips(1), 1500);
    EXPECT_EQ(g.columnWidth(1), plat::twips::ToPixels(1500, &g));
}

TEST(FrmMvVentas, InertFormOpensNoPort)
{
    FrmMvVentas f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Form1"));
    ASSERT_NE(f.MSFlexGrid3, nullptr);
    ASSERT_NE(f.MSFlexGrid1, nullptr);
    // The port stays closed before and after the form's calls, and the form is never shown.
    EXPECT_FALSE(f.MSComm1->PortOpen());
    f.AgregoRegargo(10);
    f.AnulacionCompleta(QStringLiteral("FC"), QStringLiteral("0002"), QStringLiteral("00000001"), QStringLiteral("A"));
    f.MSComm1_OnComm();
    EXPECT_FALSE(f.MSComm1->PortOpen());
    EXPECT_FALSE(f.isVisible());
}
