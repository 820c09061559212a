#!/usr/bin/env bash
# How reliably the bot clears level1: it plays from the front panel through the menu into level1
# on each of SEEDS seeds, headless, JOBS runs side by side, and the script prints for every seed
# whether it reached level1's game-completed page, after how many failed tries, in how many
# seconds of game time and of wall time, and then how many of them cleared.
#
#   bench/autoplay.sh [SEEDS] [BUILD_DIR] [JOBS] [FIRST_SEED]
#
# SEEDS defaults to 20, FIRST_SEED to 1, JOBS to 4, BUILD_DIR to build/release
# (cmake --preset release && cmake --build --preset release). Exits 1 unless every seed cleared.
set -euo pipefail

seeds="${1:-20}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${2:-$root/build/release}" && pwd)"
jobs="${3:-4}"
first="${4:-1}"
app="$build/app/brawler"
[[ -x "$app" ]] || { echo "no $app: cmake --build --preset release --target brawler" >&2; exit 1; }
[[ "$seeds" =~ ^[0-9]+$ && "$jobs" =~ ^[0-9]+$ && "$first" =~ ^[0-9]+$ && "$jobs" -ge 1 ]] ||
    { echo "usage: bench/autoplay.sh [SEEDS] [BUILD_DIR] [JOBS] [FIRST_SEED]" >&2; exit 2; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

play() {
    local seed="$1" dir="$out/$1" start status=0
    mkdir -p "$dir"
    start=$(date +%s.%N)
    "$app" --headless --autoplay 1 --seed "$seed" --data-dir "$dir/data" >"$dir/summary.json" 2>"$dir/stderr.txt" || status=$?
    echo "$status $(echo "$(date +%s.%N) - $start" | bc)" >"$dir/ran"
}

for ((s = first; s < first + seeds; ++s)); do
    play "$s" &
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
done
wait

python3 - "$out" "$first" "$seeds" <<'EOF'
import json, os, sys
out, first, seeds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
cleared, first_try, times, walls = 0, 0, [], []
print("seed  cleared  deaths  targets  game s  wall s")
for seed in range(first, first + seeds):
    d = os.path.join(out, str(seed))
    status, wall = open(os.path.join(d, "ran")).read().split()
    wall = float(wall)
    lines = [l for l in open(os.path.join(d, "summary.json")) if l.strip()]
    level = {}
    if status == "0" and lines:
        levels = json.loads(lines[-1]).get("autoplay", {}).get("levels", [])
        level = levels[0] if levels else {}
    done = bool(level.get("completed"))
    deaths = level.get("deaths", 0)
    if done:
        cleared += 1
        first_try += deaths == 0
        times.append(level["seconds"])
        walls.append(wall)
    print("%4d  %-7s  %6d  %7d  %6s  %6.1f%s" % (seed, "yes" if done else "no", deaths, level.get("objectives_reached", 0),
          "%.0f" % level["seconds"] if done else "-", wall, "" if status == "0" else "  (exit %s)" % status))
print("cleared level1 on %d of %d seeds (%d at the first try)" % (cleared, seeds, first_try))
if times:
    times.sort(); walls.sort()
    print("game time to clear: median %.0f s, longest %.0f s; wall time: median %.1f s, longest %.1f s" %
          (times[len(times) // 2], times[-1], walls[len(walls) // 2], walls[-1]))
sys.exit(0 if cleared == seeds else 1)
EOF
