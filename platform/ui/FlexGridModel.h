#pragma once
// The texts of a flex grid: one text per cell, kept row after row, and the column
// captions beside them. A Qt view shows them through the table-model interface; the
// grid itself reads and writes them here, so no object is made per cell.
//
// While changes are held (a long loop filling the grid between two paints), rows added
// at the end are kept without telling the view, and their texts change silently; the
// view learns of them all at once when the hold ends. The grid's own reads always see
// every row.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace plat {

class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FlexGridModel(QObject* parent = nullptr);

    // Body rows (the caption row is not counted here) and columns.
    int bodyRows() const { return rows_; }
    int columns() const { return cols_; }
    void setBodyRows(int n);
    void setColumns(int n);

    // Body cells, 0-based; out-of-range cells read "" and ignore writes.
    QString text(int row, int col) const;
    void setText(int row, int col, const QString& value);
    QString caption(int col) const;
    void setCaption(int col, const QString& value);
    // A new last body row, its cells taken from `cells` (extra cells are dropped).
    void appendRow(const QStringList& cells = {});
    // Every text emptied, captions included; the shape stays.
    void clearTexts();

    // Holds the view's news of added rows (see above); releasing tells the view.
    void holdChanges(bool hold);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool inside(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
    QString& cell(int row, int col) { return cells_[size_t(row) * size_t(cols_) + size_t(col)]; }
    const QString& cell(int row, int col) const { return cells_[size_t(row) * size_t(cols_) + size_t(col)]; }
    // Tells the view of the rows added since it last heard.
    void publish();

    int rows_ = 0;
    int cols_ = 0;
    int shown_ = 0;   // rows the view knows of (rows_ unless changes are held)
    bool held_ = false;
    // rows_ * cols_, row after row; kept in blocks, so a growing grid never copies its
    // texts nor holds twice their room while it grows
    std::deque<QString> cells_;
    std::vector<QString> captions_;
};

} // namespace plat
