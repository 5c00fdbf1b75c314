#include "entry/Entry.h"

#include "common/Amounts.h"
#include "common/Clock.h"
#include "common/RecordCode.h"
#include "common/Session.h"
#include "engine/Failure.h"
#include "entry/CodeHold.h"
#include "records/DataSource.h"

namespace dorva {

namespace {

QString proposeFromRead(DataSource& headers, const CodeScheme& scheme, const QString& kind)
{
    // A code is taken when a saved row bears it, or while another till holds it for the entry
    // it is making; the code proposed is held for this one.
    // A file that could not be read is left as it is: nothing to hold a code in.
    const bool readable = headers.isOpen();
    const auto taken = [&](const QString& code) {
        return headers.contains(0, code) || (readable && !CodeHolds::instance().hold(headers.database(), kind, code));
    };
    // An entry this program left with lines is still held by it and still unsaved: it comes
    // back first, with its lines, even when another till has saved later entries meanwhile
    // (the proposal from the last saved code would step past it and leave it unsaved).
    for (const QString& mine : CodeHolds::instance().heldCodes(headers.database(), kind))
        if (!headers.contains(0, mine))
            return mine;
    if (headers.isEmpty())
        return ProposeRecordCode(scheme, nullptr, taken);
    headers.moveLast();
    const QString last = headers.fieldText(0);
    return ProposeRecordCode(scheme, &last, taken);
}

} // namespace

QString ProposeHeldCode(DataSource& headers, const CodeScheme& scheme, const QString& kind)
{
    headers.refresh();
    QString code = proposeFromRead(headers, scheme, kind);
    // Another till may have saved the code and let go of it between the read and the hold:
    // only a read after the hold can tell, and then the proposal starts again from it.
    for (int attempt = 0; attempt < 16 && headers.isOpen(); ++attempt) {
        headers.refresh();
        if (!headers.contains(0, code))
            break;
        CodeHolds::instance().release(headers.database(), kind, code);
        code = proposeFromRead(headers, scheme, kind);
    }
    return code;
}

std::optional<QVariant> ExactColumnTotal(DataSource& lines, int column, const QString& entry, const QString& code)
{
    QVariant sum = qlonglong(0);
    const qint64 n = lines.recordCount();
    for (qint64 i = 0; i < n; ++i) {
        const QVariant line = lines.valueAt(i, column);
        const auto next = ExactSum(sum, line);
        if (!next) {
            reportFailure(QStringLiteral("Total baris ke-%1 %2 %3 (\"%4\") bukan angka yang bisa dijumlahkan "
                                         "dengan tepat.")
                              .arg(i + 1)
                              .arg(entry, code, valueText(line)));
            return std::nullopt;
        }
        sum = *next;
    }
    return sum;
}

StampColumns FindStampColumns(DataSource& headers, const QString& whenName, const QString& whoName)
{
    StampColumns found;
    const int n = headers.columnCount();
    for (int i = 2; i < n; ++i) {
        const QString name = headers.columnName(i);
        if (found.when < 0 && name.compare(whenName, Qt::CaseInsensitive) == 0)
            found.when = i;
        else if (found.who < 0 && name.compare(whoName, Qt::CaseInsensitive) == 0)
            found.who = i;
    }
    return found.isValid() ? found : StampColumns{};
}

void SetStamp(DataSource& headers, const StampColumns& columns)
{
    if (!columns.isValid())
        return;
    headers.setField(columns.when, StoredDateTime(CurrentDateTime()));
    const QString name = LoggedInOperator();
    headers.setField(columns.who, name.isEmpty() ? QVariant() : QVariant(name));
}

} // namespace dorva
