#!/usr/bin/env bash
# Runs every libFuzzer target of tests/fuzz for a given CPU time each, side by side, and reports
# per target the CPU seconds spent, the runs made and whether it found anything.
#
#   bench/fuzz.sh [SECONDS] [BUILD_DIR] [TARGET...]
#
# SECONDS is the CPU time of each fuzzer (default 3600). BUILD_DIR (default build/fuzz) is
# configured with clang and BRAWLER_FUZZ=ON and the targets built when missing. Each fuzzer works
# on a scratch copy of its corpus (the repository's corpus stays as it is); a crash, leak or
# sanitizer report leaves its input in BUILD_DIR/fuzz-findings/<target>/ and the script exits 1.
# FUZZ_JOBS (default: every target at once) limits how many run together.
set -euo pipefail

seconds="${1:-3600}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/fuzz}"
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(scene_loader store input_script input_map)
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -ge 1 ]] || { echo "SECONDS: expected a whole number of seconds, 1 or more" >&2; exit 2; }
jobs="${FUZZ_JOBS:-${#targets[@]}}"

if [[ ! -f "$build/build.ninja" ]]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBRAWLER_FUZZ=ON -DBRAWLER_BENCH=OFF -DBRAWLER_TESTS=ON >"$build.configure.log" 2>&1 ||
        { echo "configuring $build failed; see $build.configure.log" >&2; exit 1; }
fi
build="$(cd "$build" && pwd)"
cmake --build "$build" --target "${targets[@]/#/fuzz_}" -- -j"${BUILD_JOBS:-6}" >"$build/fuzz-build.log" 2>&1 ||
    { echo "building the fuzzers failed; see $build/fuzz-build.log" >&2; exit 1; }

work="$build/fuzz-work"
findings="$build/fuzz-findings"
rm -rf "$work"
mkdir -p "$work" "$findings"

run_one() {
    local t="$1" dir="$work/$1"
    mkdir -p "$dir/corpus" "$findings/$t"
    cp -r "$root/tests/fuzz/corpus/$t/." "$dir/corpus/"
    local dict=()
    [[ "$t" == scene_loader ]] && dict=(-dict="$root/tests/fuzz/scene.dict")
    # A CPU limit, not a wall clock: on a busy machine the fuzzer still gets its full share.
    # libFuzzer's own -max_total_time is wall time, so the shell's CPU limit ends the run and
    # SIGXCPU is the normal end, not a finding.
    local status=0
    ( ulimit -t "$seconds"; cd "$dir" &&
      exec "$build/tests/fuzz/fuzz_$t" "${dict[@]}" -artifact_prefix="$findings/$t/" -print_final_stats=1 \
          -rss_limit_mb=4096 -timeout=30 corpus ) >"$dir/log" 2>&1 || status=$?
    local runs
    runs="$(grep -Eo '^#[0-9]+' "$dir/log" | tail -1 | tr -d '#' || true)"
    local found
    found="$(find "$findings/$t" -type f | wc -l || true)"
    echo "$status ${runs:-0} $found" >"$dir/result"
}

start=$(date +%s)
running=0
for t in "${targets[@]}"; do
    run_one "$t" &
    running=$((running + 1))
    if (( running >= jobs )); then wait -n || true; running=$((running - 1)); fi
done
wait || true

bad=0
printf '%-14s %10s %12s %9s  %s\n' target cpu_s runs findings status
for t in "${targets[@]}"; do
    read -r status runs found <"$work/$t/result"
    # 152 = 128 + SIGXCPU, 137 = 128 + SIGKILL at the hard limit just after it: the CPU time ran
    # out, which is how every clean run ends. A finding leaves its input behind.
    verdict=clean
    if (( found > 0 )) || { (( status != 0 )) && (( status != 152 )) && (( status != 137 )); }; then
        verdict="FOUND (see $work/$t/log)"
        bad=1
    fi
    printf '%-14s %10s %12s %9s  %s\n' "$t" "$seconds" "$runs" "$found" "$verdict"
done
echo "wall time: $(( $(date +%s) - start )) s"
exit $bad
