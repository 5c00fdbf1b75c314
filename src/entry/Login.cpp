#include "entry/Login.h"

#include "common/Clock.h"
#include "database/Database.h"
#include "database/History.h"
#include "database/Password.h"
#include "database/Schema.h"
#include "engine/Failure.h"
#include "engine/Sql.h"
#include "records/DataSource.h"

#include <algorithm>
#include <optional>

namespace dorva {

namespace {

constexpr int FirstWait = 30;
constexpr int LongestWait = 15 * 60;

// A password checked against this when no operator has the typed name: a name that does not
// exist costs as long as one that does, so the time taken tells nothing.
const QString& stranger()
{
    static const QString hash = HashPassword(QStringLiteral("tidak ada operator ini"));
    return hash;
}

// The position of Operator's role column, after its known columns; -1 on a file without roles.
int roleColumn(DataSource& operators)
{
    const int known = int(schema::columnsOf(QLatin1String(schema::Operator)).size());
    for (int i = known; i < operators.columnCount(); ++i)
        if (operators.columnName(i).compare(QLatin1String(schema::OperatorRole), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

struct Failures {
    qint64 count = 0;
    QDateTime until;
};

// What the database holds of the name's wrong passwords, read on the writer inside the
// transaction; nullopt when it cannot be read.
std::optional<Failures> failuresOf(sql::Connection* db, const QString& name)
{
    sql::Statement st(db, QStringLiteral("SELECT Jumlah, Sampai FROM GagalLogin WHERE Username = ?1"));
    if (!st.isValid())
        return std::nullopt;
    st.bind(1, name);
    const int rc = st.step();
    if (rc == sql::Done)
        return Failures{};
    if (rc != sql::Row)
        return std::nullopt;
    Failures f;
    f.count = st.column(0).toLongLong();
    f.until = QDateTime::fromString(st.column(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return f;
}

int writeFailures(sql::Connection* db, const QString& name, const std::optional<Failures>& next)
{
    sql::Statement clear(db, QStringLiteral("DELETE FROM GagalLogin WHERE Username = ?1"));
    if (!clear.isValid())
        return clear.prepareCode();
    clear.bind(1, name);
    int rc = clear.step();
    if (rc != sql::Done || !next)
        return rc == sql::Done ? sql::Ok : rc;
    sql::Statement add(db, QStringLiteral("INSERT INTO GagalLogin (Username, Jumlah, Sampai) VALUES (?1, ?2, ?3)"));
    if (!add.isValid())
        return add.prepareCode();
    add.bind(1, name);
    add.bind(2, next->count);
    add.bind(3, next->until.isValid() ? QVariant(StoredDateTime(next->until)) : QVariant());
    rc = add.step();
    return rc == sql::Done || rc == sql::Row ? sql::Ok : rc;
}

enum class Purpose { Login, Approval };

LoginResult check(DataSource& operators, const QString& name, const QString& password, Purpose purpose,
                  const QString& what)
{
    LoginResult result;
    // The whole Operator table read afresh for every attempt. A file that cannot be read has
    // been reported already; the user may try again once it is put right.
    if (!operators.refresh())
        return result;
    const auto database = Database::ifOpen(operators.database().absolutePath());
    if (!database)
        return result;
    sql::Connection* writer = database->writer();
    int rc = sql::Ok;
    const bool counted = !writer->tableColumns(QLatin1String(schema::FailedLogins), &rc).isEmpty();
    if (rc != sql::Ok) {
        reportFailure(sql::describeError(writer, rc, database->name()));
        return result;
    }
    // Where wrong passwords are counted, the count, the check and the record are one write:
    // two tills trying the same name at once each count.
    std::optional<WriteTransaction> tx;
    if (counted) {
        tx.emplace(operators);
        if (!tx->isActive())
            return result;
    }
    const QDateTime now = CurrentDateTime();
    std::optional<Failures> before = counted ? failuresOf(writer, name) : Failures{};
    if (!before) {
        reportFailure(sql::describeError(writer, writer->errorCode(), database->name()));
        return result;
    }
    if (before->until.isValid() && now < before->until) {
        result.outcome = LoginResult::Outcome::Waiting;
        result.waitSeconds = int(std::max<qint64>(1, now.secsTo(before->until)));
        return result;
    }

    const int role = roleColumn(operators);
    bool verified = false;
    bool found = false;
    while (!operators.isEOF()) {
        const QVariant stored = operators.field(1);
        if (valueEquals(operators.field(0), name, Comparison::Exact) && !stored.isNull()) {
            verified = true;
            if (PasswordMatches(valueText(stored), password)) {
                result.role = role < 0 ? Role::Everyone : RoleFromStored(valueText(operators.field(role)));
                // An approval is an owner's; a cashier's right password approves nothing.
                if (purpose == Purpose::Login || result.role != Role::Cashier) {
                    found = true;
                    break;
                }
            }
        }
        if (!operators.moveNext())
            return result;
    }
    if (!verified)
        PasswordMatches(stranger(), password);

    HistoryEntry entry;
    if (found) {
        result.name = valueText(operators.field(0));
        if (purpose == Purpose::Login && !IsPasswordHash(valueText(operators.field(1)))) {
            // A password from an older file, kept in plain text: from now on only its hash is
            // kept. Should the write fail, the box says so and the login stands.
            if (operators.setField(1, HashPassword(password)))
                operators.update();
        }
        entry.kind = QLatin1String(purpose == Purpose::Login ? history::Login : history::Approval);
        entry.user = purpose == Purpose::Login ? result.name : LoggedInOperator();
        entry.approvedBy = purpose == Purpose::Login ? QString() : result.name;
        entry.detail = what;
    } else {
        entry.kind = QLatin1String(purpose == Purpose::Login ? history::LoginFailed : history::ApprovalRefused);
        entry.user = purpose == Purpose::Login ? name : LoggedInOperator();
        entry.detail = purpose == Purpose::Login ? QString()
                                                 : QStringLiteral("%1 (nama pemilik yang diketik: %2)").arg(what, name);
    }
    if (!counted) {
        result.outcome = found ? LoginResult::Outcome::Accepted : LoginResult::Outcome::Refused;
        return result;
    }
    std::optional<Failures> next;
    if (!found) {
        next = Failures{before->count + 1, {}};
        if (next->count >= FreeAttempts) {
            result.waitSeconds = WaitAfterFailures(next->count);
            next->until = now.addSecs(result.waitSeconds);
        }
    }
    rc = writeFailures(writer, name, next);
    if (rc != sql::Ok) {
        reportFailure(sql::describeError(writer, rc, database->name()));
        return LoginResult{};
    }
    // An approval given is recorded with what it approves, in that write (RecordApproved):
    // one that ends up unused leaves no row.
    const bool recorded = (found && purpose == Purpose::Approval) || operators.recordHistory(entry);
    if (!recorded || !tx->commit())
        return LoginResult{};
    result.outcome = found ? LoginResult::Outcome::Accepted : LoginResult::Outcome::Refused;
    return result;
}

} // namespace

int WaitAfterFailures(qint64 failures)
{
    if (failures < FreeAttempts)
        return 0;
    const qint64 doublings = std::min<qint64>(failures - FreeAttempts, 10);
    return int(std::min<qint64>(qint64(FirstWait) << doublings, LongestWait));
}

LoginResult CheckLogin(DataSource& operators, const QString& name, const QString& password)
{
    return check(operators, name, password, Purpose::Login, {});
}

LoginResult Approve(DataSource& operators, const QString& ownerName, const QString& password, const QString& what)
{
    return check(operators, ownerName, password, Purpose::Approval, what);
}

bool RecordApproved(DataSource& within, const HistoryEntry& done)
{
    if (!ApprovingOwner().isEmpty()) {
        const HistoryEntry approval{
            QLatin1String(history::Approval), LoggedInOperator(), ApprovingOwner(), ApprovedAction(), {}, {}};
        if (!within.recordHistory(approval))
            return false;
    }
    return within.recordHistory(done);
}

bool RecordOnItsOwn(const ShopDatabase& shop, const HistoryEntry& done)
{
    DataSource anchor;
    anchor.setDatabase(shop);
    anchor.setRecordSource(RecordSource::wholeTable(QLatin1String(schema::History)));
    WriteTransaction tx(anchor);
    return tx.isActive() && RecordApproved(anchor, done) && tx.commit();
}

QString WaitMessage(int seconds)
{
    return QStringLiteral("Terlalu banyak percobaan login yang salah untuk nama ini. Tunggu %1 detik, lalu coba "
                          "lagi.")
        .arg(seconds);
}

} // namespace dorva
