# Sourced by the sanitizer and fuzzing scripts: what every sanitized process runs with.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Only the software GL driver's own leaks are suppressed (see the file).
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
# The GL driver is unloaded before the leak check runs, which leaves its allocations with no
# library name to suppress them by; loading it up front keeps it mapped to the end.
driver="/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so"
if [ -e "$driver" ]; then
  export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
fi
unset root driver
