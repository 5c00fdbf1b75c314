#include "ui/RecordWindowView.h"

#include "records/DataSourceListModel.h"
#include "records/DataSourceModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

namespace dorva::ui {

namespace {

WindowedRows* windowedOf(QAbstractItemModel* model)
{
    return dynamic_cast<WindowedRows*>(model);
}

template <class Slot> void whenWindowMoves(QAbstractItemModel* model, QObject* receiver, Slot slot)
{
    if (auto* grid = qobject_cast<DataSourceModel*>(model))
        QObject::connect(grid, &DataSourceModel::windowMoved, receiver, slot);
    else if (auto* list = qobject_cast<DataSourceListModel*>(model))
        QObject::connect(list, &DataSourceListModel::windowMoved, receiver, slot);
}

class WindowFollower final : public QObject {
public:
    WindowFollower(QAbstractItemView* view, QComboBox* box)
        : QObject(view)
        , m_view(view)
        , m_box(box)
    {
        view->installEventFilter(this);
        if (box)
            box->installEventFilter(this);
        QScrollBar* bar = view->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, &WindowFollower::scrolled);
        connect(bar, &QScrollBar::sliderReleased, this, &WindowFollower::scrolled);
        QAbstractItemModel* model = view->model();
        if (box && model) {
            connect(box, &QComboBox::currentIndexChanged, this, &WindowFollower::currentMoved);
            // After the combo box has taken the moved rows in (it was connected first).
            connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { m_inLayout = true; });
            connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
                m_inLayout = false;
                restoreChosen(false);
            });
            if (QWidget* popup = view->window(); popup && popup != box->window())
                popup->installEventFilter(this);
        }
        if (model)
            whenWindowMoves(model, this, [this](qint64 delta) { keepInPlace(delta); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The list closed: the record chosen before it was scrolled far away is chosen again.
        if (event->type() == QEvent::Hide && m_box && watched != m_box && watched != m_view)
            restoreChosen(true);
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        WindowedRows* rows = windowedOf(m_view->model());
        const auto* key = static_cast<QKeyEvent*>(event);
        // A grid moves to its first and last record with Ctrl; a list, and a closed combo box
        // that is picked from only, with the key alone.
        const bool grid = !m_box && watched == m_view;
        const bool plain = !(key->modifiers() & Qt::ControlModifier);
        const bool ends = grid ? !plain : watched == m_view || (m_box && !m_box->isEditable());
        // A list that still grows becomes known to its end first.
        QAbstractItemModel* model = m_view->model();
        if (ends && key->key() == Qt::Key_End && model)
            while (model->canFetchMore({}))
                model->fetchMore({});
        if (!rows || !rows->window().moves())
            return QObject::eventFilter(watched, event);
        if (ends && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            // Done here: the view's own move would start from a current row the window let go.
            const bool home = key->key() == Qt::Key_Home;
            rows->moveWindow(home ? 0 : rows->window().count);
            const int row = home ? 0 : m_view->model()->rowCount() - 1;
            if (m_box && watched == m_box) {
                if (row != m_box->currentIndex()) {
                    m_box->setCurrentIndex(row);
                    emit m_box->activated(row);
                    emit m_box->textActivated(m_box->itemText(row));
                }
            } else {
                m_view->setCurrentIndex(m_view->model()->index(row, std::max(0, m_view->currentIndex().column())));
            }
            return true;
        } else {
            // Any other key may move the current record by one, or search from it: it stands
            // well inside the window first.
            const int row = watched == m_view || !m_box ? m_view->currentIndex().row() : m_box->currentIndex();
            if (row >= 0)
                rows->show(rows->positionOf(row));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void currentMoved(int row)
    {
        WindowedRows* rows = windowedOf(m_view->model());
        if (!rows)
            return;
        if (row >= 0) {
            m_chosen = rows->positionOf(row);
            rows->show(m_chosen);
        } else if (!m_inLayout) {
            m_chosen = -1; // cleared by the window or the operator
        }
    }

    // A combo box's chosen record left the window when the operator scrolled its list far
    // away: chosen again as soon as the window holds it, or (showing it) once the list closes.
    void restoreChosen(bool bringBack)
    {
        WindowedRows* rows = windowedOf(m_view->model());
        if (!rows || !m_box || m_chosen < 0 || m_box->currentIndex() >= 0)
            return;
        const int row = bringBack ? rows->show(m_chosen) : rows->rowOf(m_chosen);
        if (row >= 0)
            m_box->setCurrentIndex(row);
    }

    // Scrolled near an end of the window, once the operator lets go of the scroll bar.
    void scrolled()
    {
        WindowedRows* rows = windowedOf(m_view->model());
        QScrollBar* bar = m_view->verticalScrollBar();
        // Only the operator's scrolling of a list on screen: not the view's own keeping in place.
        if (!rows || !rows->window().moves() || bar->isSliderDown() || m_keeping || !m_view->isVisible())
            return;
        const QModelIndex first = m_view->indexAt(QPoint(1, 1));
        QModelIndex last = m_view->indexAt(QPoint(1, m_view->viewport()->height() - 2));
        if (!first.isValid())
            return;
        if (!last.isValid())
            last = m_view->model()->index(m_view->model()->rowCount() - 1, 0);
        const RecordWindow& w = rows->window();
        const qint64 top = rows->positionOf(first.row());
        const qint64 bottom = rows->positionOf(last.row());
        if ((top < w.base + w.margin() && w.base > 0)
            || (bottom >= w.base + w.rows() - w.margin() && w.base + w.rows() < w.count))
            rows->moveWindow(w.baseFor((top + bottom) / 2));
    }

    // The records moved up by delta rows: the view scrolls by as much, so that it shows
    // what it showed.
    void keepInPlace(qint64 delta)
    {
        QScrollBar* bar = m_view->verticalScrollBar();
        const int step = m_view->verticalScrollMode() == QAbstractItemView::ScrollPerItem
            ? 1
            : std::max(1, m_view->sizeHintForRow(0));
        m_keeping = true;
        bar->setValue(int(bar->value() - delta * step));
        m_keeping = false;
    }

    QAbstractItemView* m_view;
    QComboBox* m_box;
    bool m_keeping = false;
    bool m_inLayout = false;
    qint64 m_chosen = -1; // the combo box's record
};

} // namespace

void followRecordWindow(QAbstractItemView* view)
{
    if (view && windowedOf(view->model()))
        new WindowFollower(view, nullptr);
}

void followRecordWindow(QComboBox* box)
{
    if (box && windowedOf(box->model()))
        new WindowFollower(box->view(), box);
}

} // namespace dorva::ui
