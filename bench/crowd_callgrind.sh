#!/usr/bin/env bash
# Instructions per frame of the crowd under callgrind: the player in the city (the playground
# level), then the city with 50, 100 and 200 idle citizens (ragdoll rigs included) and 20 parked
# cars. Start-up and warm-up frames are not counted (the driver switches instrumentation on
# around the measured frames only).
#
#   bench/crowd_callgrind.sh [BUILD_DIR] [FRAMES]     (default build/release, 30 frames)
#
# Needs a build with benchmarks (the release preset has them) and valgrind.
set -euo pipefail
source "$(dirname "$0")/callgrind_lib.sh"
callgrind_setup brawler_crowd 30 "$@"

echo "callgrind, $frames measured frames after 30 warm-up frames, $(basename "$build") build"
echo "instructions per frame (M); per character = (run - the same run without citizens) / citizens"
player="$(callgrind_run player_in_city --scene playground)"
printf "%-28s %8s M\n" "player in the city" "$(mega "$player")"
city="$(callgrind_run city_empty --scene city)"
printf "%-28s %8s M\n" "city, nobody" "$(mega "$city")"
cars="$(callgrind_run city_cars_20 --scene city --cars 20)"
printf "%-28s %8s M\n" "city, 20 cars" "$(mega "$cars")"
for n in 50 100 200; do
    v="$(callgrind_run "citizens_$n" --scene city --citizens "$n" --cars 20)"
    per="$(awk -v v="$v" -v b="$cars" -v n="$n" 'BEGIN { printf "%.1f", (v - b) / n / 1e3 }')"
    printf "%-28s %8s M   %7s k per character\n" "city, $n citizens, 20 cars" "$(mega "$v")" "$per"
done
