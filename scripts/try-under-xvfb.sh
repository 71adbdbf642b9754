#!/usr/bin/env bash
# Opens the game's window on a virtual X display and drives it as a user would: a mouse click
# on a button, keyboard focus moves, and a simulated gamepad. Pass a folder to keep a
# screenshot of the window. Needs a build in ./build (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [ $# -gt 0 ]; then
  mkdir -p "$1"
  export PELLACOURT_TRY_SHOTS="$(cd "$1" && pwd)"
fi
exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/pellacourt_tests" --gtest_filter='WindowedTry.*'
