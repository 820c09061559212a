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
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
frames="${2:-30}"
driver="$build/bench/brawler_crowd"
[[ -x "$driver" ]] || { echo "no $driver: cmake --build --preset release --target brawler_crowd" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# One run under callgrind: prints instructions per measured frame.
run() {
    local label="$1"; shift
    local file="$out/$label.callgrind"
    (cd "$build" && valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$file" \
        "$driver" --frames "$frames" "$@" >"$out/$label.json" 2>"$out/$label.log") ||
        { echo "$label: the driver failed:" >&2; tail -5 "$out/$label.log" >&2; exit 1; }
    local total
    total="$(awk '/^totals:/ { print $2; exit }' "$file")"
    [[ -n "$total" ]] || { echo "$label: no instruction total in the callgrind output" >&2; exit 1; }
    awk -v t="$total" -v f="$frames" 'BEGIN { printf "%.0f", t / f }'
}

mega() { awk -v v="$1" 'BEGIN { printf "%.3f", v / 1e6 }'; }

echo "callgrind, $frames measured frames after 30 warm-up frames, $(basename "$build") build"
echo "instructions per frame (M); per character = (run - the same run without citizens) / citizens"
player="$(run player_in_city --scene playground)"
printf "%-28s %8s M\n" "player in the city" "$(mega "$player")"
city="$(run city_empty --scene city)"
printf "%-28s %8s M\n" "city, nobody" "$(mega "$city")"
cars="$(run city_cars_20 --scene city --cars 20)"
printf "%-28s %8s M\n" "city, 20 cars" "$(mega "$cars")"
for n in 50 100 200; do
    v="$(run "citizens_$n" --scene city --citizens "$n" --cars 20)"
    per="$(awk -v v="$v" -v b="$cars" -v n="$n" 'BEGIN { printf "%.1f", (v - b) / n / 1e3 }')"
    printf "%-28s %8s M   %7s k per character\n" "city, $n citizens, 20 cars" "$(mega "$v")" "$per"
done
