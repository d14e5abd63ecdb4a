#!/usr/bin/env bash
# The PostgreSQL extension on a throwaway server of its own:
#   test_postgres.sh PG_CONFIG STAGE PYTHON CHECK_SCRIPT [ARGS...]
# STAGE is the extension installed with DESTDIR. The server is a copy of
# the system's postgres binary in a temporary tree that mirrors the
# system's folders, with the extension's files added beside links to the
# system's own: the server finds its share and library folders beside its
# binary, so neither the system's folders nor its running servers are
# touched. It listens only on a Unix socket in that folder, runs as
# `postgres` when the test runs as root (PostgreSQL refuses root), and is
# stopped and the folder removed however the test ends. The checks
# (CHECK_SCRIPT, run by PYTHON) get DORVEL_PSQL, the psql command line.
# Exits 77 (skipped) when the server's programs are missing.
set -euo pipefail
pg_config=$1 stage=$2 python=$3
shift 3

skip() { echo "skipped: $*"; exit 77; }
bindir=$("$pg_config" --bindir) libdir=$("$pg_config" --pkglibdir)
sharedir=$("$pg_config" --sharedir)
for program in initdb pg_ctl postgres psql; do
  [ -x "$bindir/$program" ] || skip "no $bindir/$program (postgresql-15)"
done
[ -f "$stage$libdir/dorvel.so" ] || skip "the extension is not built in $stage"
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || skip "running as root, and no user postgres to run the server"
  command -v runuser >/dev/null || skip "running as root, and there is no runuser"
  as_server=(runuser -u postgres --)
fi

# The server's user reads the tree whatever the caller's umask.
umask 022
# A short path: a Unix socket's name has room for about 100 bytes.
top=$(mktemp -d /tmp/dorvel-pg.XXXXXX)
root=$top/root data=$top/data socket=$top/socket
# The server's programs, as its user, in the temporary folder (that user may
# not reach the folder the test was started in).
server() { (cd "$top" && "${as_server[@]}" "$@"); }
cleanup() {
  if [ -f "$data/postmaster.pid" ]; then
    server "$bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$top"
}
# A signal ends the checks at once (they run in the background, as bash
# runs a trap only once its foreground command has ended), then the server.
child=
on_signal() {
  [ -z "$child" ] || kill "$child" 2>/dev/null
  exit 130
}
trap cleanup EXIT
trap on_signal INT TERM HUP
chmod 755 "$top"

mkdir -p "$root$bindir" "$root$libdir" "$root$sharedir/extension" "$data" "$socket"
cp "$bindir/postgres" "$root$bindir/"
for f in "$libdir"/*; do ln -s "$f" "$root$libdir/"; done
for f in "$sharedir"/*; do [ "${f##*/}" = extension ] || ln -s "$f" "$root$sharedir/"; done
for f in "$sharedir"/extension/*; do ln -s "$f" "$root$sharedir/extension/"; done
rm -f "$root$libdir/dorvel.so" "$root$sharedir"/extension/dorvel[.-]*
cp "$stage$libdir/dorvel.so" "$root$libdir/"
cp "$stage$sharedir"/extension/dorvel[.-]* "$root$sharedir/extension/"
[ ${#as_server[@]} -eq 0 ] || chown postgres "$data" "$socket"

server "$bindir/initdb" -D "$data" -U postgres -A trust --no-sync >"$top/initdb.log" 2>&1 ||
  { cat "$top/initdb.log"; exit 1; }
if ! server "$bindir/pg_ctl" -D "$data" -p "$root$bindir/postgres" -l "$socket/server.log" \
    -o "-c listen_addresses='' -k $socket -c fsync=off -c max_worker_processes=8" \
    -w start >/dev/null; then
  cat "$socket/server.log"
  exit 1
fi

export DORVEL_PSQL="$bindir/psql -X -q -h $socket -U postgres -d postgres"
"$python" "$@" &
child=$!
status=0
wait "$child" || status=$?
child=
[ $status -eq 0 ] || { echo "--- server log"; tail -n 30 "$socket/server.log"; }
exit $status
