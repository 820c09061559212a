#!/usr/bin/env bash
# Instructions per frame under callgrind for level 1 with 0, 30, 100 and 200 hostiles chasing the
# player at once (brains, their navigation agents and clip animation); the difference from 0 is
# what the chasing crowd costs. Start-up and warm-up frames are not counted.
#
#   bench/npc_callgrind.sh [BUILD_DIR] [FRAMES]     (default build/release, 20 frames)
set -euo pipefail
source "$(dirname "$0")/callgrind_lib.sh"
callgrind_setup brawler_npc 20 "$@"

run() { callgrind_run "n$1" --enemies "$1" --warmup 30; }

echo "callgrind, $frames measured frames after 30 warm-up frames, $(basename "$build") build"
base="$(run 0)"
printf "%-40s %9s M\n" "level 1, no hostiles" "$(mega "$base")"
for n in 30 100 200; do
    t="$(run "$n")"
    printf "%-40s %9s M   (hostiles alone %s M, %s k each)\n" "level 1, $n hostiles chasing" "$(mega "$t")" \
        "$(mega $((t - base)))" "$(awk -v d=$((t - base)) -v n="$n" 'BEGIN { printf "%.1f", d / n / 1e3 }')"
    grep -h . "$out/n$n.json"
done
