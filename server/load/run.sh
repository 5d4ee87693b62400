#!/usr/bin/env bash
# Load figures of velnor-server at 10^6 players, printed as the tables of the server README:
# one SQLite server; one and two servers on one PostgreSQL and one Redis; then the fault
# checks. Not part of the tests. usage: server/load/run.sh [BUILD_DIR]
#   SERVER_CPUS (default 0-1): the (first) server's cores; B_CPUS (2-3): the second server's;
#   WRK_CPUS (4-7): wrk's; PG_CPUS (8-11) and REDIS_CPUS (12): PostgreSQL's and Redis's.
#   DURATION (default 10s) per run; KINDS (best login newscore, or none) and CONNS (16 64 1000)
#   narrow the SQLite runs; SHARED=no skips PostgreSQL and Redis; CHECKS=no skips the fault checks;
#   SERVER_ARGS are added to every server's arguments. STATEMENTS=yes loads pg_stat_statements
#   (functions' statements too) and prints the costliest statements of the shared runs.
# PostgreSQL runs from a throwaway cluster (initdb in a temporary folder, durable settings:
# fsync and synchronous_commit on), as "nobody" when run as root; redis-server likewise.
# wrk on its four cores is not what bounds these figures: it drove one SQLite server at
# 140,000-170,000 best scores/s, eight cores for it gave no more, and one wrk per server on
# cores of its own gave two shared servers no more than the two wrk side by side here. The
# shared runs print each server's CPU use and PostgreSQL's (100 % = one core): a server well
# under its cores is waiting (on Redis, on the database), not computing. Two servers are run
# with the one server's 64 connections split between them (the figure set against one
# server's) and with 64 each. Every new-score run sends games of its own, each once (see
# yeniskor.lua): a game sent again within ten minutes would be answered as a retry.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
server="$build/server/velnor-server"
SERVER_CPUS=${SERVER_CPUS:-0-1}
B_CPUS=${B_CPUS:-2-3}
WRK_CPUS=${WRK_CPUS:-4-7}
PG_CPUS=${PG_CPUS:-8-11}
REDIS_CPUS=${REDIS_CPUS:-12}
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
pids=()
pg_ctl_cmd=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ ${#pg_ctl_cmd[@]} -gt 0 ] && "${pg_ctl_cmd[@]}" -m immediate stop >/dev/null 2>&1 || true
  [ -f "$work/redis.pid" ] && kill "$(cat "$work/redis.pid")" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
pid=0

# Every wrk script ends with latency.lua's report (p99.9 and timeouts).
for s in best giris yeniskor; do cat "$here/$s.lua" "$here/latency.lua" > "$s.lua"; done
# New scores: a file of games of its own for each wrk run (see yeniskor.lua), enough for
# 30,000 a second, so no game is sent twice to one board.
secs=$(python3 -c 'import re,sys; m=re.fullmatch(r"(\d+)([smh]?)", sys.argv[1]); print(int(m[1]) * {"": 1, "s": 1, "m": 60, "h": 3600}[m[2]])' "$DURATION")
script_args() { # KIND THREADS: what follows the URL on wrk's command line
  [ "$1" = newscore ] || return 0
  local n; n=$(ls urls-*.txt 2>/dev/null | wc -l)
  python3 "$here/sign_urls.py" $((30000 * secs)) $((20240611 + n)) > "urls-$n.txt"
  echo "-- urls-$n.txt $2"
}

# wrk's latency lines are "50% 1.23ms"; the figures are normalised to ms.
ms() { awk -v p="$1" '$1 == p { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) sub(/ms$/, "", v); else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } printf "%.2f", v }'; }
# The cells of one row from wrk's outputs (several runs at once: their sum of requests, the
# worst of their percentiles): Requests/s | p50 | p99 | p99.9 | timeouts | errors.
cells() {
  local rps worst errors timeouts
  rps=$(cat "$@" | awk '/Requests\/sec/ { s += $2 } END { printf "%d", s }')
  worst() { for f in "$@"; do ms "$p" < "$f"; echo; done | sort -g | tail -1; }
  errors=$(cat "$@" | awk '/Non-2xx|Socket errors/ { sub(/^ +/, ""); printf "%s; ", $0 }')
  timeouts=$(cat "$@" | awk '$1 == "timeouts" { s += $2 } END { print s + 0 }')
  printf "%s | %s | %s | %s | %s | %s" "$rps" "$(p=50% worst "$@")" "$(p=99% worst "$@")" "$(p=p99.9 worst "$@")" \
    "$timeouts" "${errors:-none}"
}
# CPU time of a process so far, in hundredths of a second of one core.
ticks() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%d", ($14 + $15) * 100 / hz }' "/proc/$1/stat"; }
script_for() { case $1 in best) echo best.lua ;; login) echo giris.lua ;; newscore) echo yeniskor.lua ;; esac; }

echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo

# --- One SQLite server ---
# The schema comes from the server itself; the board from seed.sql.
"$server" --db seed.db --listen 127.0.0.1:0 >/dev/null & pid=$!
sleep 1; kill $pid; wait $pid || true
python3 -c "import sqlite3,sys; c=sqlite3.connect('seed.db'); c.executescript(open(sys.argv[1]).read()); c.close()" "$here/seed.sql"

