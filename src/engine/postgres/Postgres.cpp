#include "engine/postgres/Postgres.h"
#include "engine/postgres/PostgresText.h"
#include "engine/postgres/PostgresWords.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace dorva::sql {

namespace {

using pg::codeOfState;
using pg::messageOf;
using pg::translate;
using pg::translated;
using pg::Translation;

// How long one statement may take on the server, so a till never hangs on a stuck server.
constexpr int StatementTimeoutMs = 60000;
constexpr Oid ByteaOid = 17;

class PgConnection;

class PgStatement final : public StatementImpl {
public:
    PgStatement(PgConnection* conn, Translation t);
    ~PgStatement() override { clear(); }
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    void bind(int index, const QVariant& value) override
    {
        if (index >= int(m_values.size()))
            m_values.resize(std::size_t(index) + 1);
        m_values[std::size_t(index)] = value;
    }
    int step() override;
    void reset() override
    {
        clear();
        m_values.clear();
    }
    ValueType type(int index) const override;
    qint64 int64(int index) const override;
    double real(int index) const override;
    QByteArrayView text(int index) const override;
    int columnCount() override;
    QString columnName(int index) override;

private:
    void clear()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_described = {};
        m_row = -1;
    }
    int execute();
    const char* value(int index) const { return PQgetvalue(m_result, m_row, index); }
    bool describe();

    PgConnection* m_conn;
    Translation m_t;
    std::vector<QVariant> m_values; // by our parameter number
    PGresult* m_result = nullptr;
    int m_row = -1;
    int m_rows = 0;
    int m_columns = 0;
    std::vector<QString> m_described;
    mutable QByteArray m_bytes;
};

// Counted for the thread that makes them: a window's waits are its own thread's.
thread_local qint64 g_roundTrips = 0;
thread_local qint64 g_connections = 0;

