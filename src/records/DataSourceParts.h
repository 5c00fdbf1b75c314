#pragma once

// What the files of DataSource share, and nothing outside them includes: DataSource.cpp (the
// opening, the cursor and its moves, reading fields), DataSourceWrite.cpp (writes by key and
// the overlay of this data source's own writes) and DataSourceSearch.cpp (finding a value, pick
// lists, completing what is typed).

#include "records/DataSource.h"
#include "records/Snapshot.h"

#include <QVariantList>

namespace dorva {

struct DataSource::Current {
    bool valid = false;
    Row row; // identity: rowid for a file row, serial for a record appended here
};

// The values a record shows now: the snapshot's, with this data source's own writes over them.
QVariantList currentValuesOf(Snapshot& snapshot, const Row& row);

} // namespace dorva
