#!/usr/bin/env bash
# Measures every figure of the performance budget in one run and prints it as a table
# (figure, value, budget), from an optimised build. Options:
#   --cpus 0,1   the whole run on those cores (the weak-machine reference is two)
#   --smoke      each figure briefly; fails only three times past a budget (start-up five)
#   --build DIR  the release build folder (default build-release)
# Windowed figures need a display; without one the run goes under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-release
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  if [ "${args[$i]}" = --build ]; then build=${args[$((i + 1))]}; fi
done
if [ -z "${PELLACOURT_PERF_NO_BUILD:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLACOURT_TESTS=OFF >/dev/null
  ninja -C "$build" pellacourt pellacourt_bench >/dev/null
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" python3 scripts/perf.py --build "$build" "$@"
fi
exec python3 scripts/perf.py --build "$build" "$@"
