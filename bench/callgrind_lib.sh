# Shared by the bench/*_callgrind.sh scripts: finds the build and its frame driver, and runs the
# driver under callgrind with instrumentation only around the measured frames. Sourced, not run.
#
#   callgrind_setup DRIVER DEFAULT_FRAMES [BUILD_DIR] [FRAMES]
#       sets root, build, frames, driver and out (a scratch folder removed at exit)
#   callgrind_run LABEL [DRIVER ARGS...]   prints instructions per measured frame
#   mega N                                 N in millions, three decimals

callgrind_setup() {
    local name="$1" default_frames="$2"
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    build="$(cd "${3:-$root/build/release}" && pwd)"
    frames="${4:-$default_frames}"
    driver="$build/bench/$name"
    [[ -x "$driver" ]] || { echo "no $driver: cmake --build --preset release --target $name" >&2; exit 1; }
    command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
    out="$(mktemp -d)"
    trap 'rm -rf "$out"' EXIT
}

callgrind_run() {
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
