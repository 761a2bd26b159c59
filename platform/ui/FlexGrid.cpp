/*
 * Shows a FlexGridModel in a table view. Grid row 0 maps to the model's captions, and grid row r
 * maps to body row r - 1. Column widths are kept in twips beside the model and converted to pixels
 * only when set.
 */
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FlexGridModel.h"
#include "platform/ui/Twips.h"
#include <QHeaderView>
#include <algorithm>

namespace plat {

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), model_(new FlexGridModel(this))
{
    setModel(model_);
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

int FlexGrid::rows() const
{
    return model_->bodyRows() + 1;
}

void FlexGrid::setRows(int n)
{
    // The caption row always stays: setRows(0) or setRows(1) leaves no body rows, and setRows(5)
    // leaves four.
    model_->setBodyRows(std::max(n, 1) - 1);
}

int FlexGrid::cols() const
{
    return model_->columns();
}

void FlexGrid::setCols(int n)
{
    n = std::max(n, 0);
    model_->setColumns(n);
    // New columns start at 0 twips, and dropped columns lose their stored width.
    twips_.resize(size_t(n), 0);
}

QString FlexGrid::text(int row, int col) const
{
    return row == 0 ? model_->caption(col) : model_->text(row - 1, col);
}

void FlexGrid::setText(int row, int col, const QString& value)
{
    if (row == 0)
        model_->setCaption(col, value);
    else
        model_->setText(row - 1, col, value);
}

int FlexGrid::colWidthTwips(int col) const
{
    return col >= 0 && size_t(col) < twips_.size() ? twips_[size_t(col)] : 0;
}

void FlexGrid::setColWidthTwips(int col, int twips)
{
    if (col < 0 || col >= cols())
        return;
    // A negative width is stored and shown as 0.
    twips_[size_t(col)] = std::max(twips, 0);
    setColumnWidth(col, twips::ToPixels(twips_[size_t(col)], this));
}

void FlexGrid::addItem(const QString& tabSeparated)
{
    // Fields beyond the column count are dropped by the model.
    model_->appendRow(tabSeparated.isEmpty() ? QStringList() : tabSeparated.split(QLatin1Char('\t')));
}

void FlexGrid::clearTexts()
{
    model_->clearTexts();
}

void FlexGrid::holdChanges(bool hold)
{
    model_->holdChanges(hold);
}

QList<QStringList> FlexGrid::bodyTexts() const
{
    QList<QStringList> out;
    // Reads go through text(), so rows still held back from the view are included.
    for (int r = 1; r < rows(); ++r) {
        QStringList row;
        for (int c = 0; c < cols(); ++c)
            row << text(r, c);
        out << row;
    }
    return out;
}

} // namespace plat
