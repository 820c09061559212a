#!/usr/bin/env bash
# Instructions per frame under callgrind for level 1 with 0, 30, 100 and 200 hostiles chasing the
# player at once (brains, their navigation agents and clip animation); the difference from 0 is
# what the chasing crowd costs. Start-up and warm-up frames are not counted.
#
#   bench/npc_callgrind.sh [BUILD_DIR] [FRAMES]     (default build/release, 20 frames)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
frames="${2:-20}"
driver="$build/bench/brawler_npc"
[[ -x "$driver" ]] || { echo "no $driver: cmake --build --preset release --target brawler_npc" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

run() {
    local n="$1"
    local file="$out/n$n.callgrind"
    (cd "$build" && valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$file" \
        "$driver" --enemies "$n" --warmup 30 --frames "$frames" >"$out/n$n.json" 2>"$out/n$n.log") ||
        { echo "$n enemies: the driver failed:" >&2; tail -5 "$out/n$n.log" >&2; exit 1; }
    awk -v f="$frames" '/^totals:/ { printf "%.0f", $2 / f; exit }' "$file"
}
m() { awk -v v="$1" 'BEGIN { printf "%.3f", v / 1e6 }'; }

echo "callgrind, $frames measured frames after 30 warm-up frames, $(basename "$build") build"
base="$(run 0)"
printf "%-40s %9s M\n" "level 1, no hostiles" "$(m "$base")"
for n in 30 100 200; do
    t="$(run "$n")"
    printf "%-40s %9s M   (hostiles alone %s M, %s k each)\n" "level 1, $n hostiles chasing" "$(m "$t")" \
        "$(m $((t - base)))" "$(awk -v d=$((t - base)) -v n="$n" 'BEGIN { printf "%.1f", d / n / 1e3 }')"
    grep -h . "$out/n$n.json"
done