serve() {
  cp seed.db board.db; rm -f board.db-wal board.db-shm server.out
  taskset -c "$SERVER_CPUS" "$server" --db board.db --listen 127.0.0.1:0 ${SERVER_ARGS:-} > server.out & pid=$!
  for _ in $(seq 300); do grep -q listening server.out 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' server.out)
}
stop() { kill $pid; wait $pid || true; }

echo "SQLite, one server on cores $SERVER_CPUS, wrk on $WRK_CPUS:"
echo
echo "| Request | Connections | Requests/s | p50 ms | p99 ms | p99.9 ms | wrk timeouts | Errors | Largest WAL |"
echo "|---|---|---|---|---|---|---|---|---|"
declare -A sqlite
for kind in ${KINDS:-best login newscore}; do
  [ "$kind" = none ] && continue
  for c in ${CONNS:-16 64 1000}; do
    serve
    # The WAL's size, sampled while wrk runs.
    ( largest=0; while kill -0 $pid 2>/dev/null; do
        s=$(stat -c %s board.db-wal 2>/dev/null || echo 0); [ "$s" -gt "$largest" ] && largest=$s
        echo $largest > wal.max; sleep 0.2; done ) &
    sampler=$!
    taskset -c "$WRK_CPUS" wrk -t4 -c"$c" -d"$DURATION" --latency -s "$(script_for $kind)" "http://127.0.0.1:$port" $(script_args $kind 4) > wrk.txt
    stop
    wait $sampler 2>/dev/null || true
    wal=$(awk '{ printf "%.1f MB", $1 / 1048576 }' wal.max)
    sqlite[$kind-$c]=$(awk '/Requests\/sec/ { printf "%d", $2 }' wrk.txt)
    echo "| $kind | $c | $(cells wrk.txt) | $wal |"
  done
done

