#pragma once

#include <QHeaderView>

class QTableView;

namespace dorva::ui {

// The narrow column at the left of a grid that marks the current record with a triangle,
// instead of numbering the rows: its width is fixed, whatever the number of records, and
// it never measures a row's caption to find it.
class RecordSelector final : public QHeaderView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordSelector)

public:
    // In twips, as the window layouts give their sizes.
    static constexpr int WidthTwips = 255;

    explicit RecordSelector(QTableView* grid);

    QSize sizeHint() const override;
    // The row it marks: the grid's current row, or -1 for none.
    int markedRow() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QTableView* m_grid;
};

// Gives the grid a record selector in place of its row numbers (once; a grid whose rows
// are not to be marked this way, with its row header hidden, keeps it hidden).
void useRecordSelector(QTableView* grid);
// Redraws the marker whenever the grid's current row moves; again after each new model.
void followCurrentRow(QTableView* grid);

} // namespace dorva::ui
