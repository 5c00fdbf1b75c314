#include "ui/Bindings.h"

#include "records/DataSource.h"
#include "records/DataSourceModel.h"
#include "ui/Controls.h"
#include "ui/RecordSelector.h"
#include "ui/RecordWindowView.h"
#include "ui/Twips.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTableView>

#include <algorithm>

namespace dorva::ui {

namespace {

class TextBoxBinding final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextBoxBinding)

public:
    TextBoxBinding(QLineEdit* box, DataSource* source, int column)
        : QObject(box)
        , m_box(box)
        , m_source(source)
        , m_column(column)
        , m_designMax(box->maxLength())
    {
        connect(source, &DataSource::snapshotReset, this, &TextBoxBinding::showRecord);
        connect(source, &DataSource::currentMoved, this, &TextBoxBinding::showRecord);
        connect(source, &DataSource::currentEdited, this, [this] {
            // What this box wrote is already on screen as typed; another box of the same
            // column, or the program, may have changed it.
            if (!m_writing)
                showRecord();
        });
        connect(source, &DataSource::recordChanged, this, [this](qint64 position) {
            if (m_source && position == m_source->position())
                showRecord();
        });
        connect(box, &QLineEdit::textChanged, this, &TextBoxBinding::write);
        if (source->isOpen())
            showRecord();
    }

private:
    void showRecord()
    {
        // Reading the record may reopen the snapshot; a reopening that fails (the file gone,
        // a full disk) announces an empty snapshot again, which must not start another try.
        if (!m_source || m_reading)
            return;
        const QScopedValueRollback<bool> reading(m_reading, true);
        QString text;
        if (!m_source->isEOF() && !m_source->isBOF())
            text = valueText(m_source->field(m_column));
        m_showing = true;
        // A stored value longer than the box allows is shown whole, never cut: the cap on
        // typing grows to it for this record.
        const int cap = std::max<int>(m_designMax, int(text.size()));
        if (m_box->maxLength() != cap)
            m_box->setMaxLength(cap);
        if (m_box->text() != text)
            m_box->setText(text);
        m_showing = false;
    }

    void write(const QString& text)
    {
        if (m_showing || !m_source)
            return;
        m_writing = true;
        m_source->setField(m_column, text);
        m_writing = false;
    }

    QLineEdit* m_box;
    QPointer<DataSource> m_source;
    int m_column;
    int m_designMax;
    bool m_showing = false;
    bool m_writing = false;
    bool m_reading = false;
};

class LongestCap final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LongestCap)

public:
    LongestCap(QLineEdit* box, DataSource* source, int column)
        : QObject(box)
        , m_box(box)
        , m_source(source)
        , m_column(column)
        , m_designMax(box->maxLength())
    {
        box->installEventFilter(this);
        // A fresh snapshot may hold longer values, or no longer the longest: read again at
        // the next use. A record written here shows its value at once.
        connect(source, &DataSource::snapshotReset, this, [this] { m_known = false; });
        connect(source, &DataSource::recordChanged, this, &LongestCap::recordWritten);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && !m_known) {
            switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::InputMethod:
            case QEvent::MouseButtonPress:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::Drop: readLongest(); break;
            default: break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void readLongest()
    {
        if (!m_source)
            return;
        m_known = true;
        grow(m_source->longestText(m_column));
    }

    void recordWritten(qint64 position)
    {
        if (m_known && m_source)
            grow(int(valueText(m_source->valueAt(position, m_column)).size()));
    }

    void grow(int longest)
    {
        // Never under the design's cap, nor under what the box already holds.
        const int cap = std::max({m_designMax, longest, int(m_box->text().size())});
        if (m_box->maxLength() != cap)
            m_box->setMaxLength(cap);
    }

    QLineEdit* m_box;
    QPointer<DataSource> m_source;
    int m_column;
    int m_designMax;
    bool m_known = false;
};

class GridBinding final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridBinding)

