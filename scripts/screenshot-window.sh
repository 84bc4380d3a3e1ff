#!/usr/bin/env bash
# Pictures of zerkon-window's two forms after a run of x^3-3*x+1 and of its
# plot form, for the README: docs/window-main.png, docs/window-result.png and
# docs/window-plot.png. Builds what it needs in BUILD (default: build) and
# draws offscreen, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
cmake -S . -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" -j "${JOBS:-2}" --target zerkon-window-screenshot

mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/cwd"
# An empty current directory: the program reads and writes its list file
# there.
(cd "$work/cwd" &&
 env -u FONTCONFIG_FILE QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8 \
     "$OLDPWD/$BUILD/bin/zerkon-window-screenshot" "$OLDPWD/docs")
echo "written: docs/window-main.png docs/window-result.png docs/window-plot.png"
