#pragma once

// The shop's data on a PostgreSQL server for the benchmark: each data set file copied into a
// database of its own, and a folder whose DORVA.conf names it, so the real windows open the
// server exactly as a shop's tills would. Every database made is dropped when the benchmark
// ends, also when it stops halfway.

#include <QString>

namespace dorva::bench {

class ServerShops final {
public:
    // base: a libpq conninfo without dbname ("host=/tmp/x port=5432 user=dorva").
    explicit ServerShops(QString base);
    ~ServerShops();
    ServerShops(const ServerShops&) = delete;
    ServerShops& operator=(const ServerShops&) = delete;

    // Empty when the server answers; else what stands in the way.
    QString check();
    // "PostgreSQL 15.2, fsync off, synchronous_commit off, shared_buffers 128MB", for the table.
    QString describe();

    // Copies the data set file into a fresh database and makes folder (emptied first) a shop
    // folder naming it in DORVA.conf, with the report templates; returns the folder, or empty
    // after printing why.
    QString shopFolder(const QString& dataSet, const QString& folder);

    // Drops every database made so far.
    void dropAll();

private:
    QString m_base;
};

} // namespace dorva::bench