class PgConnection final : public Connection {
public:
    explicit PgConnection(PGconn* conn)
        : m_conn(conn)
    {
    }
    ~PgConnection() override { PQfinish(m_conn); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    Engine engine() const override { return Engine::Postgres; }
    std::unique_ptr<StatementImpl> prepare(const QString& text, int* code) override
    {
        *code = sql::Ok;
        return std::make_unique<PgStatement>(this, translated(text));
    }
    int exec(const QString& text) override
    {
        const QString trimmed = text.trimmed();
        // A read's BEGIN goes with its first statement, in the same round trip; a read that
        // sent nothing has nothing to end.
        if (trimmed.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0) {
            if (inTransaction())
                return run(ReadBegin);
            m_beginPending = true;
            return sql::Ok;
        }
        if (m_beginPending
            && (trimmed.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0
                || trimmed.compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0)) {
            m_beginPending = false;
            return sql::Ok;
        }
        if (trimmed.compare(QLatin1String("BEGIN IMMEDIATE"), Qt::CaseInsensitive) == 0) {
            sendPendingBegin();
            return beginWrite();
        }
        if (m_beginPending) {
            m_beginPending = false;
            return run((QByteArray(ReadBegin) + "; " + translate(text, false).text).constData());
        }
        if (trimmed.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0)
            return commit();
        if (trimmed.compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0) {
            m_writing = false;
            if (m_lost) {
                // The server ended that transaction with the session: nothing of it stays.
                m_lost = false;
                return sql::Ok;
            }
        }
        return run(translate(text, false).text.constData());
    }
    bool outcomeKnown() const override { return m_doubt.isEmpty(); }
    bool stillThere() override
    {
        // Whatever the server sent meanwhile is read without waiting: its word that it ends
        // the session, or the end of the connection.
        if (m_lost || PQstatus(m_conn) != CONNECTION_OK || PQconsumeInput(m_conn) == 0)
            return false;
        return PQstatus(m_conn) == CONNECTION_OK;
    }
    qint64 writesFoundSavedLate() const override { return m_foundSavedLate; }
    qint64 changes() const override { return m_changes; }
    qint64 lastInsertRowid() const override { return m_lastRowid; }
    QString errorMessage() const override { return m_message; }
    int errorCode() const override { return m_code; }
    bool inTransaction() const override { return m_beginPending || openOnServer(); }
    QStringList tableColumns(const QString& table, int* code) override
    {
        QStringList names;
        // Straight from the catalogue: the information schema takes ten times as long.
        PgStatement st(this,
                       translate(QStringLiteral("SELECT attname::text FROM pg_attribute WHERE attrelid = "
                                                "to_regclass(quote_ident(?1)) AND attnum > 0 AND NOT attisdropped "
                                                "AND attname <> 'dorva_id' ORDER BY attnum")));
        st.bind(1, table);
        int rc = 0;
        while ((rc = st.step()) == sql::Row) {
            const QByteArrayView t = st.text(0);
            names << QString::fromUtf8(t.data(), t.size());
        }
        *code = rc == sql::Done ? sql::Ok : rc;
        return names;
    }
    bool hasIndexLeadingWith(const QString& table, const QString& column) override
    {
        // Asked at every key typed into a list: the catalogue is read once per connection.
        const QString key = table + QChar(0) + column.toLower();
        if (const auto it = m_indexed.constFind(key); it != m_indexed.constEnd())
            return *it;
        PgStatement st(
            this,
            translate(QStringLiteral("SELECT 1 FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid "
                                     "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = i.indkey[0] "
                                     "WHERE t.relname = ?1 AND t.relnamespace = current_schema()::regnamespace "
                                     "AND lower(a.attname) = lower(?2) AND i.indpred IS NULL LIMIT 1")));
        st.bind(1, table);
        st.bind(2, column);
        const int rc = st.step();
        if (rc == sql::Row || rc == sql::Done)
            m_indexed.insert(key, rc == sql::Row);
        return rc == sql::Row;
    }
    void setBusyTimeout(int ms) override
    {
        setBusy(ms);
        run(QStringLiteral("SET lock_timeout = %1").arg(std::max(ms, 1)).toUtf8().constData());
    }

    PGconn* handle() { return m_conn; }
    // A connection the server dropped (restarted, an administrator ended the session, network
    // gone a moment) is taken up again before the next statement, unless it was inside a
    // transaction: that one is lost, its failure reported, and every statement of it fails
    // until it is ended, so that nothing meant for it runs on its own on a new session.
    bool ready()
    {
        if (PQstatus(m_conn) == CONNECTION_OK)
            return true;
        ++g_connections;
        PQreset(m_conn);
        if (PQstatus(m_conn) != CONNECTION_OK)
            return false;
        settle();
        return true;
    }
    // Sends one statement. A session found gone when nothing was open on it is made again
    // and the statement sent once more, silently, when sending it twice cannot do anything
    // twice: the server that took it first was gone, so it ran nowhere.
    template <class Send> PGresult* send(const QByteArray& text, Send&& sendIt)
    {
        if (m_lost) {
            m_code = sql::IoErr;
            m_message = QStringLiteral("sambungan ke server terputus di tengah transaksi");
            return nullptr;
        }
        const bool open = openOnServer();
        if (!open && !ready())
            return nullptr;
        ++g_roundTrips;
        PGresult* r = sendIt();
        if (!lostWith(r))
            return r;
        if (open) {
            m_lost = true;
            return r;
        }
        if (!repeatable(text))
            return r;
        PQclear(r);
        ++g_connections;
        PQreset(m_conn);
        if (PQstatus(m_conn) != CONNECTION_OK)
            return nullptr;
        settle();
        ++g_roundTrips;
        return sendIt();
    }
    // A read's first statement, its BEGIN sent before it in the same round trip (libpq's
    // pipeline): the statement's result, or BEGIN's failure.
    bool beginPending() const { return m_beginPending; }
    void sendPendingBegin()
    {
        if (m_beginPending) {
            m_beginPending = false;
            run(ReadBegin);
        }
    }
    PGresult* beginThen(const char* text, int n, const Oid* types, const char* const* values, const int* lengths,
                        const int* formats)
    {
        m_beginPending = false;
        if (PQenterPipelineMode(m_conn) != 1) {
            PGresult* begun = PQexec(m_conn, ReadBegin);
            if (PQresultStatus(begun) != PGRES_COMMAND_OK)
                return begun;
            PQclear(begun);
            ++g_roundTrips;
            return PQexecParams(m_conn, text, n, types, values, lengths, formats, 0);
        }
        std::vector<PGresult*> results;
        if (PQsendQueryParams(m_conn, ReadBegin, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
            && PQsendQueryParams(m_conn, text, n, types, values, lengths, formats, 0) == 1
            && PQpipelineSync(m_conn) == 1) {
            // Each result, then a null between them, then the end of the pipeline.
            for (;;) {
                PGresult* r = PQgetResult(m_conn);
                if (!r) {
                    if (PQstatus(m_conn) != CONNECTION_OK)
                        break;
                    continue;
                }
                if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
                    PQclear(r);
                    break;
                }
                results.push_back(r);
            }
        }
        PQexitPipelineMode(m_conn);
        PGresult* result = nullptr;
        if (!results.empty() && PQresultStatus(results[0]) != PGRES_COMMAND_OK)
            result = results[0];
        else if (results.size() > 1)
            result = results[1];
        for (PGresult* r : results)
            if (r != result)
                PQclear(r);
        return result;
    }
    void settle()
    {
        run(QStringLiteral("SET statement_timeout = %1").arg(StatementTimeoutMs).toUtf8().constData());
        run(QStringLiteral("SET lock_timeout = %1").arg(m_busyMs).toUtf8().constData());
    }
    void setBusy(int ms) { m_busyMs = std::max(ms, 1); }
    // The outcome of a result: sql::Ok, or the failure noted for errorMessage().
    int noteResult(const PGresult* r)
    {
        const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY) {
            const char* n = r ? PQcmdTuples(const_cast<PGresult*>(r)) : nullptr;
            m_changes = n && *n ? std::atoll(n) : 0;
            return sql::Ok;
        }
        if (!r && m_lost)
            return m_code; // told by send()
        if (!r || PQstatus(m_conn) != CONNECTION_OK) {
            m_code = sql::IoErr;
            m_message = QString::fromUtf8(PQerrorMessage(m_conn)).simplified();
            return m_code;
        }
        m_code = codeOfState(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        m_message = messageOf(r, m_code);
        return m_code;
    }
    void setLastRowid(qint64 rowid) { m_lastRowid = rowid; }

private:
    int run(const char* text)
    {
        PGresult* r = send(QByteArray(text), [&] { return PQexec(m_conn, text); });
        const int rc = noteResult(r);
        PQclear(r);
        return rc;
    }
    // Whether the session went away under this result: the server said it is ending it (a
    // restart, pg_terminate_backend) or the connection broke.
    bool lostWith(const PGresult* r) const
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            return true;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        return !r || (state && (std::strncmp(state, "57P", 3) == 0 || std::strncmp(state, "08", 2) == 0));
    }
    // A statement that changes nothing on its own, outside a transaction: starting one,
    // a setting of the session, a read.
    static bool repeatable(const QByteArray& text)
    {
        const QByteArray head = text.trimmed().left(8).toUpper();
        return head.startsWith("BEGIN") || head.startsWith("SET ") || head.startsWith("SELECT")
            || head.startsWith("SHOW") || head.startsWith("ROLLBACK");
    }
    // The one value a statement returns, as text; empty on failure (noted).
    QByteArray value(const char* text)
    {
        PGresult* r = send(QByteArray(text), [&] { return PQexec(m_conn, text); });
        QByteArray v;
        if (noteResult(r) == sql::Ok && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            v = PQgetvalue(r, 0, 0);
        PQclear(r);
        return v;
    }
    // A COMMIT whose answer was lost with the session may have been carried out or not: the
    // server is asked which, after its writer's lock shows that the old session's
    // transaction is over, before anything is told. Until the server can be asked, the
    // outcome stays in doubt and no other write starts.
    int commit()
    {
        if (m_lost) {
            m_lost = false;
            m_writing = false;
            m_code = sql::IoErr;
            m_message = QStringLiteral("sambungan ke server terputus sebelum penyimpanan selesai");
            return m_code;
        }
        // Only a transaction that wrote has a number; one that wrote nothing has nothing to lose,
        // and a read (most of them) is not asked.
        const bool writing = std::exchange(m_writing, false);
        const QByteArray xid = writing && inTransaction() ? value("SELECT txid_current_if_assigned()") : QByteArray();
        if (m_lost)
            return commit();
        const int rc = run("COMMIT");
        if (rc == sql::Ok || !m_lost || xid.isEmpty()) {
            m_lost = false;
            return rc;
        }
        m_lost = false;
        m_doubt = xid;
        return settleDoubt();
    }
    int settleDoubt()
    {
        // A restart takes a few seconds: the server is asked again until then.
        constexpr int AskForMs = 15000;
        constexpr int PauseMs = 250;
        QElapsedTimer asking;
        asking.start();
        QByteArray status;
        while (status.isEmpty()) {
            if (ready()) {
                status = value(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1, %2); SELECT txid_status(%3)")
                                   .arg(WriterLockClass)
                                   .arg(WriterLockObject)
                                   .arg(QString::fromLatin1(m_doubt))
                                   .toUtf8()
                                   .constData());
                if (inTransaction())
                    run("ROLLBACK");
                m_lost = false;
            }
            if (status.isEmpty() && asking.elapsed() + PauseMs > AskForMs)
                break;
            if (status.isEmpty())
                QThread::msleep(PauseMs);
        }
        if (status == "committed") {
            m_doubt.clear();
            return sql::Ok;
        }
        m_code = sql::IoErr;
        if (status == "aborted") {
            m_doubt.clear();
            m_message = QStringLiteral("sambungan ke server terputus saat menyimpan");
        } else {
            m_message = QStringLiteral("sambungan ke server terputus saat menyimpan, dan server belum bisa "
                                       "ditanya apakah penyimpanan itu selesai");
        }
        return m_code;
    }
    // Every write on the server takes the one writer's lock first, waiting no longer than
    // the lock timeout; a deadlock or serialization failure on the way is tried again.
    int beginWrite()
    {
        // The write before, whose saving the server could not yet confirm, is settled first.
        if (!m_doubt.isEmpty()) {
            if (settleDoubt() == sql::Ok) {
                ++m_foundSavedLate;
                m_code = sql::Abort;
                m_message = QStringLiteral("penulisan sebelumnya, yang belum bisa dipastikan, ternyata sudah "
                                           "tersimpan. Periksa datanya sebelum melanjutkan.");
                return m_code;
            }
            if (!m_doubt.isEmpty())
                return m_code;
        }
        constexpr int Attempts = 3;
        int rc = sql::Ok;
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            rc = run(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1, %2)")
                         .arg(WriterLockClass)
                         .arg(WriterLockObject)
                         .toUtf8()
                         .constData());
            if (rc == sql::Ok) {
                m_writing = true;
                return rc;
            }
            const int failed = rc;
            const QString message = m_message;
            run("ROLLBACK");
            m_code = failed;
            m_message = message;
            if (failed != sql::Busy || message.contains(QLatin1String("lock timeout")))
                break;
        }
        return rc;
    }

    // Whether the server holds a transaction open on this session (or lost it with the session).
    bool openOnServer() const
    {
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        return m_lost || s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    static constexpr const char* ReadBegin = "BEGIN ISOLATION LEVEL REPEATABLE READ";
    PGconn* m_conn;
    bool m_beginPending = false; // a read begun here, its BEGIN not sent yet
    qint64 m_changes = 0;
    qint64 m_lastRowid = 0;
    QString m_message;
    int m_code = sql::Ok;
    int m_busyMs = 3000;
    QHash<QString, bool> m_indexed;
    bool m_lost = false; // the session went away inside a transaction not ended yet
    bool m_writing = false; // the open transaction is a write (BEGIN IMMEDIATE)
    QByteArray m_doubt; // the transaction whose COMMIT was not answered, until the server tells
    qint64 m_foundSavedLate = 0;
};

