#!/bin/sh
# Builds the slot-list fuzz target with clang and runs it for a bounded time (default 60 s).
# Usage: scripts/fuzz.sh [SECONDS]
set -eu
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLACOURT_FUZZ=ON -DPELLACOURT_TESTS=OFF -DPELLACOURT_BENCH=OFF -DPELLACOURT_WERROR=ON
ninja -C "$build" -j4 slot_list_fuzz

# New inputs go to a scratch corpus; the committed seeds stay as they are.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$build"
./slot_list_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/fuzz/slot_list.dict" "$work" "$root/fuzz/corpus"
