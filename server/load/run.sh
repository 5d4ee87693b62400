#!/usr/bin/env bash
# Load figures of velnor-server at 10^6 players, printed as the tables of the server README.
# Not part of the tests. usage: server/load/run.sh [BUILD_DIR]
#   SERVER_CPUS (default 0-1): the cores the server is pinned to; WRK_CPUS (default 2-5): wrk's.
#   DURATION (default 10s) per run; KINDS (best login newscore) and CONNS (16 64 1000) to run fewer;
#   CHECKS=no skips the kill and slow-client checks; SERVER_ARGS are added to the server's.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
server="$build/server/velnor-server"
SERVER_CPUS=${SERVER_CPUS:-0-1}
WRK_CPUS=${WRK_CPUS:-2-5}
DURATION=${DURATION:-10s}

if ! command -v wrk >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends wrk >/dev/null
  else
    echo "wrk is missing: sudo apt-get install -y wrk"; exit 1
  fi
fi
[ -x "$server" ] || { echo "no $server: build it first"; exit 1; }

work="$(mktemp -d)"
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
pid=0

# The schema comes from the server itself; the board from seed.sql.
"$server" --db seed.db --listen 127.0.0.1:0 >/dev/null & pid=$!
sleep 1; kill $pid; wait $pid || true
python3 -c "import sqlite3,sys; c=sqlite3.connect('seed.db'); c.executescript(open(sys.argv[1]).read()); c.close()" "$here/seed.sql"
python3 "$here/sign_urls.py" 200000 > urls.txt

serve() {
  cp seed.db board.db; rm -f board.db-wal board.db-shm server.out
  taskset -c "$SERVER_CPUS" "$server" --db board.db --listen 127.0.0.1:0 ${SERVER_ARGS:-} > server.out & pid=$!
  for _ in $(seq 300); do grep -q listening server.out 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' server.out)
}
stop() { kill $pid; wait $pid || true; }

# wrk's latency lines are "50% 1.23ms"; the figures are normalised to ms.
ms() { awk -v p="$1" '$1 == p { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) sub(/ms$/, "", v); else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } printf "%.2f", v }'; }

echo "Server on cores $SERVER_CPUS, wrk on $WRK_CPUS, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Request | Connections | Requests/s | p50 ms | p99 ms | Errors | Largest WAL |"
echo "|---|---|---|---|---|---|---|"
for kind in ${KINDS:-best login newscore}; do
  for c in ${CONNS:-16 64 1000}; do
    serve
    case $kind in
      best) args=("http://127.0.0.1:$port/") ;;
      login) args=(-s "$here/giris.lua" "http://127.0.0.1:$port") ;;
      newscore) args=(-s "$here/yeniskor.lua" "http://127.0.0.1:$port") ;;
    esac
    # The WAL's size, sampled while wrk runs.
    ( largest=0; while kill -0 $pid 2>/dev/null; do
        s=$(stat -c %s board.db-wal 2>/dev/null || echo 0); [ "$s" -gt "$largest" ] && largest=$s
        echo $largest > wal.max; sleep 0.2; done ) &
    sampler=$!
    out=$(taskset -c "$WRK_CPUS" wrk -t4 -c"$c" -d"$DURATION" --latency "${args[@]}")
    stop
    wait $sampler 2>/dev/null || true
    wal=$(awk '{ printf "%.1f MB", $1 / 1048576 }' wal.max)
    rps=$(awk '/Requests\/sec/ { printf "%d", $2 }' <<<"$out")
    errors=$(awk '/Non-2xx|Socket errors/ { sub(/^ +/, ""); printf "%s; ", $0 }' <<<"$out")
    echo "| $kind | $c | $rps | $(ms 50% <<<"$out") | $(ms 99% <<<"$out") | ${errors:-none} | $wal |"
  done
done

[ "${CHECKS:-yes}" = no ] && exit 0
echo
echo "| Check | Result |"
echo "|---|---|"
cp seed.db kill.db
python3 "$here/checks.py" "$server" kill.db "$SERVER_CPUS" kill
cp seed.db slow.db
python3 "$here/checks.py" "$server" slow.db "$SERVER_CPUS" slow
