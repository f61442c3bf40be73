#!/usr/bin/env bash
# tidewell-cli against history archives of a million: wall time and peak memory (maximum
# resident set size from /usr/bin/time -v), median of each over the runs.
#  1. --history of an indicator with 1,000,000 releases, as CSV and as JSON (targets: 10 s,
#     400 MB).
#  2. A fetch of this week from FX Street (14 rows) through the scraping-service substitute into an
#     archive of 1,000,000 indicators, and the same with --no-archive (target: 1 s, 100 MB).
# Usage: bench/cli/history_sizes.sh [build-dir] [runs]   (HISTORY_SIZES_FETCH_ONLY=1: the fetch case only)
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
runs=${2:-5}
bin=$build_dir/bin
work=$(mktemp -d)
substitute_pid=
cleanup() {
    [[ -n $substitute_pid ]] && kill "$substitute_pid" 2>/dev/null && wait "$substitute_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs the command $runs times; prints the median wall seconds, CPU seconds (user and system)
# and peak megabytes.
measure() {
    local seconds=() cpu=() megabytes=()
    for _ in $(seq "$runs"); do
        /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/err"
        seconds+=("$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$work/time")")
        cpu+=("$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$work/time")")
        megabytes+=("$(awk -F': ' '/Maximum resident set size/ { print $2 / 1024 }' "$work/time")")
    done
    echo "median $(printf '%s\n' "${seconds[@]}" | median) s ($(printf '%s\n' "${cpu[@]}" | median) s CPU)," \
        "$(printf '%s\n' "${megabytes[@]}" | median) MB peak over $runs runs"
}

if [[ ${HISTORY_SIZES_FETCH_ONLY:-} != 1 ]]; then
    "$bin/history_archive_maker" releases "$work/releases"
    for format in csv json; do
        echo "--history of 1,000,000 releases, $format: $(measure env "XDG_DATA_HOME=$work/releases" \
            "$bin/tidewell-cli" --history "Initial Jobless Claims" --format "$format")"
    done
fi

"$bin/history_archive_maker" indicators "$work/indicators"
printf '{"api_key": "tidewell-sample-key"}' >"$work/settings.json"
chmod 600 "$work/settings.json"
"$bin/tidewell-scraper-substitute" --port 0 >"$work/port" 2>/dev/null &
substitute_pid=$!
for _ in $(seq 100); do
    [[ -s $work/port ]] && break
    sleep 0.05
done
port=$(head -1 "$work/port")
fetch=(env "XDG_DATA_HOME=$work/indicators" "$bin/tidewell-cli" --settings "$work/settings.json"
    --scraper-url "http://127.0.0.1:$port" --source "FX Street" --timeframe week)
rows=$("${fetch[@]}" --no-archive 2>/dev/null | tail -n +2 | wc -l)
echo "fetch of $rows rows into 1,000,000 indicators: $(measure "${fetch[@]}")"
echo "fetch of $rows rows with --no-archive: $(measure "${fetch[@]}" --no-archive)"
