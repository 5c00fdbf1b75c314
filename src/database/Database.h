#pragma once

#include "database/Tallies.h"

#include <QElapsedTimer>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace dorva {

namespace sql {
class Connection;
}

class ShopDatabase;
class FileUse;
struct ServerSetting;

// The shop's database file. Opening never creates it: a missing file, a file that is not
// SQLite (an Access file is named as such), a read-only or locked file, or one that lacks a
// table is reported through reportFailure() with the file's name and the problem.
class Database final {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The database at this path (relative paths are taken from the working folder now). One
    // object per file in the program; it holds the connection all writes go through. Returns
    // null after reporting the failure, so the caller can simply try again later.
    static std::shared_ptr<Database> open(const ShopDatabase& shop);
    static std::shared_ptr<Database> open(const QString& path);

    // A shop on a server: its connections begin to be made now, on a thread of their own,
    // for the database to take when it opens (the program calls it as the login window shows,
    // so that the login waits for none). Nothing for a file.
    static void prepare(const ShopDatabase& shop);

    // Checks the open rules without keeping anything open; empty text when the file is fine.
    static QString checkFile(const ShopDatabase& shop);
    static QString checkFile(const QString& path);

    // The database at this path when the program has it open already (null otherwise);
    // never reports anything.
    static std::shared_ptr<Database> ifOpen(const QString& path);
    // A connection made ahead to the server database conninfo names, from the pool of the
    // program's open database there, for the caller to keep; null when none waits.
    static std::unique_ptr<sql::Connection> takeMadeAhead(const QString& conninfo);

    // How long a statement waits for another copy of the program to finish writing.
    static void setBusyTimeoutMs(int ms);
    static int busyTimeoutMs();

    // The shop's DORVA.mdb path: the database's identity in the program, also when a
    // settings file beside it names a server.
    QString path() const { return m_path; }
    // The database as messages name it: the file, or "dorva di server ...".
    QString name() const { return m_name; }
    bool onServer() const { return !m_conninfo.isEmpty(); }
    // "file /toko/DORVA.mdb" or "database dorva di server ...", for a sentence.
    QString where() const { return (onServer() ? QStringLiteral("database ") : QStringLiteral("file ")) + m_name; }

    // A read connection with the shop's settings; null after a reported failure. One given
    // back earlier is used again, its pages still in memory: a window opened again on a large
    // file reads it as fast as the first time on a small one.
    sql::Connection* openConnection() const;
    // A read connection no longer needed, for the next data source (any thread may take it).
    void giveBack(sql::Connection* connection) const;
    sql::Connection* writer() const { return m_writer; }
    // Before a write: a server's writer session that ended meanwhile (a restart) is let go for
    // one made ahead, while nothing is open on it and no earlier write waits to be settled.
    void renewWriter();
    // On a server: no more connections made ahead, the thread that makes them ended (before
    // the program ends).
    void stopMakingAhead();
    // What the database keeps so that the windows neither count nor walk its tables
    // (Tallies.h), as it was when it was opened: on a file an upgrade that adds them is a change
    // the program sees before it writes (changedSinceOpened).
    const Tallies& tallies() const { return m_tallies; }
    // Writes told as not known yet that the server later said were saved (see
    // sql::Connection::writesFoundSavedLate); a window compares it before and after a write.
    qint64 writesFoundSavedLate() const;

    // Whether the database keeps the record of what happened (Riwayat), as it was opened.
    bool keepsHistory() const { return m_keepsHistory; }

    // Nesting depth of the write transaction on writer(); see WriteTransaction.
    int transactionDepth() const { return m_txDepth; }
    // What to undo in the data sources' snapshots if the open write transaction rolls back.
    void addUndo(std::function<void()> undo);

    // The reads this program's window thread holds open on the file, each with what ends it.
    // After a commit they are ended, so that the log can be moved into the file and start
    // over; the next read of each begins afresh and sees the commit.
    void noteRead(const void* reader, std::function<void()> end);
    void forgetRead(const void* reader);
    void endReads();

    // Before a write, on the writer inside its transaction: empty when the file at path() is
    // still the one opened, with the tables as they were (dorva-admin restore and upgrade
    // change them under an open program); otherwise why nothing may be written. What the
    // windows show came from the file as it was, so a sale would be saved with another amount,
    // or without its date, into the file as it is now.
    QString changedSinceOpened() const;

private:
    friend class WriteTransaction;
    Database(QString path, QString name, QString conninfo, sql::Connection* writer);
    void noteWhatWasOpened(std::unique_ptr<FileUse> use);
    // The file's commit hook on the writer: moves a long log into the file (Database.cpp).
    int afterCommit(int pages);
    // The writer's wait for a lock on the file (Database.cpp).
    bool writerBusy(int count);
    void keepConnections(const ServerSetting& setting);

    QString m_path;
    QString m_name;
    QString m_conninfo; // the server's, when there is one
    sql::Connection* m_writer = nullptr;
    qint64 m_foundLateBefore = 0; // writes found saved late by writers let go
    Tallies m_tallies;
    int m_txDepth = 0;
    bool m_keepsHistory = false;
    std::vector<std::function<void()>> m_undo;
    std::vector<std::pair<const void*, std::function<void()>>> m_reads;
    // The log's length when a checkpoint last waited for its readers in vain (0: it did not).
    int m_waitedInVainAt = 0;
    // How long the writer waits for a lock (the setting when the file was opened), and since when.
    int m_writerWaitMs = 0;
    QElapsedTimer m_writerWaiting;
    mutable std::mutex m_poolMutex;
    mutable std::vector<sql::Connection*> m_pool;
    // On a server: connections made ahead and kept waiting in the pool, from the login on, on
    // a thread of their own, so that no window waits for one (keepConnections).
    std::thread m_keeper;
    mutable std::condition_variable m_poolChanged;
    bool m_closing = false;
    // On a file: this program's mark that it has the file open, and what the file was then.
    std::unique_ptr<FileUse> m_use;
    qint64 m_schemaVersion = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

} // namespace dorva
