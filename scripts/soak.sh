#!/usr/bin/env bash
# Rides the gameplay scene and plays its first mission again and again for MINUTES minutes
# of wall time, and prints the game's resident memory after the first minute and at the end
# (and each minute between). Ends the game with SIGTERM, so a clean end is part of the run.
#
#   scripts/soak.sh [MINUTES] [--headless|--offscreen] [BUILD_DIR]
#
# Defaults: 10 minutes, headless, build-release.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
mode=${2:---headless}
build=${3:-build-release}
game="$build/pellacourt"
[[ -x "$game" ]] || { echo "no $game: build it first (ninja -C $build pellacourt)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One round: ride on full throttle while a checkpoint mission runs, win it, then restart the
# scene from the pause panel for the next round. The profile is ad-free, so that no
# interstitial waits for a press.
python3 - "$work/soak.txt" <<'EOF'
import sys
round_ = """ride-into MissionZone0
wait 1.5
press AcceptMission
wait 1
hold throttle 1
hold steer 0.3
wait 4
ride-into Mission0Checkpoint0
wait 0.5
ride-into Mission0Checkpoint1
wait 0.5
ride-into Mission0Checkpoint2
wait 0.5
ride-into Mission0Checkpoint3
release steer
release throttle
wait 3
press Continue
wait 1
print pref Cash
press PauseResumeGame_Pause
wait 1.5
press RestartGame
wait 2
"""
with open(sys.argv[1], "w") as f:
    f.write("pref-set RemoveAds int 1\nwait-until scene 03_GameplayScene 1\n")
    f.write(round_ * 200000)
EOF

rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo "?"; }

"$game" "$mode" --scene 03_GameplayScene --data-dir "$work/data" --script "$work/soak.txt" \
    >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
start=$SECONDS
first=""
for ((m = 1; m <= minutes; ++m)); do
    while ((SECONDS - start < m * 60)); do
        kill -0 "$pid" 2>/dev/null || { echo "the game ended early:" >&2; tail -5 "$work/err.txt" >&2; exit 1; }
        sleep 1
    done
    rss=$(rss_mb "$pid")
    [[ -z "$first" ]] && first=$rss
    echo "minute $m: RSS $rss MB"
done
kill -TERM "$pid"
for ((i = 0; i < 50; ++i)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "still running 5 s after SIGTERM; killed" >&2; kill -KILL "$pid"; }
status=0
wait "$pid" || status=$?
rounds=$(grep -c "^pref Cash" "$work/out.txt" || true)
echo "mode $mode, $minutes min, $rounds missions won: RSS $first MB after the first minute, $rss MB at the end (exit $status)"
