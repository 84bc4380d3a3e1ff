#!/usr/bin/env bash
# The longer fuzzing run: every harness (or those named) for SECONDS each
# (default 600), at most PARALLEL (default 2) at a time. The working
# corpora stay in build-fuzz/fuzz-long/<harness>/corpus, so a later run
# goes on from there; the logs are build-fuzz/fuzz-long/<harness>.log.
# Prints for each harness its executions, coverage (cov: edges, ft:
# features) and the inputs that failed, and exits non-zero when one did.
#
#   scripts/fuzz-long.sh [SECONDS] [HARNESS...]
set -uo pipefail
source "$(dirname "$0")/fuzz-common.sh"

SECONDS_EACH=${1:-600}
shift || true
PARALLEL=${PARALLEL:-2}
build_harnesses || { echo "fuzz: the harnesses do not build"; exit 1; }

OUT=$BUILD/fuzz-long
mkdir -p "$OUT"
if [ $# -gt 0 ]; then names=("$@"); else mapfile -t names < <(harnesses); fi

run_one() {
    local name=$1
    run_harness "$name" "$SECONDS_EACH" "$OUT/$name" >"$OUT/$name.log" 2>&1
    echo $? >"$OUT/$name.status"
}

running=0
for name in "${names[@]}"; do
    rm -f "$OUT/$name.status"
    run_one "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$PARALLEL" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

failed=0
for name in "${names[@]}"; do
    status=$(cat "$OUT/$name.status" 2>/dev/null || echo 1)
    artifacts=$(find "$OUT/$name/artifacts" -type f 2>/dev/null | wc -l)
    echo "fuzz: $name: ${SECONDS_EACH}s, $(summarise_log "$OUT/$name.log"), failing inputs $artifacts, status $status"
    [ "$status" -eq 0 ] || failed=$((failed + 1))
done
echo "fuzz: $((${#names[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
