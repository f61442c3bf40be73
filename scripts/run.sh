#!/usr/bin/env bash
# Sets up a fresh machine, builds Tidewell and starts it.
#
# Without TIDEWELL_SCRAPER_URL the app is built against tidewell-scraper-substitute, a local
# stand-in for the scraping service that serves sample calendar pages: the script starts it on
# 127.0.0.1, writes its sample key into the app's settings file when there is none, and stops
# it when the app closes. With TIDEWELL_SCRAPER_URL the app is built against that address and
# nothing else is started.
#
#   bash scripts/run.sh           build and start the app
#   bash scripts/run.sh --check   the same first run, but instead of showing the window, open
#                                 it off screen, fetch today's events from both sources and
#                                 print the status lines (exit 0 when both loaded events)
#
# Environment: TIDEWELL_SCRAPER_URL (the real service), TIDEWELL_BUILD_DIR (default build),
# TIDEWELL_SUBSTITUTE_PORT (default 47615).
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
    "") ;;
    --check) check=true ;;
    *)
        echo "usage: bash scripts/run.sh [--check]" >&2
        exit 2
        ;;
esac

build_dir=${TIDEWELL_BUILD_DIR:-build}
sample_key=tidewell-sample-key
substitute_port=${TIDEWELL_SUBSTITUTE_PORT:-47615}
use_substitute=true
scraper_url=${TIDEWELL_SCRAPER_URL:-}
if [ -n "$scraper_url" ]; then
    use_substitute=false
else
    scraper_url="http://127.0.0.1:$substitute_port"
fi

# tidewell-cli too, so that the command-line examples of the README work after a first run.
targets=(tidewell tidewell-cli)
if $use_substitute; then
    targets+=(tidewell-scraper-substitute)
fi
if $check; then
    targets+=(tidewell-first-run-check)
fi

# The package check and the configure step run again only when something they depend on
# changed: this script, the package list, a CMake file, or the service address (also checked
# in the cache, which another configure of the same folder may have changed).
stamp_file="$build_dir/run-stamp"
setup_stamp() {
    {
        echo "scraper_url=$scraper_url"
        find . -path ./.git -prune -o -path "./$build_dir" -prune -o \
            \( -name CMakeLists.txt -o -path ./cmake/\*.cmake \) -print | LC_ALL=C sort |
            while read -r file; do
                sha256sum "$file"
            done
        sha256sum scripts/setup.sh scripts/run.sh
    } | sha256sum | cut -d' ' -f1
}
stamp=$(setup_stamp)
if [ -f "$build_dir/build.ninja" ] && [ "$(cat "$stamp_file" 2> /dev/null)" = "$stamp" ] &&
    grep -qxF "TIDEWELL_SCRAPER_URL:STRING=$scraper_url" "$build_dir/CMakeCache.txt"; then
    echo "run: packages and configuration unchanged since the last run; building"
else
    bash scripts/setup.sh
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTIDEWELL_SCRAPER_URL="$scraper_url"
    echo "$stamp" > "$stamp_file"
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]}"

app=("$build_dir/bin/tidewell")
if $check; then
    app=(env QT_QPA_PLATFORM=offscreen "$build_dir/bin/tidewell-first-run-check")
fi

if ! $use_substitute; then
    exec "${app[@]}"
fi

settings="$build_dir/bin/settings.json"
if [ ! -e "$settings" ]; then
    (umask 077 && printf '{"api_key": "%s"}\n' "$sample_key" > "$settings")
    chmod 600 "$settings"
    echo "run: wrote the sample key into $settings"
elif ! grep -q "\"$sample_key\"" "$settings"; then
    echo "run: $settings holds another key; the local substitute accepts only" \
        "\"$sample_key\" (enter it in the Settings tab, or set TIDEWELL_SCRAPER_URL)" >&2
fi

# The substitute lists "Alert Demo Release" a few minutes ahead of now on both calendars; a
# first run watches it, so an alert shows a few minutes after the window opens. Preferences
# that already hold alert choices are left alone.
preferences="${XDG_CONFIG_HOME:-$HOME/.config}/Tidewell/Tidewell.conf"
if ! $check && ! grep -qs '^\[alerts\]' "$preferences"; then
    mkdir -p "$(dirname "$preferences")"
    printf '\n[alerts]\nwatched=Forex Factory|USD|Alert Demo Release, FX Street|USD|Alert Demo Release\n' \
        >> "$preferences"
    echo "run: watching the sample \"Alert Demo Release\" (alerts in $preferences)"
fi

port_file=$(mktemp)
substitute_log="$build_dir/scraper-substitute.log"
"$build_dir/bin/tidewell-scraper-substitute" --port "$substitute_port" --key "$sample_key" --alert-demo \
    > "$port_file" 2> "$substitute_log" &
substitute_pid=$!
stop_substitute() {
    kill "$substitute_pid" 2> /dev/null || true
    wait "$substitute_pid" 2> /dev/null || true
    rm -f "$port_file"
}
trap stop_substitute EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The substitute prints its port once it listens.
for _ in $(seq 100); do
    if [ -s "$port_file" ]; then
        break
    fi
    if ! kill -0 "$substitute_pid" 2> /dev/null; then
        echo "run: the scraping-service substitute did not start; see $substitute_log" \
            "(is port $substitute_port taken? set TIDEWELL_SUBSTITUTE_PORT)" >&2
        exit 1
    fi
    sleep 0.1
done
echo "run: sample scraping service on $scraper_url (log: $substitute_log)"

status=0
"${app[@]}" || status=$?
exit "$status"
