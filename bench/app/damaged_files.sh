#!/usr/bin/env bash
# Starts the window offscreen on each kind of damaged file it reads at start (a FIFO, a link to
# /dev/zero, 32 MB of "[", a version nested 100,000 deep, preferences of 218 MB) and prints the
# time until it is shown, its status line, and the peak memory and wall time that
# /usr/bin/time -v reports. Usage: bench/app/damaged_files.sh [build-dir]
# A regression shows as a run that does not end (a FIFO read) or that takes seconds and
# gigabytes; each run is cut off after 60 s and 6 GB of address space.
set -euo pipefail
build_dir=${1:-build}
probe="$build_dir/bin/app_startup_probe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
def folder(name):
    path = os.path.join(work, name)
    os.mkdir(path)
    return path
folder("none")
os.mkfifo(os.path.join(folder("fifo_cache"), "last_fetch.json"))
os.mkfifo(os.path.join(folder("fifo_preferences"), "preferences.ini"))
os.symlink("/dev/zero", os.path.join(folder("zero_cache"), "last_fetch.json"))
with open(os.path.join(folder("open_lists_cache"), "last_fetch.json"), "w") as f:
    f.write("[" * (32 * 1024 * 1024))
with open(os.path.join(folder("deep_version_cache"), "last_fetch.json"), "w") as f:
    f.write('{"format": "tidewell last fetch", "version": ' + "[" * 100000 + "]" * 100000 + "}")
with open(os.path.join(folder("huge_preferences"), "preferences.ini"), "w") as f:
    f.write("[view]\nsource=Forex Factory\n[padding]\n")
    line = "k%d=" + "x" * 200 + "\n"
    size, i = 0, 0
    while size < 218 * 1024 * 1024:
        text = line % i
        f.write(text)
        size += len(text)
        i += 1
PY

for case in none fifo_cache fifo_preferences zero_cache open_lists_cache deep_version_cache \
    huge_preferences; do
    echo "== $case"
    report=$(mktemp)
    set +e
    QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$report" \
        timeout 60 prlimit --as=6442450944 "$probe" "$work/$case" 2>/dev/null
    code=$?
    set -e
    [ "$code" -eq 0 ] || echo "exit status $code"
    grep -E "Maximum resident set size|Elapsed \(wall clock\)" "$report" | sed 's/^\s*/  /'
    rm -f "$report"
done