PgStatement::PgStatement(PgConnection* conn, Translation t)
    : m_conn(conn)
    , m_t(std::move(t))
{
}

int PgStatement::execute()
{
    const int n = int(m_t.parameters.size());
    const auto count = static_cast<std::size_t>(n);
    std::vector<QByteArray> texts(count);
    std::vector<const char*> values(count, nullptr);
    std::vector<int> lengths(count, 0);
    std::vector<int> formats(count, 0);
    std::vector<Oid> types(count, 0);
    for (int k = 0; k < n; ++k) {
        const int ours = m_t.parameters[std::size_t(k)];
        const QVariant v = ours < int(m_values.size()) ? m_values[std::size_t(ours)] : QVariant();
        if (!v.isValid() || v.isNull())
            continue;
        QByteArray& t = texts[std::size_t(k)];
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: t = QByteArray::number(v.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: t = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest); break;
        case QMetaType::QByteArray:
            t = v.toByteArray();
            formats[std::size_t(k)] = 1;
            types[std::size_t(k)] = ByteaOid;
            break;
        // Text a file held in bytes that are not UTF-8 goes to a server in its UTF-8 reading,
        // the only text a server takes (a shop copied from such a file).
        default: t = v.toString().toUtf8(); break;
        }
        values[std::size_t(k)] = t.constData();
        lengths[std::size_t(k)] = int(t.size());
    }
    if (m_conn->beginPending()) {
        // The read's BEGIN goes with it (and again with it on a session made again).
        m_result = m_conn->send(m_t.text, [&] {
            return m_conn->beginThen(m_t.text.constData(), n, types.data(), values.data(), lengths.data(),
                                     formats.data());
        });
    } else {
        m_result = m_conn->send(m_t.text, [&] {
            return PQexecParams(m_conn->handle(), m_t.text.constData(), n, types.data(), values.data(), lengths.data(),
                                formats.data(), 0);
        });
    }
    const int rc = m_conn->noteResult(m_result);
    if (rc != sql::Ok) {
        clear();
        return rc;
    }
    m_rows = PQntuples(m_result);
    m_columns = PQnfields(m_result);
    if (m_t.hidesKey && m_columns > 0 && std::strcmp(PQfname(m_result, m_columns - 1), "dorva_id") == 0)
        --m_columns;
    if (m_t.returnsKey) {
        m_conn->setLastRowid(m_rows > 0 ? std::atoll(PQgetvalue(m_result, 0, 0)) : 0);
        m_rows = 0;
    }
    return sql::Ok;
}

