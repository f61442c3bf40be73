#!/usr/bin/env bash
# Runs two builds of tidewell-cli over every sample page of the scraping-service substitute and
# compares their output byte for byte: a check for changes meant to keep the output as it is.
#
#   tools/compare_cli_output.sh BEFORE_CLI AFTER_CLI [SUBSTITUTE]
#
# Both read the substitute (started here on a free port) with its sample key, from a settings
# file of their own. SUBSTITUTE defaults to the one beside AFTER_CLI. Exit status 0 when every
# output and every message is identical.
set -euo pipefail

before=$1
after=$2
substitute=${3:-$(dirname "$after")/tidewell-scraper-substitute}
key=tidewell-sample-key

work=$(mktemp -d)
(umask 077 && printf '{"api_key": "%s"}\n' "$key" > "$work/settings.json")
"$substitute" --port 0 --key "$key" > "$work/port" 2> "$work/substitute.log" &
substitute_pid=$!
trap 'kill $substitute_pid 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
port=$(tr -dc 0-9 < "$work/port")
common=(--settings "$work/settings.json" --scraper-url "http://127.0.0.1:$port")

start=$(date +%Y-%m-%d)
end=$(date -d "+40 days" +%Y-%m-%d)
cases=()
for source in "FX Street" "Forex Factory"; do
    for timeframe in today week month; do
        for format in csv json; do
            cases+=("--source|$source|--timeframe|$timeframe|--format|$format")
        done
    done
    cases+=("--source|$source|--timeframe|specific|--start|$start|--end|$end|--format|json")
    cases+=("--source|$source|--timeframe|week|--time-zone|Asia/Kolkata|--format|csv")
    cases+=("--source|$source|--timeframe|month|--impact|high|--format|json")
done
cases+=("--source|FX Street|--timeframe|week|--all-currencies|--format|json")

differ=0
n=0
for case_line in "${cases[@]}"; do
    IFS='|' read -r -a args <<< "$case_line"
    n=$((n + 1))
    set +e
    "$before" "${common[@]}" "${args[@]}" > "$work/before.out" 2> "$work/before.err"
    before_status=$?
    "$after" "${common[@]}" "${args[@]}" > "$work/after.out" 2> "$work/after.err"
    after_status=$?
    set -e
    if [ "$before_status" != "$after_status" ] ||
        ! cmp -s "$work/before.out" "$work/after.out" ||
        ! cmp -s "$work/before.err" "$work/after.err"; then
        echo "DIFFERS: ${args[*]} (exit $before_status / $after_status)"
        diff "$work/before.out" "$work/after.out" | head -20 || true
        diff "$work/before.err" "$work/after.err" | head -5 || true
        differ=1
    else
        echo "same: ${args[*]} ($(wc -c < "$work/after.out") bytes, exit $after_status)"
    fi
done
echo "compare_cli_output: $n cases, $([ $differ = 0 ] && echo "all identical" || echo "some differ")"
exit $differ
