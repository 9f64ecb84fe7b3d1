#!/bin/sh
# run-fuzzer.sh FUZZER SECONDS WORK_CORPUS [SEED_DIR...]: one bounded libFuzzer run.
# New inputs go to WORK_CORPUS (in the build tree); the seed directories are only read.
set -e
fuzzer=$1
seconds=$2
corpus=$3
shift 3
mkdir -p "$corpus"
seeds=""
for d in "$@"; do
  if [ -d "$d" ]; then seeds="$seeds $d"; fi
done
# shellcheck disable=SC2086
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$corpus" $seeds
