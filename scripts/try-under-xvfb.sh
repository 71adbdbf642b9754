#!/usr/bin/env bash
# Opens the game's window on a virtual X display and drives it as a user would: a mouse click
# on a button, keyboard focus moves, a simulated gamepad, and the game itself started with
# clicks on the menu's PLAY, the garage's PLAY and a mission's ACCEPT, then a ride with two
# fingers (SDL finger events) on the thumb pads. Pass a folder to keep screenshots of the
# window. Needs a build in ./build (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [ $# -gt 0 ]; then
  mkdir -p "$1"
  export PELLACOURT_TRY_SHOTS="$(cd "$1" && pwd)"
fi
# One process each: the toy screens, then the game's own scenes played with real clicks. A suite
# that fails is run once more on a fresh display, as the test suites are: on a loaded machine a
# window now and then cannot reach a just-started virtual display. Failing twice fails the run.
for suite in WindowedTry WindowedGameTry; do
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/pellacourt_tests" --gtest_filter="$suite.*" ||
    { echo "try-under-xvfb: $suite failed; once more" >&2
      xvfb-run -a -s "-screen 0 1280x800x24" "$build/pellacourt_tests" --gtest_filter="$suite.*"; }
done
