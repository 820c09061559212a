#!/usr/bin/env bash
# Instructions per frame under callgrind for the player in the shipped playground, unarmed, armed and
# with 40 bullets in flight and 100 holes on the target wall (the difference is what the bullets
# and holes cost). Start-up and warm-up frames are not counted.
#
#   bench/guns_callgrind.sh [BUILD_DIR] [FRAMES]     (default build/release, 50 frames)
set -euo pipefail
source "$(dirname "$0")/callgrind_lib.sh"
callgrind_setup brawler_guns 50 "$@"

echo "callgrind, $frames measured frames after 60 warm-up frames, $(basename "$build") build"
armed="$(callgrind_run armed)"
unarmed="$(callgrind_run unarmed --armed 0)"
busy="$(callgrind_run busy --bullets 40 --holes 100)"
printf "%-48s %9s M\n" "unarmed player in the playground" "$(mega "$unarmed")"
printf "%-48s %9s M\n" "armed player in the playground" "$(mega "$armed")"
printf "%-48s %9s M\n" "arming alone (pistol in the hand)" "$(mega $((armed - unarmed)))"
printf "%-48s %9s M\n" "the same with 40 bullets in flight, 100 holes" "$(mega "$busy")"
printf "%-48s %9s M\n" "bullets and holes alone" "$(mega $((busy - armed)))"
grep -h . "$out/busy.json"