int PgStatement::step()
{
    if (!m_result) {
        const int rc = execute();
        if (rc != sql::Ok)
            return rc;
        m_row = 0;
    } else {
        ++m_row;
    }
    return m_row < m_rows ? sql::Row : sql::Done;
}

ValueType PgStatement::type(int index) const
{
    if (!m_result || m_row < 0 || m_row >= m_rows || PQgetisnull(m_result, m_row, index))
        return ValueType::Null;
    switch (PQftype(m_result, index)) {
    case 20:
    case 21:
    case 23:
    case 26:
    case 16: return ValueType::Integer;
    case 700:
    case 701: return ValueType::Float;
    case ByteaOid: return ValueType::Blob;
    case 1700: {
        // numeric: a whole number that fits is an integer, as SQLite would keep it
        const char* v = value(index);
        if (std::strpbrk(v, ".eEIN"))
            return ValueType::Float;
        qint64 whole = 0;
        const char* end = v + std::strlen(v);
        const auto [at, ec] = std::from_chars(v, end, whole);
        return ec == std::errc() && at == end ? ValueType::Integer : ValueType::Float;
    }
    default: return ValueType::Text;
    }
}

qint64 PgStatement::int64(int index) const
{
    if (type(index) == ValueType::Null)
        return 0;
    const char* v = value(index);
    if (*v == 't')
        return 1;
    if (*v == 'f')
        return 0;
    if (type(index) == ValueType::Float)
        return qint64(std::strtod(v, nullptr));
    return std::atoll(v);
}

