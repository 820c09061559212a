#!/usr/bin/env bash
# Instructions per frame under callgrind for the player in the shipped playground, unarmed, armed and
# with 40 bullets in flight and 100 holes on the target wall (the difference is what the bullets
# and holes cost). Start-up and warm-up frames are not counted.
#
#   bench/guns_callgrind.sh [BUILD_DIR] [FRAMES]     (default build/release, 50 frames)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
frames="${2:-50}"
driver="$build/bench/brawler_guns"
[[ -x "$driver" ]] || { echo "no $driver: cmake --build --preset release --target brawler_guns" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

run() {
    local label="$1"; shift
    local file="$out/$label.callgrind"
    (cd "$build" && valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$file" \
        "$driver" --frames "$frames" "$@" >"$out/$label.json" 2>"$out/$label.log") ||
        { echo "$label: the driver failed:" >&2; tail -5 "$out/$label.log" >&2; exit 1; }
    awk -v f="$frames" '/^totals:/ { printf "%.0f", $2 / f; exit }' "$file"
}
m() { awk -v v="$1" 'BEGIN { printf "%.3f", v / 1e6 }'; }

echo "callgrind, $frames measured frames after 60 warm-up frames, $(basename "$build") build"
armed="$(run armed)"
unarmed="$(run unarmed --armed 0)"
busy="$(run busy --bullets 40 --holes 100)"
printf "%-48s %9s M\n" "unarmed player in the playground" "$(m "$unarmed")"
printf "%-48s %9s M\n" "armed player in the playground" "$(m "$armed")"
printf "%-48s %9s M\n" "arming alone (pistol in the hand)" "$(m $((armed - unarmed)))"
printf "%-48s %9s M\n" "the same with 40 bullets in flight, 100 holes" "$(m "$busy")"
printf "%-48s %9s M\n" "bullets and holes alone" "$(m $((busy - armed)))"
grep -h . "$out/busy.json"
