#!/usr/bin/env bash
# Load figures of the shared board at 10^6 players: one SQLite server on 2 cores (run.sh)
# against two servers on one PostgreSQL and one Redis, 2 cores each, for best scores and new
# scores at 64 connections (32 to each server, at once). Not part of the tests.
# usage: server/load/shared.sh [BUILD_DIR]
#   A_CPUS (0-1) and B_CPUS (2-3): the two servers; WRK_CPUS (4-7); PG_CPUS (8-11), REDIS_CPUS
#   (12); DURATION (10s); SQLITE=no skips the SQLite row.
# PostgreSQL runs from a throwaway cluster (initdb in a temporary folder, durable settings:
# fsync and synchronous_commit on), as "nobody" when run as root; redis-server likewise.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
server="$build/server/velnor-server"
A_CPUS=${A_CPUS:-0-1}
B_CPUS=${B_CPUS:-2-3}
WRK_CPUS=${WRK_CPUS:-4-7}
PG_CPUS=${PG_CPUS:-8-11}
REDIS_CPUS=${REDIS_CPUS:-12}
DURATION=${DURATION:-10s}
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)"; exit 1; }

if [ "${SQLITE:-yes}" = yes ]; then
  echo "SQLite, one server:"
  SERVER_CPUS=$A_CPUS WRK_CPUS=$WRK_CPUS KINDS="best newscore" CONNS=64 CHECKS=no DURATION=$DURATION \
    bash "$here/run.sh" "$build"
  echo
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
as=()
if [ "$(id -u)" -eq 0 ]; then chown nobody "$work"; as=(runuser -u nobody --); fi
cd "$work"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
pg_port=$(free_port)
redis_port=$(free_port)
"${as[@]}" "$bin/initdb" -D "$work/pg" -U velnor --auth=trust -E UTF8 --locale=C >/dev/null
taskset -c "$PG_CPUS" "${as[@]}" "$bin/postgres" -D "$work/pg" -p "$pg_port" -c listen_addresses=127.0.0.1 \
  -c unix_socket_directories= -c shared_buffers=512MB -c max_wal_size=8GB -c max_connections=200 \
  > "$work/pg.log" 2>&1 & pids+=($!)
taskset -c "$REDIS_CPUS" "${as[@]}" redis-server --port "$redis_port" --bind 127.0.0.1 --save "" \
  --appendonly no --dir "$work" > "$work/redis.log" 2>&1 & pids+=($!)
for _ in $(seq 100); do "$bin/pg_isready" -q -h 127.0.0.1 -p "$pg_port" && break; sleep 0.1; done
"$bin/createdb" -h 127.0.0.1 -p "$pg_port" -U velnor -E UTF8 -T template0 board
db="postgresql://velnor@127.0.0.1:$pg_port/board"
redis="redis://127.0.0.1:$redis_port"

start() { # CPUS OUT: starts a server, sets port
  taskset -c "$1" "$server" --db "$db" --redis "$redis" --listen 127.0.0.1:0 --geoip none > "$2" & pids+=($!)
  for _ in $(seq 600); do grep -q listening "$2" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$2")
}
# The schema from the server itself, then the board.
start "$A_CPUS" a.out; kill "${pids[-1]}"; wait "${pids[-1]}" || true
"$bin/psql" -q -h 127.0.0.1 -p "$pg_port" -U velnor -d board -v ON_ERROR_STOP=1 -f "$here/seed-pg.sql" >/dev/null
python3 "$here/sign_urls.py" 200000 > urls.txt

t0=$(date +%s.%N)
start "$A_CPUS" a.out; port_a=$port
t1=$(date +%s.%N)
start "$B_CPUS" b.out; port_b=$port

ms() { awk -v p="$1" '$1 == p { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) sub(/ms$/, "", v); else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } printf "%.2f", v }'; }

echo "PostgreSQL on cores $PG_CPUS, Redis on $REDIS_CPUS, servers on $A_CPUS and $B_CPUS, wrk on $WRK_CPUS;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v a="$t0" -v b="$t1" 'BEGIN { printf "First server start, rank set rebuilt from 10^6 rows: %.1f s\n\n", b - a }'
echo "| Request | Connections | Requests/s | p50 ms | p99 ms | Errors |"
echo "|---|---|---|---|---|---|"
for kind in best newscore; do
  case $kind in
    best) a=("http://127.0.0.1:$port_a/"); b=("http://127.0.0.1:$port_b/") ;;
    newscore) a=(-s "$here/yeniskor.lua" "http://127.0.0.1:$port_a"); b=(-s "$here/yeniskor.lua" "http://127.0.0.1:$port_b") ;;
  esac
  taskset -c "$WRK_CPUS" wrk -t2 -c32 -d"$DURATION" --latency "${a[@]}" > wrk-a.txt &
  wa=$!
  taskset -c "$WRK_CPUS" wrk -t2 -c32 -d"$DURATION" --latency "${b[@]}" > wrk-b.txt
  wait $wa
  rps=$(cat wrk-a.txt wrk-b.txt | awk '/Requests\/sec/ { s += $2 } END { printf "%d", s }')
  p50=$(for f in wrk-a.txt wrk-b.txt; do ms 50% < $f; echo; done | sort -g | tail -1)
  p99=$(for f in wrk-a.txt wrk-b.txt; do ms 99% < $f; echo; done | sort -g | tail -1)
  errors=$(cat wrk-a.txt wrk-b.txt | awk '/Non-2xx|Socket errors/ { sub(/^ +/, ""); printf "%s; ", $0 }')
  echo "| $kind | 64 (2 x 32) | $rps | $p50 | $p99 | ${errors:-none} |"
done