# --- PostgreSQL and Redis ---
if [ "${SHARED:-yes}" = yes ]; then
  bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  as=()
  if [ "$(id -u)" -eq 0 ]; then chown nobody "$work"; as=(runuser -u nobody --); fi
  free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
  pg_port=$(free_port)
  pg_extra=""
  [ "${STATEMENTS:-no}" = yes ] && pg_extra=" -c shared_preload_libraries=pg_stat_statements -c pg_stat_statements.track=all"
  redis_port=$(free_port)
  "${as[@]}" "$bin/initdb" -D "$work/pg" -U velnor --auth=trust -E UTF8 --locale=C >/dev/null
  pg_ctl_cmd=(taskset -c "$PG_CPUS" "${as[@]}" "$bin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -o "-p $pg_port -c listen_addresses=127.0.0.1 -c unix_socket_directories= -c shared_buffers=512MB -c max_wal_size=8GB -c max_connections=200${pg_extra}")
  "${pg_ctl_cmd[@]}" -w start >/dev/null
  redis_cmd=(taskset -c "$REDIS_CPUS" "${as[@]}" redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no --dir "$work" --pidfile "$work/redis.pid" --daemonize yes)
  "${redis_cmd[@]}" > /dev/null
  "$bin/createdb" -h 127.0.0.1 -p "$pg_port" -U velnor -E UTF8 -T template0 board
  db="postgresql://velnor@127.0.0.1:$pg_port/board"
  redis="redis://127.0.0.1:$redis_port"

  start() { # CPUS OUT: starts a server, sets port
    taskset -c "$1" "$server" --db "$db" --redis "$redis" --listen 127.0.0.1:0 --geoip none ${SERVER_ARGS:-} > "$2" & pids+=($!)
    for _ in $(seq 600); do grep -q listening "$2" 2>/dev/null && break; sleep 0.1; done
    port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$2")
  }
  # The schema from the server itself, then the board.
  start "$SERVER_CPUS" a.out; kill "${pids[-1]}"; wait "${pids[-1]}" || true
  "$bin/psql" -q -h 127.0.0.1 -p "$pg_port" -U velnor -d board -v ON_ERROR_STOP=1 -f "$here/seed-pg.sql" >/dev/null
  psql_board() { "$bin/psql" -q -h 127.0.0.1 -p "$pg_port" -U velnor -d board -v ON_ERROR_STOP=1 "$@"; }
  [ "${STATEMENTS:-no}" = yes ] && psql_board -c "CREATE EXTENSION pg_stat_statements" -c "SELECT pg_stat_statements_reset()" >/dev/null

  t0=$(date +%s.%N)
  start "$SERVER_CPUS" a.out; port_a=$port
  t1=$(date +%s.%N)
  echo
  echo "PostgreSQL on cores $PG_CPUS, Redis on $REDIS_CPUS, servers on $SERVER_CPUS and $B_CPUS, wrk on $WRK_CPUS;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "First server start, rank set rebuilt from 10^6 rows: %.1f s\n\n", b - a }'
  echo "| Board | Request | Connections | Requests/s | p50 ms | p99 ms | p99.9 ms | wrk timeouts | Errors | Server CPU | PostgreSQL CPU |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
  pid_a=${pids[-1]}
  pg_pid=$(head -1 "$work/pg/postmaster.pid")
  # PostgreSQL's CPU time: the postmaster's and its backends'.
  pg_ticks() { local t=0 p; for p in $pg_pid $(pgrep -P "$pg_pid"); do t=$((t + $(ticks "$p" 2>/dev/null || echo 0))); done; echo $t; }
  declare -A one two
  # CPU use of the given servers, then PostgreSQL's, since ticks were taken into `since`.
  measure() { since=(); for p in "$@"; do since+=("$(ticks "$p")"); done; pg_since=$(pg_ticks); t0=$(date +%s%N); }
  cpu_since() {
    local out="" t i=0 elapsed=$(( ($(date +%s%N) - t0) / 10000000 ))
    for p in "$@"; do t=$(ticks "$p"); out+="${out:+ + }$(( (t - since[i]) * 100 / elapsed )) %"; i=$((i + 1)); done
    echo "$out | $(( ($(pg_ticks) - pg_since) * 100 / elapsed )) %"
  }
  for kind in best newscore; do
    measure $pid_a
    taskset -c "$WRK_CPUS" wrk -t4 -c64 -d"$DURATION" --latency -s "$(script_for $kind)" "http://127.0.0.1:$port_a" $(script_args $kind 4) > wrk.txt
    one[$kind]=$(awk '/Requests\/sec/ { printf "%d", $2 }' wrk.txt)
    echo "| PostgreSQL + Redis, one server | $kind | 64 | $(cells wrk.txt) | $(cpu_since $pid_a) |"
  done
  start "$B_CPUS" b.out; port_b=$port; pid_b=${pids[-1]}
  # The same 64 connections split over two servers (the goal's figure); then 64 to each,
  # what two servers serve when each has as many clients as the one had.
  for run in best-32 newscore-32 best-64; do
    kind=${run%-*} c=${run#*-}
    args_a=$(script_args $kind 2) args_b=$(script_args $kind 2)
    measure $pid_a $pid_b
    taskset -c "$WRK_CPUS" wrk -t2 -c"$c" -d"$DURATION" --latency -s "$(script_for $kind)" "http://127.0.0.1:$port_a" $args_a > wrk-a.txt &
    wa=$!
    taskset -c "$WRK_CPUS" wrk -t2 -c"$c" -d"$DURATION" --latency -s "$(script_for $kind)" "http://127.0.0.1:$port_b" $args_b > wrk-b.txt
    wait $wa
    two[$run]=$(cat wrk-a.txt wrk-b.txt | awk '/Requests\/sec/ { s += $2 } END { printf "%d", s }')
    echo "| PostgreSQL + Redis, two servers | $kind | $((2 * c)) (2 x $c) | $(cells wrk-a.txt wrk-b.txt) | $(cpu_since $pid_a $pid_b) |"
  done
  two[best]=${two[best-32]} two[newscore]=${two[newscore-32]}
  if [ "${STATEMENTS:-no}" = yes ]; then
    echo
    echo "Costliest statements of the shared runs (total execution time; top level 'f' for a function's own):"
    echo
    psql_board -P footer=off -P format=unaligned -P fieldsep=' | ' -P tuples_only=on -c "
      SELECT '| ' || round(total_exec_time)::text || ' ms', calls, round((1000 * total_exec_time / calls)::numeric, 1) || ' us',
             CASE WHEN toplevel THEN 't' ELSE 'f' END,
             left(regexp_replace(query, '\s+', ' ', 'g'), 110) || ' |'
      FROM pg_stat_statements ORDER BY total_exec_time DESC LIMIT 15" |
      { echo '| Total | Calls | Mean | Top level | Statement |'; echo '|---|---|---|---|---|'; cat; }
  fi
  echo
  awk -v t="${two[best]}" -v o="${one[best]}" 'BEGIN { printf "Best scores, two servers against one: %.2f x\n", t / o }'
  awk -v t="${two[best-64]}" -v o="${one[best]}" 'BEGIN { printf "Best scores, two servers with 64 connections each against one: %.2f x\n", t / o }'
  echo "New scores, two servers: ${two[newscore]}/s; one SQLite server at 64 connections: ${sqlite[newscore-64]:-not run}/s"
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait "${pids[@]}" 2>/dev/null || true
  pids=()
fi

[ "${CHECKS:-yes}" = no ] && exit 0
echo
echo "| Check | Result |"
echo "|---|---|"
cp seed.db kill.db
python3 "$here/checks.py" "$server" kill.db "$SERVER_CPUS" kill
cp seed.db slow.db
python3 "$here/checks.py" "$server" slow.db "$SERVER_CPUS" slow
if [ "${SHARED:-yes}" = yes ]; then
  PG_CTL="$(printf '%q ' "${pg_ctl_cmd[@]}")" REDIS_CMD="$(printf '%q ' "${redis_cmd[@]}")" \
    REDIS_PORT=$redis_port REDIS_URL=$redis B_CPUS=$B_CPUS \
    python3 "$here/checks.py" "$server" "$db" "$SERVER_CPUS" shared
fi
