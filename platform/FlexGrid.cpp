/*
 * Wraps a QTableWidget as a grid whose row 0 is the column header. text and setText map row 0 to
 * the horizontal header items and row r to table row r - 1, so the grid's row numbers count the
 * header plus the body. Column widths are kept in twips next to the pixel widths, and setCols
 * sizes that list with the columns. Cells are read-only, and a click selects one whole row.
 */
#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include <QHeaderView>
#include <algorithm>

namespace plat {

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    setCols(2);
    setRows(2);
}

void FlexGrid::setRows(int n)
{
    // n counts the header row too, so the table holds n - 1 body rows: setRows(3) leaves two, and
    // 0 or 1 leave none.
    setRowCount(std::max(n, 1) - 1);
}

void FlexGrid::setCols(int n)
{
    const int old = columnCount();
    n = std::max(n, 0);
    setColumnCount(n);
    // twips_ grows or shrinks with the columns. New columns get 0 twips and a blank header item,
    // so text(0, c) and setText(0, c) always find one.
    twips_.resize(size_t(n), 0);
    for (int c = old; c < n; ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
}

QString FlexGrid::text(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    const QTableWidgetItem* it = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return it ? it->text() : QString();
}

void FlexGrid::setText(int row, int col, const QString& value)
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return;
    if (row == 0) {
        QTableWidgetItem* h = horizontalHeaderItem(col);
        if (!h)
            setHorizontalHeaderItem(col, h = new QTableWidgetItem);
        h->setText(value);
        return;
    }
    QTableWidgetItem* it = item(row - 1, col);
    // A missing body cell is made only for non-empty text, so writing "" over an empty cell adds
    // no item.
    if (!it) {
        if (value.isEmpty())
            return;
        setItem(row - 1, col, it = new QTableWidgetItem);
    }
    it->setText(value);
}

int FlexGrid::colWidthTwips(int col) const
{
    return col >= 0 && size_t(col) < twips_.size() ? twips_[size_t(col)] : 0;
}

void FlexGrid::setColWidthTwips(int col, int twips)
{
    if (col < 0 || col >= cols())
        return;
    twips_[size_t(col)] = std::max(twips, 0);
    setColumnWidth(col, twips::ToPixels(twips_[size_t(col)], this));
}

void FlexGrid::addItem(const QString& tabSeparated)
{
    // The new row's grid index is the old rows(), the new last row. Fields past cols() are
    // dropped, and an empty string adds a blank row.
    const int r = rows();
    setRows(r + 1);
    if (tabSeparated.isEmpty())
        return;
    const QStringList cells = tabSeparated.split(QLatin1Char('\t'));
    for (int c = 0; c < cells.size() && c < cols(); ++c)
        setText(r, c, cells[c]);
}

void FlexGrid::clearTexts()
{
    for (int c = 0; c < cols(); ++c)
        setText(0, c, QString());
    // Header texts are blanked first because clearContents leaves header items alone; the row and
    // column counts stay.
    clearContents();
}

QList<QStringList> FlexGrid::bodyTexts() const
{
    QList<QStringList> out;
    for (int r = 1; r < rows(); ++r) {
        QStringList row;
        for (int c = 0; c < cols(); ++c)
            row << text(r, c);
        out << row;
    }
    return out;
}

} // namespace plat
