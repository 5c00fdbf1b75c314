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

QString proposeFromRead(DataSource& headers, const CodeScheme& scheme, const QString& kind, QString* problem)
{
    CodeHolds& holds = CodeHolds::instance();
    // A code is taken when a saved row bears it, or while another till holds it for the entry
    // it is making; the code proposed is held for this one.
    // A file that could not be read is left as it is: nothing to hold a code in (every write
    // under the code takes its hold first).
    const bool readable = headers.isOpen();
    const auto taken = [&](const QString& code) {
        if (headers.contains(0, code))
            return true;
        if (!readable || !problem->isEmpty())
            return false; // the proposal ends here; without a hold it is not used
        const Hold h = holds.hold(headers.database(), kind, code);
        if (h.state == Hold::Failed)
            *problem = h.problem;
        return h.state == Hold::Elsewhere;
    };
    // An entry this program left with lines is still held by it and still unsaved: it comes
    // back first, with its lines, even when another till has saved later entries meanwhile
    // (the proposal from the last saved code would step past it and leave it unsaved). A hold
    // lost meanwhile (a server session ended) is taken again, or the entry is another till's.
    for (const QString& mine : holds.heldCodes(headers.database(), kind)) {
        if (headers.contains(0, mine))
            continue;
        const Hold h = holds.check(headers.database(), kind, mine);
        if (h)
            return mine;
        if (h.state == Hold::Failed) {
            *problem = h.problem;
            return QString();
        }
    }
    if (headers.isEmpty())
        return ProposeRecordCode(scheme, nullptr, taken);
    headers.moveLast();
    const QString last = headers.fieldText(0);
    return ProposeRecordCode(scheme, &last, taken);
}

} // namespace

ProposedCode ProposeHeldCode(DataSource& headers, const CodeScheme& scheme, const QString& kind)
{
    // Entries that cannot be read (told already) give no code to propose: one worked out
    // without them could be a code another till saved, and the window would show its lines.
    if (!headers.refresh())
        return {};
    QString problem;
    QString code = proposeFromRead(headers, scheme, kind, &problem);
    // Another till may have saved the code and let go of it between the read and the hold:
    // only a read after the hold can tell, and then the proposal starts again from it.
    for (int attempt = 0; attempt < 16 && headers.isOpen() && problem.isEmpty(); ++attempt) {
        headers.refresh();
        if (!headers.contains(0, code))
            break;
        CodeHolds::instance().release(headers.database(), kind, code);
        code = proposeFromRead(headers, scheme, kind, &problem);
    }
    if (problem.isEmpty())
        return {code, {}};
    const QString entry = kind.toLower();
    return {QString(),
            QStringLiteral("Kode %1 tidak bisa dipegang untuk kasir ini. %2 Tanpa pegangan itu dua kasir bisa "
                           "membuka kode yang sama, jadi jendela ini tidak membuka %1 baru. Perbaiki dulu, lalu "
                           "buka jendela ini lagi.")
                .arg(entry, problem)};
}

QString CheckHeldCode(DataSource& headers, const QString& kind, const QString& code, const QString& notWritten)
{
    const QString entry = kind.toLower();
    if (code.isEmpty())
        return QStringLiteral("%1: belum ada kode %2 yang dipegang kasir ini. Tutup jendela ini dan buka lagi.")
            .arg(notWritten, entry);
    const Hold h = CodeHolds::instance().check(headers.database(), kind, code);
    switch (h.state) {
    case Hold::Held: return QString();
    case Hold::Elsewhere:
        return QStringLiteral("%1: %2 %3 kini dipegang kasir lain. %4Tutup jendela ini dan buka lagi untuk %2 "
                              "baru.")
            .arg(notWritten, entry, code, h.problem.isEmpty() ? QString() : h.problem + QChar(' '));
    case Hold::Failed: break;
    }
    return QStringLiteral("%1: kode %2 %3 tidak bisa dipegang untuk kasir ini. %4 Tanpa pegangan itu kasir lain bisa "
                          "membuka kode yang sama.")
        .arg(notWritten, entry, code, h.problem);
}

bool SameAmount(const QVariant& a, const QVariant& b)
{
    const auto difference = ExactDifference(a, b);
    return difference && difference->toDouble() == 0;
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

int FindColumn(DataSource& source, const QString& name, int from)
{
    const int n = source.columnCount();
    for (int i = std::max(0, from); i < n; ++i)
        if (source.columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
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
