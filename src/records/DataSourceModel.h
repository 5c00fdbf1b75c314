#pragma once

#include "records/RecordWindow.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

namespace dorva {

class DataSource;

// A grid's view of a data source: one row per record, columns in table order, captions
// the column names. Read only; the records are fetched as the grid asks for them. Number
// columns stand to the right, as amounts do on paper. Of a table longer than RecordWindow::GridSize
// it holds a window of records (RecordWindow.h), row 0 being the window's first record.
class DataSourceModel final : public QAbstractTableModel, public WindowedRows {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataSourceModel)

public:
    explicit DataSourceModel(DataSource* source, QObject* parent = nullptr);

    DataSource* source() const { return m_source; }

    // Shows only the first captions.size() columns of the table, under these captions (an
    // empty caption is the column's own name). Columns after them are neither shown nor read.
    void setColumns(const QStringList& captions);

    // One column of the grid: a column of the table, or a text worked out from the record at
    // a row (a name looked up elsewhere, a price), under its caption.
    struct Shown {
        QString caption; // empty: the table column's own name
        int column = -1; // the table's column shown, when text is not given
        std::function<QString(qint64 row)> text;
        bool number = false; // a worked-out text that stands to the right, as amounts do
    };
    // Shows exactly these columns, in this order.
    void setShownColumns(const QList<Shown>& columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const RecordWindow& window() const override { return m_window; }
    void moveWindow(qint64 base) override;

signals:
    // The window moved on by delta records: what was at row r is at r - delta now.
    void windowMoved(qint64 delta);

private:
    DataSource* m_source;
    RecordWindow m_window;
    int m_rows = 0;
    int m_columns = 0;
    bool m_removing = false;
    bool m_removedBefore = false;
    QStringList m_captions;
    bool m_limited = false;
    QList<Shown> m_shown;
    bool alignedRight(int section) const;
    void resync();
};

} // namespace dorva
