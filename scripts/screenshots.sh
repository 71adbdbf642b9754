#!/usr/bin/env bash
# Plays the scripted moments of scripts/screenshots/ off-screen and writes every screen they
# show at 1280x720 and 2400x1080 under docs/screenshots/ (or the folder given), so that the
# pictures in the README never go stale. Builds the release first if it is missing.
#
# A moment is a scenario script whose `shot` lines name @OUT@/NAME-@SIZE@.png; its "#! " line
# holds extra options for the game (a starting scene, the ads' or the store's settings).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshots}")
build=${PELLACOURT_BUILD_DIR:-build-release}
if [ ! -x "$build/pellacourt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLACOURT_TESTS=OFF -DPELLACOURT_BENCH=OFF >/dev/null
fi
ninja -C "$build" pellacourt >/dev/null
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shoot() {  # moment size
  local moment=$1 size=$2 name
  name=$(basename "$moment" .txt)-$size
  local options
  options=$(sed -n 's/^#! //p' "$moment")
  sed "s|@OUT@|$out|g; s|@SIZE@|$size|g" "$moment" >"$work/$name.txt"
  # shellcheck disable=SC2086  # the options are words
  if ! SDL_AUDIODRIVER=dummy "$build/pellacourt" --offscreen --size "$size" --data-dir "$work/$name" \
    $options --script "$work/$name.txt" >"$work/$name.log" 2>&1; then
    echo "screenshots: $(basename "$moment") at $size failed:" >&2
    tail -n 5 "$work/$name.log" >&2
    return 1
  fi
}

failed=0
for moment in scripts/screenshots/*.txt; do
  # Both sizes at once: each run is one core's worth of software rendering.
  shoot "$moment" 1280x720 & small=$!
  shoot "$moment" 2400x1080 & large=$!
  wait "$small" || failed=1
  wait "$large" || failed=1
done
[ "$failed" -eq 0 ] || exit 1
echo "screenshots: $(ls "$out" | wc -l) pictures in $out"
