#!/usr/bin/env bash
# The run's operator question, answered as a shop would at its prompts: the first run asks
# until an operator is added, a later run on a database without one offers to add one, and
# a database with operators is left alone. Usage: tst_first_operator.sh DORVA_ADMIN OPERATORS_SCRIPT
set -euo pipefail
admin=$1
. "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() { # name, condition...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; fi
}
fresh() { rm -f "$work"/DORVA.mdb*; "$admin" init "$work/DORVA.mdb" >/dev/null; }
# The names alone: a file with roles lists each with its role after a tab.
operators() { "$admin" operator list "$work/DORVA.mdb" | cut -f1; }

# First run: an empty name, then a refused (empty) password, ask again; the third answer stands.
fresh
printf '\nani\n\nani\nrahasia\n' | dorva_ensure_operator "$admin" "$work/DORVA.mdb" 1 >"$work/out" 2>&1
check "first run adds the operator at last" [ "$(operators)" = "ani" ]
check "the first operator is the shop's owner" [ "$("$admin" operator list "$work/DORVA.mdb")" = "$(printf 'ani\tpemilik')" ]
check "an empty name is asked again" grep -q "Username tidak boleh kosong." "$work/out"
check "a refused password is asked again" grep -q "Operator belum ditambahkan" "$work/out"
check "the password is kept as its hash" bash -c "sqlite3 '$work/DORVA.mdb' 'SELECT Password FROM Operator' | grep -q '^\\\$argon2id\\\$'"

# First run whose answers end before an operator is added: the run goes on and says how.
fresh
printf '\n' | dorva_ensure_operator "$admin" "$work/DORVA.mdb" 1 >"$work/out" 2>&1
check "no answer leaves no operator" [ -z "$(operators)" ]
check "no answer says how to add one" grep -q "dorva-admin operator add" "$work/out"

# Later run without operators: declined, nothing is added and the run goes on ...
fresh
printf 't\n' | dorva_ensure_operator "$admin" "$work/DORVA.mdb" 0 >"$work/out" 2>&1
check "the offer names the problem" grep -q "belum mempunyai operator" "$work/out"
check "declined adds nobody" [ -z "$(operators)" ]
check "declined says how to add one later" grep -q "dorva-admin operator add" "$work/out"
# ... accepted (Enter takes the offer), the operator is added.
printf '\nbudi\nkunci\n' | dorva_ensure_operator "$admin" "$work/DORVA.mdb" 0 >"$work/out" 2>&1
check "accepted adds the operator" [ "$(operators)" = "budi" ]

# A database with an operator: no question at all.
printf 'x\ny\n' | dorva_ensure_operator "$admin" "$work/DORVA.mdb" 0 >"$work/out" 2>&1
check "operators present: nothing asked" [ ! -s "$work/out" ]
check "operators present: nobody added" [ "$(operators)" = "budi" ]

# A file the tool cannot read is left for the program to report.
printf 'bukan database' >"$work/rusak.mdb"
check "unreadable file: no question" dorva_ensure_operator "$admin" "$work/rusak.mdb" 0 </dev/null

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
