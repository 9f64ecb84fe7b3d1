#!/bin/sh
# run-fuzzer.sh FUZZER SECONDS WORK_CORPUS [-OPTION...] [SEED_DIR...]: one bounded libFuzzer run.
# New inputs go to WORK_CORPUS (in the build tree); the seed directories are only read (those
# that do not exist are left out); arguments starting with "-" go to the fuzzer as they are.
set -e
fuzzer=$1
seconds=$2
corpus=$3
shift 3
mkdir -p "$corpus"
options=""
seeds=""
for a in "$@"; do
  case "$a" in
    -*) options="$options $a" ;;
    *) if [ -d "$a" ]; then seeds="$seeds $a"; fi ;;
  esac
done
# FUZZ_STACK_KIB, when set, is the stack of the run (a small one makes a recursion without bound
# show at the input sizes the fuzzer makes).
if [ -n "${FUZZ_STACK_KIB:-}" ]; then ulimit -s "$FUZZ_STACK_KIB"; fi
# Every sanitizer report stops the run, but for the library faults listed in ubsan.supp.
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$(dirname "$0")/ubsan.supp"
export UBSAN_OPTIONS
# shellcheck disable=SC2086
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 $options "$corpus" $seeds
