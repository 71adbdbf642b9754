#!/usr/bin/env bash
# Installs what the project needs, builds it in release and starts the game. Without a display
# the game says so and runs headless. Extra arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLACOURT_TESTS=OFF -DPELLACOURT_BENCH=OFF >/dev/null
ninja -C build-release pellacourt
exec build-release/pellacourt "$@"
