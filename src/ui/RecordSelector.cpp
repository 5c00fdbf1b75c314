/*
 * Paints a grid's row header as a narrow strip with a triangle beside the current record. The
 * marked row is not stored: painting asks the grid's selection model for it, so a change shows
 * only after a repaint. useRecordSelector therefore comes first, then followCurrentRow, once the
 * grid has a model, to connect those repaints.
 */
#include "ui/RecordSelector.h"

#include "ui/Twips.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QTableView>

namespace dorva::ui {

RecordSelector::RecordSelector(QTableView* grid)
    : QHeaderView(Qt::Vertical, grid)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("RecordSelector"));
    setFixedWidth(twips(WidthTwips));
    // A click on a row's selector makes that record current, as a click on the row does.
    setSectionsClickable(true);
    setHighlightSections(false);
}

QSize RecordSelector::sizeHint() const
{
    // Nothing to measure: no section has a caption.
    return {twips(WidthTwips), defaultSectionSize()};
}

int RecordSelector::markedRow() const
{
    const QItemSelectionModel* selection = m_grid->selectionModel();
    if (!selection)
        return -1;
    const QModelIndex current = selection->currentIndex();
    // The current index can outlive the selection, so the whole row must be selected too;
    // otherwise the result is -1 and no triangle is drawn.
    return current.isValid() && selection->isRowSelected(current.row()) ? current.row() : -1;
}

void RecordSelector::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text.clear();
    opt.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    if (logicalIndex != markedRow())
        return;
    // A filled triangle pointing at the record, in the text colour of the header.
    const int side = std::max(4, std::min(rect.width(), rect.height()) / 2 - 1);
    const QPointF centre = QRectF(rect).center();
    QPainterPath arrow;
    // A third of the width lies left of the centre and two thirds right, which puts the centroid
    // on it. In a 17 by 20 section side is 17 / 2 - 1 = 7, so the tip stands about 4.67 right of
    // the centre.
    arrow.moveTo(centre.x() - side / 3.0, centre.y() - side / 2.0);
    arrow.lineTo(centre.x() + side * 2 / 3.0, centre.y());
    arrow.lineTo(centre.x() - side / 3.0, centre.y() + side / 2.0);
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter->fillPath(arrow, palette().brush(group, QPalette::ButtonText));
    painter->restore();
}

void useRecordSelector(QTableView* grid)
{
    if (qobject_cast<RecordSelector*>(grid->verticalHeader()))
        return;
    // Read before the swap, since setVerticalHeader deletes the old header the grid owns.
    const bool hidden = grid->verticalHeader()->isHidden();
    auto* selector = new RecordSelector(grid);
    grid->setVerticalHeader(selector);
    selector->setHidden(hidden);
}

void followCurrentRow(QTableView* grid)
{
    auto* selector = qobject_cast<RecordSelector*>(grid->verticalHeader());
    QItemSelectionModel* selection = grid->selectionModel();
    if (!selector || !selection)
        return;
    // Sections are painted on the viewport, so that is what must update. markedRow depends on both
    // selection and current index, hence two connections.
    QWidget* view = selector->viewport();
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, view, qOverload<>(&QWidget::update));
    QObject::connect(selection, &QItemSelectionModel::currentChanged, view, qOverload<>(&QWidget::update));
}

} // namespace dorva::ui
