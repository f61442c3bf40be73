#!/usr/bin/env bash
# tidewell-cli against history archives of a million: wall time and peak memory (maximum
# resident set size from /usr/bin/time -v), median of each over the runs.
#  1. --history of an indicator with 1,000,000 releases, as CSV and as JSON (targets: 10 s,
#     400 MB).
#  2. A fetch of this week from FX Street (14 rows) through the scraping-service substitute into an
#     archive of 1,000,000 indicators, and the same with --no-archive (target: 1 s, 100 MB).
# Usage: bench/cli/history_sizes.sh [build-dir] [runs]   (HISTORY_SIZES_FETCH_ONLY=1: the fetch case only)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_lib.sh"
bench_setup "${1:-build}"
runs=${2:-5}

# Runs the command $runs times; prints the median wall seconds, CPU seconds (user and system)
# and peak megabytes.
measure() {
    local seconds=() cpu=() megabytes=()
    for _ in $(seq "$runs"); do
        /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/err"
        seconds+=("$(bench_time_wall "$work/time")")
        cpu+=("$(bench_time_cpu "$work/time")")
        megabytes+=("$(bench_time_peak_mb "$work/time")")
    done
    echo "median $(printf '%s\n' "${seconds[@]}" | bench_median) s ($(printf '%s\n' "${cpu[@]}" | bench_median) s CPU)," \
        "$(printf '%s\n' "${megabytes[@]}" | bench_median) MB peak over $runs runs"
}

if [[ ${HISTORY_SIZES_FETCH_ONLY:-} != 1 ]]; then
    "$bin/history_archive_maker" releases "$work/releases"
    for format in csv json; do
        echo "--history of 1,000,000 releases, $format: $(measure env "XDG_DATA_HOME=$work/releases" \
            "$bin/tidewell-cli" --history "Initial Jobless Claims" --format "$format")"
    done
fi

"$bin/history_archive_maker" indicators "$work/indicators"
bench_settings
bench_serve "$bin/tidewell-scraper-substitute" --port 0
fetch=(env "XDG_DATA_HOME=$work/indicators" "$bin/tidewell-cli" --settings "$work/settings.json"
    --scraper-url "http://127.0.0.1:$port" --source "FX Street" --timeframe week)
rows=$("${fetch[@]}" --no-archive 2>/dev/null | tail -n +2 | wc -l)
echo "fetch of $rows rows into 1,000,000 indicators: $(measure "${fetch[@]}")"
echo "fetch of $rows rows with --no-archive: $(measure "${fetch[@]}" --no-archive)"
