#!/usr/bin/env bash
# Builds the Debian package from a configured build folder (the programs and libraries built
# first, when needed) and checks it: exactly the files of packaging/package_files.txt, the
# package name, a dependency list that names the toolkit, and no error from lintian (its
# warnings are shown).
#
# A build whose scraping service address is on this machine (the first run's local substitute)
# is not packaged: CPack stops with the reason. --allow-loopback packages it all the same.
#
#   bash scripts/package.sh [--allow-loopback]
#
# Environment: TIDEWELL_BUILD_DIR (default build). Leaves the package in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
    "") ;;
    --allow-loopback) export TIDEWELL_PACKAGE_LOOPBACK=1 ;;
    *)
        echo "usage: bash scripts/package.sh [--allow-loopback]" >&2
        exit 2
        ;;
esac

build_dir=${TIDEWELL_BUILD_DIR:-build}
cmake --build "$build_dir" --target tidewell tidewell-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
packages=("$work"/*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
    echo "package: cpack made no single package; its log:" >&2
    cat "$work/cpack.log" >&2
    exit 1
fi
deb=${packages[0]}

failed=false
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort \
    > "$work/files.txt"
LC_ALL=C sort packaging/package_files.txt > "$work/expected.txt"
if ! diff -u "$work/expected.txt" "$work/files.txt"; then
    echo "package: the file list differs from packaging/package_files.txt (- expected, + found)" >&2
    failed=true
fi
if [ "$(dpkg-deb -f "$deb" Package)" != tidewell ]; then
    echo "package: named $(dpkg-deb -f "$deb" Package), not tidewell" >&2
    failed=true
fi
if ! dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6; then
    echo "package: the dependencies do not name the toolkit: $(dpkg-deb -f "$deb" Depends)" >&2
    failed=true
fi
# Errors fail the check; warnings are listed (README, Install) and shown here.
if ! lintian --fail-on error --tag-display-limit 0 "$deb" > "$work/lintian.txt" 2>&1; then
    echo "package: lintian reports errors:" >&2
    cat "$work/lintian.txt" >&2
    failed=true
elif [ -s "$work/lintian.txt" ]; then
    echo "package: lintian (no errors):"
    cat "$work/lintian.txt"
fi
if $failed; then
    exit 1
fi
cp "$deb" "$build_dir/"
echo "package: $build_dir/$(basename "$deb") holds the expected $(wc -l < "$work/files.txt") files"
echo "package: depends on $(dpkg-deb -f "$deb" Depends)"
