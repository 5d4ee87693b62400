#!/usr/bin/env bash
# Builds the game and starts it in a window. Unless a score server is given (--server URL
# or VELNOR_SERVER), a local one is started on loopback with its database in the user's
# data directory, and stopped when the game ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BIN=${BUILD_DIR:-build}

server_given=0
for a in "$@"; do [ "$a" = "--server" ] && server_given=1; done
[ -n "${VELNOR_SERVER:-}" ] && server_given=1

server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ "$server_given" -eq 0 ]; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/velnor"
  mkdir -p "$data"
  port=${VELNOR_PORT:-8642}
  "$BIN/server/velnor-server" --db "$data/scores.db" --listen "127.0.0.1:$port" >>"$data/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "score server did not start (see $data/server.log); playing without it"
      server_pid=""
      break
    fi
    sleep 0.1
  done
  set -- --server "http://127.0.0.1:$port" "$@"
fi

"$BIN/velnor" "$@"