double PgStatement::real(int index) const
{
    if (type(index) == ValueType::Null)
        return 0;
    return std::strtod(value(index), nullptr);
}

QByteArrayView PgStatement::text(int index) const
{
    if (!m_result || m_row < 0 || m_row >= m_rows || PQgetisnull(m_result, m_row, index))
        return {};
    if (PQftype(m_result, index) == ByteaOid) {
        size_t length = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value(index)), &length);
        m_bytes = QByteArray(reinterpret_cast<const char*>(raw), qsizetype(length));
        PQfreemem(raw);
        return m_bytes;
    }
    return {value(index), PQgetlength(m_result, m_row, index)};
}

bool PgStatement::describe()
{
    if (m_result || !m_described.empty())
        return true;
    // Nothing bound yet (a look at the columns): running it costs one round trip, not two.
    if (m_values.empty()) {
        if (execute() != sql::Ok)
            return false;
        m_row = -1;
        return true;
    }
    m_conn->sendPendingBegin();
    PGresult* prepared = m_conn->send(m_t.text, [&] {
        return PQprepare(m_conn->handle(), "", m_t.text.constData(), int(m_t.parameters.size()), nullptr);
    });
    const bool ok = m_conn->noteResult(prepared) == sql::Ok;
    PQclear(prepared);
    if (!ok)
        return false;
    ++g_roundTrips;
    PGresult* d = PQdescribePrepared(m_conn->handle(), "");
    if (m_conn->noteResult(d) == sql::Ok) {
        int fields = PQnfields(d);
        if (m_t.hidesKey && fields > 0 && std::strcmp(PQfname(d, fields - 1), "dorva_id") == 0)
            --fields;
        for (int i = 0; i < fields; ++i)
            m_described.push_back(QString::fromUtf8(PQfname(d, i)));
    }
    PQclear(d);
    return true;
}

