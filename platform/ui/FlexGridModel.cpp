/*
 * Keeps body cells in one deque indexed row * cols_ + col, and the captions in a vector. rows_
 * counts the stored body rows and shown_ the rows the view was told of; publish() closes that gap
 * in one insertion. Rows added while held_ stay unannounced, but shrinking below shown_, column
 * changes and edits of shown rows are announced at once.
 */
#include "platform/ui/FlexGridModel.h"
#include <algorithm>

namespace plat {

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void FlexGridModel::setBodyRows(int n)
{
    n = std::max(n, 0);
    if (n == rows_)
        return;
    // Rows the view knows must be removed through the view's own signals, and rows_ and shown_
    // both drop to n.
    if (n < shown_) {
        beginRemoveRows({}, n, shown_ - 1);
        rows_ = shown_ = n;
        cells_.resize(size_t(rows_) * size_t(cols_));
        endRemoveRows();
        return;
    }
    // From here only unshown rows change: growth is published unless held, and cutting hidden rows
    // needs no news.
    rows_ = n;
    cells_.resize(size_t(rows_) * size_t(cols_));
    if (!held_)
        publish();
}

void FlexGridModel::setColumns(int n)
{
    n = std::max(n, 0);
    if (n == cols_)
        return;
    // Any held rows are announced first, so the view and the store agree on rows before the shape
    // changes; held_ itself stays as it was.
    publish();
    // The texts are kept row by row: every row is laid out again at its new width.
    std::deque<QString> nuevas(size_t(rows_) * size_t(n));
    const int comunes = std::min(cols_, n);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < comunes; ++c)
            nuevas[size_t(r) * size_t(n) + size_t(c)] = std::move(cell(r, c));
    if (n < cols_) {
        beginRemoveColumns({}, n, cols_ - 1);
        cols_ = n;
        cells_ = std::move(nuevas);
        captions_.resize(size_t(n));
        endRemoveColumns();
        return;
    }
    beginInsertColumns({}, cols_, n - 1);
    cols_ = n;
    cells_ = std::move(nuevas);
    captions_.resize(size_t(n));
    endInsertColumns();
}

QString FlexGridModel::text(int row, int col) const
{
    return inside(row, col) ? cell(row, col) : QString();
}

void FlexGridModel::setText(int row, int col, const QString& value)
{
    if (!inside(row, col))
        return;
    QString& t = cell(row, col);
    if (t == value)
        return;
    t = value;
    // Edits to held rows raise no signal; the view reads those rows once they are published.
    if (row < shown_) {
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
}

QString FlexGridModel::caption(int col) const
{
    return col >= 0 && col < cols_ ? captions_[size_t(col)] : QString();
}

void FlexGridModel::setCaption(int col, const QString& value)
{
    if (col < 0 || col >= cols_ || captions_[size_t(col)] == value)
        return;
    captions_[size_t(col)] = value;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

void FlexGridModel::appendRow(const QStringList& cells)
{
    ++rows_;
    cells_.resize(size_t(rows_) * size_t(cols_));
    const int n = std::min(int(cells.size()), cols_);
    for (int c = 0; c < n; ++c)
        cell(rows_ - 1, c) = cells[c];
    if (!held_)
        publish();
}

void FlexGridModel::clearTexts()
{
    std::fill(cells_.begin(), cells_.end(), QString());
    std::fill(captions_.begin(), captions_.end(), QString());
    if (shown_ > 0 && cols_ > 0)
        emit dataChanged(index(0, 0), index(shown_ - 1, cols_ - 1), {Qt::DisplayRole});
    if (cols_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
}

void FlexGridModel::holdChanges(bool hold)
{
    held_ = hold;
    if (!held_)
        publish();
}

void FlexGridModel::publish()
{
    // This returns at once when setBodyRows cut only hidden rows, leaving rows_ equal to shown_.
    if (rows_ <= shown_)
        return;
    beginInsertRows({}, shown_, rows_ - 1);
    shown_ = rows_;
    endInsertRows();
}

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shown_;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols_;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    // Stored rows past shown_ read empty, which keeps the data consistent with rowCount.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_ || !inside(index.row(), index.column()))
        return {};
    return cell(index.row(), index.column());
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return caption(section);
    return QString::number(section + 1);
}

} // namespace plat
