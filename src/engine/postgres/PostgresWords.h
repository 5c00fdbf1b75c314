#pragma once

// The server's words in the program's: its error states as the result codes, its refusals in
// SQLite's shape, a connection text's parts (Postgres.cpp uses them).

#include <QString>

#include <libpq-fe.h>

namespace dorva::sql::pg {

// The result code (sql::Result) of an SQLSTATE; no state at all is no answer from the server.
int codeOfState(const char* state);
// The server's reasons for a refused key or empty field in SQLite's own shape
// ("UNIQUE constraint failed: Barang.KodeBarang"), which the windows read the column from.
QString messageOf(const PGresult* r, int code);

} // namespace dorva::sql::pg
