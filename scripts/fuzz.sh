#!/usr/bin/env bash
# Runs every libFuzzer target of ./build-sanitize (scripts/sanitize.sh builds them) for
# FUZZ_SECONDS each (default 60), all at once, starting from its corpus in tests/fuzz/corpus.
# A crash, leak or sanitizer report fails the run; the input is kept in build-sanitize/fuzz-out
# and goes into the target's corpus once mended, as a regression input.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}
SECONDS_EACH=${FUZZ_SECONDS:-60}
TARGETS=(scenario score_answers prefs replay server_request)
source scripts/sanitizer-env.sh
out="$BUILD_DIR/fuzz-out"
rm -rf "$out"
mkdir -p "$out"

pids=()
for t in "${TARGETS[@]}"; do
  mkdir -p "$out/$t/new"
  # New inputs go to a scratch folder; the repository's corpus is only read.
  "$BUILD_DIR/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/$t/" "$out/$t/new" "tests/fuzz/corpus/$t" \
    >"$out/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!TARGETS[@]}"; do
  t=${TARGETS[$i]}
  if wait "${pids[$i]}"; then rc=0; else rc=$?; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log" | tail -1)
  echo "fuzz $t: ${runs:-?} executions in ${SECONDS_EACH} s, exit $rc"
  if [ "$rc" -ne 0 ]; then
    failed=1
    tail -n 60 "$out/$t.log"
    for f in "$out/$t"/crash-* "$out/$t"/leak-* "$out/$t"/timeout-* "$out/$t"/oom-*; do
      [ -e "$f" ] || continue
      echo "input that failed ($f), as base64:"
      base64 "$f"
    done
  fi
done
exit $failed
