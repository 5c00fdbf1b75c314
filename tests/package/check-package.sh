#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, unpacks it into a temporary root
# as dpkg would install it, checks its menu entry, AppStream data, manual pages, changelog and
# copyright file (lintian too, where it is installed), makes a shop's file with the
# dorva-admin it holds, and starts the dorva it holds offscreen from there: once on a shop
# folder made by hand, once on a first start that makes the folder itself.
# Usage: check-package.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/out/dorva_*.deb) || fail "no package made"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "Depends lacks the Qt libraries"
dpkg-deb -f "$deb" Maintainer | grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' || fail "Maintainer without an e-mail address"
root="$work/root"
dpkg -x "$deb" "$root"

app=org.dorva.dorva
for f in usr/bin/dorva usr/bin/dorva-admin usr/share/dorva/Barang.rpt usr/share/dorva/Penjualan.rpt \
         usr/share/dorva/Nota.rpt usr/share/dorva/Riwayat.rpt \
         usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$app.svg usr/share/icons/hicolor/48x48/apps/$app.png \
         usr/share/icons/hicolor/256x256/apps/$app.png usr/share/doc/dorva/copyright \
         usr/share/doc/dorva/changelog.gz usr/share/man/man1/dorva.1.gz usr/share/man/man1/dorva-admin.1.gz; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
# Nothing in the root of the prefix: that is the shop-folder layout, not the package's.
[ -z "$(find "$root/usr" -maxdepth 1 -type f)" ] || fail "files in /usr itself"
desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" >"$work/as.log" 2>&1 \
  || { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
grep -q "^Exec=dorva$" "$root/usr/share/applications/$app.desktop" || fail "Exec"
! ldd "$root/usr/bin/dorva" | grep -q "not found" || fail "dorva misses a library"

# The changelog is Debian's, for the version the package has.
version=$(dpkg-deb -f "$deb" Version)
[ "$(gzip -dc "$root/usr/share/doc/dorva/changelog.gz" | dpkg-parsechangelog -l- -SVersion)" = "$version" ] \
  || fail "changelog.gz does not begin with version $version"

# Every library the programs link by name is in the copyright file, with its licence (the
# C library and the loader come with the system itself; a build with the sanitizers links
# their GCC runtimes, and one that links Qt's OpenGL interface libglvnd's dispatch, which
# the release package does not).
copyright="$root/usr/share/doc/dorva/copyright"
for lib in $(objdump -p "$root/usr/bin/dorva" "$root/usr/bin/dorva-admin" | awk '/NEEDED/ {print $2}' | sort -u); do
  case "$lib" in
  libQt6*) words="Qt 6" ;;
  libsqlite3.*) words="SQLite" ;;
  libsodium.*) words="libsodium" ;;
  libpq.*) words="libpq" ;;
  libzint.*) words="libzint" ;;
  libstdc++.* | libgcc_s.* | libasan.* | libubsan.*) words="libstdc++" ;;
  libc.* | libm.* | ld-linux* | libGLX.* | libOpenGL.*) continue ;;
  *) fail "the copyright file has no word on $lib" ;;
  esac
  grep -qF -- "$words" "$copyright" || fail "the copyright file does not name $words ($lib)"
done
grep -q "^License: PostgreSQL$" "$copyright" || fail "the copyright file lacks the PostgreSQL Licence"

# The manual pages: clean for man's own checks, and the admin tool's names every command
# and option its --help gives.
for page in dorva dorva-admin; do
  warnings=$(man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null) \
    || fail "man cannot read $page.1.gz"
  [ -z "$warnings" ] || fail "$page.1.gz: $warnings"
done
adminpage=$(gzip -dc "$root/usr/share/man/man1/dorva-admin.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
help=$(ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$root/usr/bin/dorva-admin" --help)
while read -r word; do
  grep -qF -- "$word" <<<"$adminpage" || fail "dorva-admin.1 does not describe '$word' of --help"
done < <(sed -n 's/^  \([a-z][a-z]*\( [a-z][a-z]*\)\{0,1\}\) .*/\1/p; s/^  \(-[a-z]\), \(--[a-z]*\).*/\1\n\2/p' <<<"$help" \
           | sed 's/ [A-Z].*//' | sort -u)
while read -r option; do
  grep -qF -- "$option" <<<"$adminpage" || fail "dorva-admin.1 does not describe $option of --help"
done < <(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian"; }
else
  echo "lintian is not installed: the package's own checks only" >&2
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
admin="$root/usr/bin/dorva-admin"

# Waits until the started program works in the folder given, then ends it.
runs_in() {
  local want=$1 seen=""
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; fail "dorva ended by itself"; }
    seen=$(readlink "/proc/$pid/cwd" || true)
    [ "$seen" = "$want" ] && [ -e "$want/DORVA.mdb" ] && break
    sleep 0.1
  done
  [ "$seen" = "$want" ] || fail "dorva works in '$seen', not in $want"
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "dorva ended by itself"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
}

# A shop folder made with the packaged dorva-admin, then the program from the menu's point
# of view: started from another folder, it works in ~/DORVA.
export HOME="$work/home1"
mkdir -p "$HOME/DORVA"
"$admin" init "$HOME/DORVA/DORVA.mdb" >/dev/null
printf 'rahasia\n' | "$admin" operator add ani "$HOME/DORVA/DORVA.mdb" >/dev/null
(cd "$work" && exec "$root/usr/bin/dorva") >"$work/run1.log" 2>&1 &
pid=$!
runs_in "$HOME/DORVA"
[ "$("$admin" operator list "$HOME/DORVA/DORVA.mdb" | cut -f1)" = "ani" ] || fail "the shop's operator is gone"

# The first start on a new account makes ~/DORVA with a fresh file and asks for an operator.
export HOME="$work/home2"
mkdir -p "$HOME"
(cd / && exec "$root/usr/bin/dorva") >"$work/run2.log" 2>&1 &
pid=$!
runs_in "$HOME/DORVA"
"$admin" operator list "$HOME/DORVA/DORVA.mdb" 2>&1 | grep -q "Belum ada operator" || fail "no fresh file made"
echo "package $(basename "$deb"): installs into a temporary root and runs from there"
