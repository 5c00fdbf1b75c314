#!/usr/bin/env bash
# The include check of scripts/check-rooms: quiet on the tree as it stands, and each kind of
# offence planted in a copy of src/ is caught and named (the file, the line, the rooms).
# Usage: tst_check_rooms.sh CHECK_ROOMS SRC_DIR
set -euo pipefail
check=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
ok() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL: $1"; }

if out=$("$check" "$src" 2>&1); then ok; else fail "the tree itself is refused: $out"; fi

# planted: name, file under src/, line added at its top, text the report must hold
planted() {
  rm -rf "$work/src"
  cp -r "$src" "$work/src"
  sed -i "1i $3" "$work/src/$2"
  if out=$("$check" "$work/src" 2>&1); then
    fail "$1: not caught"
  elif [[ $out != *"$4"* ]]; then
    fail "$1: caught, but the report does not say \"$4\": $out"
  else
    ok
  fi
}
planted "the engine reaching up to the shop's database" engine/Sql.cpp '#include "database/Database.h"' \
  "engine/Sql.cpp:1: engine may not include from database"
planted "the records reaching up to the toolkit" records/DataSourceModel.cpp '#include "ui/Form.h"' \
  "records/DataSourceModel.cpp:1: records may not include from ui"
planted "a window reaching beside it" sales/FPenjualan.cpp '#include "purchases/FPembelian.h"' \
  "sales/FPenjualan.cpp:1: sales may not include from purchases"
planted "the admin tool's store reaching up to the tool" admin/store/ShopCopy.cpp '#include "admin/Admin.h"' \
  "admin/store/ShopCopy.cpp:1: admin/store may not include from admin"
planted "the server's client library above the engine" records/Snapshot.cpp '#include <libpq-fe.h>' \
  "records/Snapshot.cpp:1: only the engine room includes libpq-fe.h"

# Nothing above the engine names an engine: a code, a handle, a call, a server's connection.
planted "an engine's result code in the records" records/Snapshot.cpp 'static_assert(SQLITE_OK == 0);' \
  "records/Snapshot.cpp:1: only the engine room names an engine (SQLITE_OK)"
planted "the file's handle in the admin tool's store" admin/store/AdminStore.cpp 'sqlite3* planted = nullptr;' \
  "admin/store/AdminStore.cpp:1: only the engine room names an engine (sqlite3)"
planted "a call on the file's handle in the shop's database" database/Database.cpp 'int n = sqlite3_changes(db);' \
  "database/Database.cpp:1: only the engine room names an engine (sqlite3_changes)"
planted "the file's header in the entry rules" entry/Takings.cpp '#include <sqlite3.h>' \
  "entry/Takings.cpp:1: only the engine room names an engine (sqlite3)"
planted "the file's handle through the engine's header" records/Snapshot.cpp '#include "engine/sqlite/Sqlite.h"' \
  "records/Snapshot.cpp:1: only the engine room includes engine/sqlite/Sqlite.h"
planted "a server's connection in a window" sales/FPenjualan.cpp 'PGconn* planted = nullptr;' \
  "sales/FPenjualan.cpp:1: only the engine room names an engine (PGconn)"
planted "a call of the server's client in the code holds" entry/CodeHold.cpp 'int s = PQstatus(c);' \
  "entry/CodeHold.cpp:1: only the engine room names an engine (PQstatus"

# A file grown past 800 lines is named with its length.
rm -rf "$work/src"
cp -r "$src" "$work/src"
for _ in $(seq 801); do echo "// line"; done >>"$work/src/common/Clock.h"
total=$(wc -l <"$work/src/common/Clock.h")
if out=$("$check" "$work/src" 2>&1); then
  fail "a long file: not caught"
elif [[ $out != *"common/Clock.h: $total lines"* ]]; then
  fail "a long file: caught, but not named with its length: $out"
else
  ok
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
