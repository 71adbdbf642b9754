#!/usr/bin/env bash
# Installs what the project needs, builds it in release and starts the game. Without a display
# the game runs headless. Extra arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLACOURT_TESTS=OFF -DPELLACOURT_BENCH=OFF >/dev/null
ninja -C build-release pellacourt
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]] && [[ " $* " != *" --offscreen "* ]]; then
  echo "No display found: running headless (pass --offscreen to render without a display)." >&2
  exec build-release/pellacourt --headless "$@"
fi
exec build-release/pellacourt "$@"
