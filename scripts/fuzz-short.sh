#!/usr/bin/env bash
# Builds the fuzz harnesses (build-fuzz, clang) and runs each of them
# briefly from its committed seed corpus: a check after every change that
# the harnesses still build, that every seed still passes, and a little new
# fuzzing. FUZZ_SECONDS sets the time per harness (default 15).
set -uo pipefail
source "$(dirname "$0")/fuzz-common.sh"

SECONDS_EACH=${FUZZ_SECONDS:-15}
build_harnesses || { echo "fuzz: the harnesses do not build"; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
passed=0
failed=0
for name in $(harnesses); do
    log=$WORK/$name.log
    if run_harness "$name" "$SECONDS_EACH" "$WORK/$name" >"$log" 2>&1; then
        passed=$((passed + 1))
        echo "fuzz: $name passed ($(summarise_log "$log"))"
    else
        failed=$((failed + 1))
        echo "fuzz: $name FAILED"
        tail -n 40 "$log"
        mkdir -p "$BUILD/fuzz-failures/$name"
        cp -r "$WORK/$name/artifacts/." "$BUILD/fuzz-failures/$name/" 2>/dev/null
        echo "fuzz: the failing input is kept in $BUILD/fuzz-failures/$name/"
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
