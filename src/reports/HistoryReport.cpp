/*
 * Turns one day of the shop's history into rows and heading values for a report. The day and the
 * optional operator and kind come out of the request's parameter texts, ReadHistory fetches the
 * lines, and each line becomes one record of a ListRows. The heading values are added only once
 * the read has succeeded. Both values and error are written without a null check, so the caller
 * must supply them.
 */
#include "reports/HistoryReport.h"

#include "entry/HistoryRead.h"
#include "reports/ReportEngine.h"

namespace dorva::reports {

namespace {

QString parameter(const QStringList& parameters, const QString& name)
{
    // Each text is "name;value". The first match wins, and further semicolons stay in the value:
    // "Jenis; a;b" gives "a;b". A missing name and an empty value both come back empty, which for
    // the filters means no filter.
    for (const QString& p : parameters)
        if (p.section(QLatin1Char(';'), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p.section(QLatin1Char(';'), 1).trimmed();
    return {};
}

} // namespace

std::shared_ptr<ReportRows> historyRows(const ReportRequest& request, ReportValues* values, QString* error)
{
    const QDate day =
        QDate::fromString(parameter(request.parameters, QStringLiteral("Tanggal")), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) {
        *error = QStringLiteral("Laporan riwayat memerlukan tanggal.");
        return nullptr;
    }
    const QString user = parameter(request.parameters, QStringLiteral("Operator"));
    const QString kind = parameter(request.parameters, QStringLiteral("Jenis"));
    const auto lines = ReadHistory(request.database, day, user, kind, error);
    if (!lines)
        return nullptr;
    QList<QStringList> records;
    for (const HistoryLine& l : *lines) {
        // The time of day alone: the report is of one day.
        const QString time = l.time.size() >= 19 ? l.time.mid(11, 8) : l.time;
        // The order here must match the field names given to ListRows below.
        records << QStringList{time, l.kind, l.user, l.approvedBy, l.computer, l.detail, l.before, l.after};
    }
    values->values << qMakePair(QStringLiteral("day"), QVariant(day.toString(QStringLiteral("dd/MM/yyyy"))))
                   << qMakePair(QStringLiteral("chosenOperator"),
                                QVariant(user.isEmpty() ? QStringLiteral("semua operator") : user))
                   << qMakePair(QStringLiteral("chosenKind"),
                                QVariant(kind.isEmpty() ? QStringLiteral("semua") : kind));
    return std::make_shared<ListRows>(QStringList{QStringLiteral("time"), QStringLiteral("kind"),
                                                  QStringLiteral("user"), QStringLiteral("approvedBy"),
                                                  QStringLiteral("computer"), QStringLiteral("detail"),
                                                  QStringLiteral("before"), QStringLiteral("after")},
                                      records);
}

} // namespace dorva::reports
