#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs each one for the given number of seconds (default 30). Any finding fails the run; the
# crashing input is left in build-fuzz/findings/.
#   bash scripts/fuzz.sh [seconds-per-target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
bash scripts/setup.sh
build_dir=${TIDEWELL_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTIDEWELL_SANITIZE=address,undefined -DTIDEWELL_BUILD_FUZZ=ON \
    -DTIDEWELL_BUILD_GUI=OFF -DTIDEWELL_BUILD_TESTS=OFF -DTIDEWELL_BUILD_BENCH=OFF
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_calendar_page fuzz_calendar_state fuzz_widget_page fuzz_service_answer
             fuzz_settings_load fuzz_text_conversions fuzz_csv_cell fuzz_fetch_cache)
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build_dir/findings"
status=0
for target in "${targets[@]}"; do
    corpus="$build_dir/corpus/$target"
    mkdir -p "$corpus"
    seeds=(tests/fuzz/seeds/$target)
    if [ "$target" = fuzz_calendar_page ] && [ -d ../shared/fixtures ]; then
        seeds+=(../shared/fixtures)
    fi
    # The files read at start may be far longer than a page's interesting part: their targets
    # try inputs up to 1 MB, so that seeds such as a 200 KB deeply nested cache are used whole.
    case "$target" in
        fuzz_fetch_cache | fuzz_calendar_state | fuzz_settings_load) max_len=1048576 ;;
        *) max_len=65536 ;;
    esac
    echo "== fuzz: $target for ${seconds}s (inputs up to $max_len bytes)"
    if ! "$build_dir/bin/$target" "$corpus" "${seeds[@]}" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$build_dir/findings/$target-" 2>"$build_dir/$target.log"; then
        echo "fuzz: $target FAILED; see $build_dir/$target.log and $build_dir/findings/"
        tail -40 "$build_dir/$target.log"
        status=1
    else
        grep -E "stat::number_of_executed_units|cov:" "$build_dir/$target.log" | tail -2 || true
    fi
done
exit $status
