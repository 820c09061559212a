#!/usr/bin/env bash
# Instructions under callgrind for the vehicles and the player's animation:
#   - 20 shipped player cars driving at once: instructions per physics step (one step a frame),
#     the whole frame and the cars' share (the run minus the same scene without cars);
#   - the shipped brawler standing on a 0.3 m step: the animation system's instructions per
#     frame (state machine, root motion, IK pass with foot placement), with and without foot
#     placement.
# Start-up and warm-up frames are not counted (instrumentation is on around the measured frames).
#
#   bench/vehicles_callgrind.sh [BUILD_DIR] [FRAMES]     (default build/release, 50 frames)
set -euo pipefail
source "$(dirname "$0")/callgrind_lib.sh"
callgrind_setup brawler_vehicles 50 "$@"

# Inclusive instructions per frame of the first function whose name matches.
inclusive() {
    callgrind_annotate --inclusive=yes --threshold=100 "$out/$1.callgrind" >"$out/$1.txt" 2>/dev/null || true
    awk -v pat="$2" -v f="$frames" 'index($0, pat) { gsub(",", "", $1); printf "%.0f", $1 / f; exit }' "$out/$1.txt"
}
k() { awk -v v="$1" 'BEGIN { printf "%.1f", v / 1e3 }'; }

echo "callgrind, $frames measured frames after 60 warm-up frames, $(basename "$build") build"
empty="$(callgrind_run empty)"
cars="$(callgrind_run cars_20 --cars 20)"
physics="$(inclusive cars_20 'PhysicsSystem::PhysicsStep')"
printf "%-44s %9s M\n" "20 cars driving: whole frame (= one step)" "$(mega "$cars")"
printf "%-44s %9s M\n" "20 cars driving: physics step" "$(mega "$physics")"
printf "%-44s %9s M\n" "20 cars driving: minus the empty scene" "$(mega $((cars - empty)))"
feet="$(callgrind_run player_feet --player --step)"
nofeet="$(callgrind_run player_nofeet --player --step --no-feet)"
anim="$(inclusive player_feet 'AnimationSystem::Animate')"
animNo="$(inclusive player_nofeet 'AnimationSystem::Animate')"
printf "%-44s %9s k\n" "player on a step: animation with feet" "$(k "$anim")"
printf "%-44s %9s k\n" "player on a step: animation without feet" "$(k "$animNo")"
printf "%-44s %9s k\n" "player on a step: whole frame with feet" "$(k "$feet")"
printf "%-44s %9s k\n" "player on a step: whole frame without feet" "$(k "$nofeet")"
