# Shared by the benchmark scripts; sourced, never run. After `bench_setup [build-dir]`:
#   build_dir, bin   the build folder and its programs
#   work             a temporary folder, removed at exit (with the server of bench_serve stopped)
# Functions:
#   bench_settings              writes $work/settings.json holding the sample API key
#   bench_serve COMMAND...      starts a server that prints its port on its first line (stderr
#                               to $work/requests.log), stopping the one before; sets $port
#   bench_median                the median of the numbers on standard input, "%.3f"
#   bench_wall COMMAND...       the wall seconds of one run, its output thrown away
#   bench_time_wall FILE, bench_time_cpu FILE, bench_time_peak_mb FILE
#                               wall seconds, CPU seconds (user and system) and peak resident
#                               megabytes of a run timed by `/usr/bin/time -v -o FILE`

bench_setup() {
    build_dir=$(cd "${1:-build}" && pwd)
    bin=$build_dir/bin
    work=$(mktemp -d)
    bench_server_pid=
    trap bench_cleanup EXIT
}

bench_cleanup() {
    bench_stop_server
    rm -rf "$work"
}

bench_stop_server() {
    if [[ -n $bench_server_pid ]]; then
        kill "$bench_server_pid" 2>/dev/null && wait "$bench_server_pid" 2>/dev/null || true
        bench_server_pid=
    fi
}

bench_settings() {
    printf '{"api_key": "tidewell-sample-key"}' >"$work/settings.json"
    chmod 600 "$work/settings.json"
}

bench_serve() {
    bench_stop_server
    rm -f "$work/port"
    "$@" >"$work/port" 2>"$work/requests.log" &
    bench_server_pid=$!
    for _ in $(seq 200); do
        [[ -s $work/port ]] && break
        sleep 0.05
    done
    port=$(head -1 "$work/port")
}

bench_median() {
    sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

bench_wall() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    echo "$EPOCHREALTIME - $start" | bc -l
}

bench_time_wall() {
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$1"
}

bench_time_cpu() {
    awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$1"
}

bench_time_peak_mb() {
    awk -F': ' '/Maximum resident set size/ { print $2 / 1024 }' "$1"
}
