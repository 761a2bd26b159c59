#pragma once
// A flex grid as the forms use it: a table of texts whose row 0 holds the column
// captions. Row 0 is shown as the table's header; rows 1.. are the body. Widths are
// given in twips and shown through the forms' twips converter (fitted to the grid's
// font). Cells are read-only for the operator; the program writes them. The texts live
// in a model of the grid's own (one text per cell); the widget is only the view over it.
#include "platform/ui/PaintPacer.h"
#include <QStringList>
#include <QTableView>
#include <vector>

namespace plat {

class FlexGridModel;

class FlexGrid : public QTableView, public PacedContents {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    // Rows counting the caption row (at least 1).
    int rows() const;
    void setRows(int n);
    int cols() const;
    void setCols(int n);

    // TextMatrix: row 0 is the caption row. Out-of-range cells read "" and ignore writes.
    QString text(int row, int col) const;
    void setText(int row, int col, const QString& value);

    // Column width in twips, as set (0 until set).
    int colWidthTwips(int col) const;
    void setColWidthTwips(int col, int twips);

    // AddItem: a new last row, its cells taken from the tab-separated text.
    void addItem(const QString& tabSeparated = {});
    // Clear: every cell text emptied, captions included; rows and columns stay.
    void clearTexts();

    // The body rows as texts (row 1 onward), for checks and exports.
    QList<QStringList> bodyTexts() const;

    // The texts behind the view.
    FlexGridModel* textModel() const { return model_; }
    // While a paint pacer holds the grid, rows added at the end reach the view when it
    // is painted next.
    void holdChanges(bool hold) override;

private:
    FlexGridModel* model_;
    std::vector<int> twips_;
};

} // namespace plat
