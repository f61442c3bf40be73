#!/usr/bin/env bash
# tidewell-cli as a whole process against the scraping-service substitute:
#  1. "Specific dates" over 6 and 12 months on the calendar site, the substitute answering each
#     request after 1 s (--delay-ms 1000): median wall time, and the requests each run cost,
#     counted from the substitute's request log (one per month).
#  2. A ~2 MB calendar month page served by the substitute (--replay), fetched and written as
#     CSV, against bare_gumbo_parse reading and parsing the same page file; runs alternate, and
#     the ratio is the median of the pair-by-pair ratios.
# Usage: bench/cli/cli_speed.sh [build-dir] [runs]   (targets: 6 months <= 1.5 s,
# 12 months <= 3.5 s, ratio <= 1.2)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_lib.sh"
bench_setup "${1:-build}"
runs=${2:-7}
bench_settings

# Starts the substitute with the given options; sets $port.
start_substitute() {
    bench_serve "$bin/tidewell-scraper-substitute" --port 0 "$@"
}

cli() {
    "$bin/tidewell-cli" --settings "$work/settings.json" --scraper-url "http://127.0.0.1:$port" \
        --source "Forex Factory" --timeframe specific "$@"
}

start_substitute --delay-ms 1000
for months in 6 12; do
    end=$([[ $months == 6 ]] && echo 2026-06-30 || echo 2026-12-31)
    times=()
    requests=()
    for _ in $(seq "$runs"); do
        before=$(grep -c ' /api/scraper/get/ ' "$work/requests.log" || true)
        times+=("$(bench_wall cli --start 2026-01-01 --end "$end")")
        after=$(grep -c ' /api/scraper/get/ ' "$work/requests.log" || true)
        requests+=($((after - before)))
    done
    echo "range $months months: median $(printf '%s\n' "${times[@]}" | bench_median) s over $runs runs;" \
        "requests per run: $(printf '%s ' "${requests[@]}")"
done

"$bin/month_page_file" "$work/replay" >"$work/page"
page=$(cut -d' ' -f1 "$work/page")
start_substitute --replay "$work/replay"
cli_times=()
bare_times=()
ratios=()
bench_wall cli --start 2026-11-01 --end 2026-11-30 >/dev/null # warm-up
bench_wall "$bin/bare_gumbo_parse" "$page" >/dev/null
for _ in $(seq "$runs"); do
    a=$(bench_wall cli --start 2026-11-01 --end 2026-11-30)
    b=$(bench_wall "$bin/bare_gumbo_parse" "$page")
    cli_times+=("$a")
    bare_times+=("$b")
    ratios+=("$(echo "$a / $b" | bc -l)")
done
rows=$(cli --start 2026-11-01 --end 2026-11-30 2>/dev/null | tail -n +2 | wc -l)
echo "month page: $(cut -d' ' -f2- "$work/page"), $rows rows"
echo "tidewell-cli median $(printf '%s\n' "${cli_times[@]}" | bench_median) s;" \
    "bare gumbo parse median $(printf '%s\n' "${bare_times[@]}" | bench_median) s;" \
    "ratio median $(printf '%s\n' "${ratios[@]}" | bench_median) over $runs pairs"
