#!/usr/bin/env bash
# Sets up a Debian 12 machine for the project, builds it, and then either
# starts the interactive solver (run) or runs every test (test).
set -euo pipefail
cd "$(dirname "$0")"

JOBS=${JOBS:-2}
PACKAGES=(build-essential cmake ninja-build pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev
          qt6-base-dev qt6-tools-dev libqt6opengl6-dev qt6-svg-dev fonts-ipafont-gothic
          qt6-translations-l10n
          clang libclang-rt-14-dev
          python3 python3-numpy fp-utils libchm-bin groff-base mandoc locales)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {  # folder, then cmake options
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

run_tests() {
    # The tests build with warnings as errors; a user's plain cmake build
    # does not fail on a compiler's warning.
    configure_and_build build -DZERKON_WERROR=ON
    ctest --test-dir build --output-on-failure -j "$JOBS"
    # The library and its console programs once more under AddressSanitizer
    # and UndefinedBehaviorSanitizer.
    configure_and_build build-sanitize -DZERKON_WERROR=ON -DZERKON_SANITIZE=ON -DZERKON_FORMS=OFF -DZERKON_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize --output-on-failure -j "$JOBS"
    # Compiled formulas used from eight threads at once, under
    # ThreadSanitizer: a lean build of the library and that one test.
    cmake -S . -B build-tsan -G Ninja -DZERKON_WERROR=ON -DZERKON_THREAD_SANITIZER=ON \
          -DZERKON_FORMS=OFF -DZERKON_HELP=OFF -DZERKON_BENCH=OFF >/dev/null
    cmake --build build-tsan -j "$JOBS" --target handles_threads_tests
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ZERKON_THREAD_ROUNDS=10 \
        ctest --test-dir build-tsan --output-on-failure -R '^Threads\.'
    if [ -x scripts/fuzz-short.sh ]; then scripts/fuzz-short.sh; fi
}

case "${1:-}" in
    run)
        install_packages
        configure_and_build build
        exec build/bin/zerkon-menu
        ;;
    test)
        install_packages
        run_tests
        ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac
