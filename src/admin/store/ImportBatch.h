#pragma once

#include "engine/Sql.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

namespace dorva {

// The rows of an import written a batch at a time, each batch one statement: the database's
// work for each statement (its triggers) is done once for the batch, and a server is spoken to
// once for it. A batch the database refuses is undone to where it began and written again row
// by row, so that the row refused is known.
class ImportBatch final {
public:
    static constexpr int MostRows = 256;

    ImportBatch(sql::Connection* db, const QString& table, const QStringList& columns);

    bool isValid() const;
    // One row's values, in the order of the columns, with its line in the file.
    void add(qint64 line, QVariantList values);
    bool full() const { return int(m_lines.size()) >= m_rows; }
    // Writes the rows added since the last write. False when the database refused: refusedRow()
    // then names the line refused (0 when no single row was), reason() says why.
    bool write();
    void finish();

    qint64 refusedRow() const { return m_refused; }
    QString reason() const { return m_reason; }

private:
    QString insertText(int rows) const;

    sql::Connection* m_db;
    QString m_table;
    QStringList m_columns;
    int m_rows;
    sql::Statement m_whole;
    std::unique_ptr<sql::Statement> m_one;
    std::vector<qint64> m_lines;
    QVariantList m_values;
    qint64 m_refused = 0;
    QString m_reason;
};

} // namespace dorva