public:
    GridBinding(QTableView* grid, DataSource* source, const QList<GridColumn>& columns)
        : QObject(grid)
        , m_grid(grid)
        , m_source(source)
        , m_model(new DataSourceModel(source, grid))
        , m_columns(columns)
    {
        // Every row as high as the first: the grid never measures a hundred thousand rows.
        // Set before the model comes, while the grid has no rows: on rows already there Qt
        // resizes them one by one, which at a million goods takes a tenth of a second.
        // The rows are marked, not numbered: a record selector at a fixed width.
        useRecordSelector(grid);
        QHeaderView* rows = grid->verticalHeader();
        rows->setSectionResizeMode(QHeaderView::Fixed);
        rows->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        const bool chosen =
            std::any_of(columns.begin(), columns.end(), [](const GridColumn& c) { return c.column >= 0 || c.text; });
        if (chosen) {
            QList<DataSourceModel::Shown> shown;
            for (const GridColumn& c : columns)
                shown << DataSourceModel::Shown{c.caption, c.column, c.text, c.number};
            m_model->setShownColumns(shown);
        } else if (!columns.isEmpty()) {
            QStringList captions;
            for (const GridColumn& c : columns)
                captions << c.caption;
            m_model->setColumns(captions);
        }
        grid->setModel(m_model);
        followCurrentRow(grid);
        followRecordWindow(grid);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Captions stay in the plain face, so a caption that fits its column always fits.
        grid->horizontalHeader()->setHighlightSections(false);

        // The model listens to the data source first (it was made first), so its rows are
        // in place when the grid follows the cursor.
        connect(source, &DataSource::snapshotReset, this, &GridBinding::followSource);
        connect(source, &DataSource::currentMoved, this, &GridBinding::followSource);
        connect(source, &DataSource::recordInserted, this, &GridBinding::followSource);
        connect(source, &DataSource::recordRemoved, this, &GridBinding::followSource);
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &GridBinding::userMoved);
        // The header forgets its widths whenever the model is reset (a refresh): set them again.
        connect(m_model, &QAbstractItemModel::modelReset, this, &GridBinding::applyWidths);
        // A window moved away from the current record and back marks it again.
        connect(m_model, &DataSourceModel::windowMoved, this, &GridBinding::markCurrent);
        applyWidths();
        if (source->isOpen())
            followSource();
    }

    void redraw()
    {
        const int rows = m_model->rowCount();
        const int columns = m_model->columnCount();
        if (rows > 0 && columns > 0)
            emit m_model->dataChanged(m_model->index(0, 0), m_model->index(rows - 1, columns - 1));
        m_grid->viewport()->update();
        followSource();
    }

private:
    void applyWidths()
    {
        for (int c = 0; c < m_columns.size() && c < m_model->columnCount(); ++c)
            m_grid->setColumnWidth(c, twips(m_columns[c].widthTwips));
    }

    void followSource()
    {
        // As for a text box: a failed reopening while the cursor is read starts no other.
        if (!m_source || m_reading)
            return;
        const QScopedValueRollback<bool> reading(m_reading, true);
        const qint64 position = m_source->position();
        // A long table's window moves to hold the record (RecordWindow.h); the grid's own
        // current row moving with it is no move of the operator's.
        m_following = true;
        const int row = position >= 0 ? m_model->show(position) : -1;
        QItemSelectionModel* selection = m_grid->selectionModel();
        if (row >= 0 && row < m_model->rowCount()) {
            const QModelIndex at = m_model->index(row, std::max(0, m_grid->currentIndex().column()));
            if (selection->currentIndex() != at || !selection->isRowSelected(at.row()))
                selection->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_grid->scrollTo(at);
        } else {
            selection->clear();
        }
        m_following = false;
    }

    void markCurrent()
    {
        if (m_following || m_reading || !m_source || !m_source->isOpen() || m_source->isEOF() || m_source->isBOF())
            return;
        const int row = m_model->rowOf(m_source->position());
        QItemSelectionModel* selection = m_grid->selectionModel();
        if (row < 0 || (selection->currentIndex().row() == row && selection->isRowSelected(row)))
            return;
        const QScopedValueRollback<bool> following(m_following, true);
        selection->setCurrentIndex(m_model->index(row, std::max(0, m_grid->currentIndex().column())),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    void userMoved(const QModelIndex& current)
    {
        if (m_following || !current.isValid() || !m_source)
            return;
        const qint64 position = m_model->positionOf(current.row());
        if (position != m_source->position())
            m_source->moveTo(position);
    }

    QTableView* m_grid;
    QPointer<DataSource> m_source;
    DataSourceModel* m_model;
    QList<GridColumn> m_columns;
    bool m_following = false;
    bool m_reading = false;
};

} // namespace

void bindTextBox(QLineEdit* box, DataSource* source, int column)
{
    showFromStart(box);
    new TextBoxBinding(box, source, column);
}

void capToLongest(QLineEdit* box, DataSource* source, int column)
{
    new LongestCap(box, source, column);
}

void bindGrid(QTableView* grid, DataSource* source, const QList<GridColumn>& columns)
{
    delete grid->findChild<GridBinding*>(QString(), Qt::FindDirectChildrenOnly);
    auto* previous = qobject_cast<DataSourceModel*>(grid->model());
    new GridBinding(grid, source, columns);
    delete previous;
}

void refreshGrid(QTableView* grid)
{
    if (auto* binding = grid->findChild<GridBinding*>(QString(), Qt::FindDirectChildrenOnly))
        binding->redraw();
    else
        grid->viewport()->update();
}

} // namespace dorva::ui

#include "Bindings.moc"
