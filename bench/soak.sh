#!/usr/bin/env bash
# The long soak: the bot plays and random touches poke every scene of the build list for HOURS
# of game time, headless, under the sanitizer build; prints the memory figures and fails on any
# sanitizer report or when the resident set grows by more than 1 MB an hour after warming up,
# read at the same moment of each round (the front panel just loaded, the scene before it gone).
# Under the address sanitizer freed memory waits in a quarantine first, so the resident set grows
# until it is full: ASAN_OPTIONS=quarantine_size_mb=8 gives figures that mean more.
#
#   bench/soak.sh [HOURS] [BUILD_DIR] [SEED] [FRAME_TIME]
#
# HOURS of game time (default 2). FRAME_TIME is the real time each headless frame advances
# (default 0.05 s: three physics steps a frame, so hours of game time take far fewer frames than
# at 1/60 s). BUILD_DIR defaults to build/asan (cmake --preset asan && cmake --build --preset asan).
set -euo pipefail

hours="${1:-2}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${2:-$root/build/asan}" && pwd)"
seed="${3:-1}"
frame_time="${4:-0.05}"
app="$build/app/brawler"
[[ -x "$app" ]] || { echo "no $app: cmake --build --preset asan --target brawler" >&2; exit 1; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
start=$(date +%s)
status=0
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}" \
    "$app" --headless --soak "$hours" --seed "$seed" --frame-time "$frame_time" --data-dir "$out/data" >"$out/summary.json" 2>"$out/stderr.txt" || status=$?
wall=$(( $(date +%s) - start ))
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$out/stderr.txt"; then
    echo "sanitizer report (exit $status):" >&2
    grep -E -A20 "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$out/stderr.txt" | head -60 >&2
    exit 1
fi
[[ $status -eq 0 ]] || { echo "the soak ended with status $status:" >&2; tail -20 "$out/stderr.txt" >&2; exit 1; }
tail -1 "$out/summary.json" | python3 -c '
import json, sys
d = json.loads(sys.stdin.read())
s, a = d["soak"], d["autoplay"]
print("game hours        %.3f (%d frames, wall %s s)" % (s["game_hours"], d["frames"], sys.argv[1]))
print("rss start         %d KB" % s["rss_start_kb"])
print("rss warm          %d KB after %.3f h (every scene loaded once)" % (s["rss_warm_kb"], s["warm_game_hours"]))
print("rss end / peak    %d KB / %d KB" % (s["rss_end_kb"], s["rss_peak_kb"]))
print("rss by hour       %s KB" % s["rss_by_hour_kb"])
print("rss at each front panel (h: KB)  %s" % ", ".join("%.2f: %d" % (p["game_hours"], p["kb"]) for p in s["rss_at_front_panel"]))
print("growth            %.1f KB per hour after warming up (front panel to front panel)" % s["rss_growth_kb_per_hour"])
print("scene loads       %d; levels started %d, checkpoints %d, deaths %d" % (a["scene_loads"], a["levels_started"], a["checkpoints_cleared"], a["deaths"]))
sys.exit(0 if s["rss_growth_kb_per_hour"] < 1024 else 3)
' "$wall" || { echo "memory grew by 1 MB an hour or more" >&2; exit 1; }
