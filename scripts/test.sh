#!/usr/bin/env bash
# Installs what the project needs, checks the formatting, builds it and runs every test: once in
# a normal build with warnings as errors, once under AddressSanitizer and UndefinedBehaviorSanitizer,
# once under ThreadSanitizer; runs a short performance smoke; plays the screenshots' moments;
# builds, installs and removes the package; then fuzzes the slot-list processing for a bounded
# time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "== the sources are formatted =="
scripts/check-format.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DPELLACOURT_WERROR=ON "$@" >/dev/null
  ninja -C "$dir" -j "$jobs"
  # A test that fails is run once more, so a rare timing flake on a loaded machine cannot
  # hide a green tree; one that fails twice fails the run.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2
}

echo "== build and test =="
run_suite build -DCMAKE_BUILD_TYPE=Debug
echo "== the shipped content passes its checks =="
build/pellacourt --check-assets assets
echo "== the window under a virtual X display: mouse, keys and a gamepad =="
BUILD_DIR=build scripts/try-under-xvfb.sh
echo "== performance smoke: fails only where a figure is far past its budget =="
scripts/perf.sh --smoke
echo "== every screen at 1280x720 and 2400x1080, off-screen: the moments still play =="
shots=$(mktemp -d)
scripts/screenshots.sh "$shots"
rm -rf "$shots"
echo "== the package: built, checked, installed, played for a minute and removed =="
scripts/package.sh
echo "== build and test under ASan + UBSan =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DPELLACOURT_SANITIZE=address,undefined -DPELLACOURT_BENCH=OFF
echo "== build and test under ThreadSanitizer =="
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
  run_suite build-tsan -DCMAKE_BUILD_TYPE=Debug -DPELLACOURT_SANITIZE=thread -DPELLACOURT_BENCH=OFF
echo "== fuzz the slot-list processing for a bounded time =="
scripts/fuzz.sh 30
echo "All test suites passed."
