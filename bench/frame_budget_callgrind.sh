#!/usr/bin/env bash
# Frame budget of level1 under callgrind: instructions of every measured frame, as the mean and
# the 99th percentile, for the level with its standard population and with 200 more characters
# and 20 more cars. Callgrind dumps its counts before each frame, so each dump is one frame;
# start-up and the driver's 30 warm-up frames are not instrumented.
#
#   bench/frame_budget_callgrind.sh [BUILD_DIR] [FRAMES]     (default build/release, 60 frames)
#
# Needs a build with benchmarks (dev and release have them) and valgrind. Goals: level1 under
# 3.3 M per frame; 200 characters and 20 cars under 6 M mean and 9 M at the 99th percentile.
set -euo pipefail
source "$(dirname "$0")/callgrind_lib.sh"
callgrind_setup brawler_crowd 60 "$@"

# One run: prints "MEAN P99 MAX" in millions of instructions per frame.
run() {
    local label="$1"; shift
    local file="$out/$label.cg"
    (cd "$build" && valgrind --tool=callgrind --instr-atstart=no "--dump-before=engine::FrameLoop::RunFrame*" \
        --callgrind-out-file="$file" "$driver" --frames "$frames" "$@" >"$out/$label.json" 2>"$out/$label.log") ||
        { echo "$label: the driver failed:" >&2; tail -5 "$out/$label.log" >&2; exit 1; }
    # Numbered dumps end a frame each; the unnumbered file is what ran after the last one.
    local counts
    counts="$(for f in "$file".*; do awk '/^totals:/ { print $2; exit }' "$f"; done | awk '$1 > 0' | sort -n)"
    [[ -n "$counts" ]] || { echo "$label: no per-frame counts in the callgrind output" >&2; exit 1; }
    awk '{ a[NR] = $1; s += $1 } END {
        n = NR; i = int(0.99 * n + 0.999); if (i < 1) i = 1;
        printf "%.3f %.3f %.3f %d", s / n / 1e6, a[i] / 1e6, a[n] / 1e6, n }' <<<"$counts"
}

echo "callgrind, $frames measured frames after 30 warm-up frames, $(basename "$build") build"
printf "%-36s %9s %9s %9s %7s\n" "run" "mean M" "p99 M" "max M" "frames"
for spec in "level1|--scene level1" "level1 + 200 characters, 20 cars|--scene level1 --citizens 200 --cars 20"; do
    label="${spec%%|*}"
    read -r mean p99 max n <<<"$(run "$(tr -c 'a-z0-9' _ <<<"$label")" ${spec#*|})"
    printf "%-36s %9s %9s %9s %7s\n" "$label" "$mean" "$p99" "$max" "$n"
done
