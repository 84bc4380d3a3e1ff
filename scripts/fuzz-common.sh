# Shared by fuzz-short.sh and fuzz-long.sh: builds the harnesses in
# build-fuzz with clang and runs one of them.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build-fuzz
JOBS=${JOBS:-2}

build_harnesses() {
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DZERKON_FUZZ=ON -DZERKON_FORMS=OFF \
        -DZERKON_BENCH=OFF -DZERKON_WERROR=ON >/dev/null
    cmake --build "$BUILD" -j "$JOBS" --target zerkon_fuzzers
}

harnesses() { grep -v '^$' "$BUILD/fuzz/harnesses.txt"; }

# The dictionary of a harness, as a libFuzzer option (none when it has none).
dictionary_of() {
    local name=${1#fuzz-}
    case $name in roots) name=formula ;; evaluate) name=formula ;; esac
    local file=$ROOT/fuzz/dict/$name.dict
    [ -f "$file" ] && echo "-dict=$file"
}

# run_harness NAME SECONDS WORKDIR: fuzzes NAME for SECONDS from its
# committed seeds (read only) with WORKDIR as the working corpus; a crash,
# a failed property, a leak, a hang (-timeout) or too much memory ends it
# with a non-zero status and an artifact in WORKDIR/artifacts/.
run_harness() {
    local name=$1 seconds=$2 work=$3
    local seeds=$ROOT/fuzz/corpus/$name
    mkdir -p "$work/corpus" "$work/artifacts"
    # shellcheck disable=SC2046
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
        "$BUILD/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" $(dictionary_of "$name") \
        "$work/corpus" "$seeds"
}

# The figures of a finished run from its log: executions, coverage, features.
summarise_log() {
    local log=$1
    local executed cov ft
    executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    echo "executions ${executed:-?}, cov ${cov:-?}, ft ${ft:-?}"
}