int PgStatement::columnCount()
{
    if (!m_result)
        describe();
    return m_result ? m_columns : int(m_described.size());
}

QString PgStatement::columnName(int index)
{
    if (!m_result)
        describe();
    if (m_result)
        return QString::fromUtf8(PQfname(m_result, index));
    return index < int(m_described.size()) ? m_described[std::size_t(index)] : QString();
}

} // namespace

std::unique_ptr<Connection> connectServer(const QString& conninfo, int* code, QString* problem)
{
    const QByteArray info = conninfo.toUtf8();
    // Ours first: what the shop's own text says wins.
    const char* keys[] = {"connect_timeout",     "application_name", "client_encoding", "keepalives_idle",
                          "keepalives_interval", "keepalives_count", "dbname",          nullptr};
    const char* values[] = {"5", "DORVA", "UTF8", "10", "5", "3", info.constData(), nullptr};
    ++g_connections;
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (!conn) {
        *code = sql::NoMem;
        *problem = QStringLiteral("tidak cukup memori");
        return nullptr;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(conn)).simplified();
        if (why.contains(QLatin1String("database \"")) && why.contains(QLatin1String("does not exist")))
            *code = sql::NotFound;
        else if (why.contains(QLatin1String("authentication"), Qt::CaseInsensitive)
                 || why.contains(QLatin1String("password"), Qt::CaseInsensitive)
                 || why.contains(QLatin1String("does not exist")))
            *code = sql::Auth;
        else
            *code = sql::CantOpen;
        *problem = why;
        PQfinish(conn);
        return nullptr;
    }
    // The server's notices ("already exists, skipping") are no message for the shop.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    auto c = std::make_unique<PgConnection>(conn);
    c->settle();
    return c;
}

ServerTraffic serverTraffic()
{
    return {g_roundTrips, g_connections};
}

} // namespace dorva::sql
