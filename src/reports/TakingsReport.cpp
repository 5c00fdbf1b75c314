/*
 * Turns the takings of a range of days into what a report is laid out from. The two dates are
 * taken from the request and checked, the takings are read once, and each count and amount passes
 * through the template's formats before it is stored as text. Rows for the table are returned,
 * while the range, the groups and the operator list go into values, which is touched only after
 * the reading has succeeded.
 */
#include "reports/TakingsReport.h"

#include "entry/Takings.h"
#include "reports/ReportEngine.h"
#include "reports/Template.h"

#include <QLocale>

namespace dorva::reports {

namespace {

QString shownDate(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// The first entry whose name matches, in either case, decides. A date it cannot read gives an
// invalid QDate, as a missing name does, so the caller tests for both at once.
QDate parameterDate(const QStringList& parameters, const QString& name)
{
    for (const QString& p : parameters)
        if (p.section(QLatin1Char(';'), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QDate::fromString(p.section(QLatin1Char(';'), 1, 1).trimmed(), QStringLiteral("yyyy-MM-dd"));
    return {};
}

// Sales first, amount second: the name lists below are paired with this order by position, and the
// net figure is picked out as [1].
QStringList entryOf(const TakingsLine& line, const ReportTemplate& t)
{
    return {t.numbers.formatValue(QVariant(line.sales)), t.money.formatValue(line.amount)};
}

} // namespace

std::shared_ptr<ReportRows> takingsRows(const ReportRequest& request, const ReportTemplate& t, ReportValues* values,
                                        QString* error)
{
    const QDate from = parameterDate(request.parameters, QStringLiteral("Dari"));
    const QDate to = parameterDate(request.parameters, QStringLiteral("Sampai"));
    if (!from.isValid() || !to.isValid()) {
        *error = QStringLiteral("Laporan penjualan harian memerlukan tanggal Dari dan Sampai.");
        return nullptr;
    }
    // Equal dates pass and give a range of one day.
    if (to < from) {
        *error = QStringLiteral("Tanggal Sampai (%1) lebih awal dari tanggal Dari (%2).")
                     .arg(shownDate(to), shownDate(from));
        return nullptr;
    }
    const auto takings = ReadTakings(request.database, from, to, error);
    if (!takings)
        return nullptr;

    const QLocale indonesian(QLocale::Indonesian, QLocale::Indonesia);
    QList<QStringList> days;
    for (const TakingsLine& day : takings->days) {
        const QDate date = QDate::fromString(day.label, QStringLiteral("yyyy-MM-dd"));
        // A date the program did not write is shown as it stands.
        days << (QStringList{date.isValid() ? indonesian.dayName(date.dayOfWeek()) : QString(),
                             date.isValid() ? shownDate(date) : day.label}
                 + entryOf(day, t));
    }
    values->values << qMakePair(QStringLiteral("from"), QVariant(shownDate(from)))
                   << qMakePair(QStringLiteral("to"), QVariant(shownDate(to)));
    ValueGroup total{{QStringLiteral("sales"), QStringLiteral("amount")}, entryOf(takings->total, t), true};
    values->groups.insert(QStringLiteral("total"), total);
    // The last value is true for the total, but for undated sales and for returns it depends on
    // their count being above zero.
    ValueGroup undated{
        {QStringLiteral("sales"), QStringLiteral("amount")}, entryOf(takings->undated, t), takings->undated.sales > 0};
    values->groups.insert(QStringLiteral("undated"), undated);
    // Only the amount of net is filled. entryOf still formats both figures, and [1] drops the
    // count, so the group gets three entries for its three names.
    TakingsLine net;
    net.amount = takings->net;
    ValueGroup returns{{QStringLiteral("count"), QStringLiteral("amount"), QStringLiteral("net")},
                       entryOf(takings->returns, t) << entryOf(net, t)[1],
                       takings->returns.sales > 0};
    values->groups.insert(QStringLiteral("returns"), returns);
    ValueList operators;
    operators.names = {QStringLiteral("name"), QStringLiteral("sales"), QStringLiteral("amount")};
    for (const TakingsLine& op : takings->operators)
        operators.entries << (QStringList{op.label.isEmpty() ? QStringLiteral("(tanpa nama operator)") : op.label}
                              + entryOf(op, t));
    values->lists.insert(QStringLiteral("operators"), operators);

    return std::make_shared<ListRows>(QStringList{QStringLiteral("weekday"), QStringLiteral("day"),
                                                  QStringLiteral("sales"), QStringLiteral("amount")},
                                      days);
}

} // namespace dorva::reports
