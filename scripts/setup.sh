#!/usr/bin/env bash
# Installs the Debian packages that Tidewell needs to build, test and run, when missing.
# Runs apt-get as root, or through sudo otherwise.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git ccache
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
    libcurl4-openssl-dev libssl-dev ca-certificates
    libgumbo-dev nlohmann-json3-dev libicu-dev libsqlite3-dev sqlite3 libical-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev python3-icalendar
    clang libclang-rt-14-dev llvm
    fonts-dejavu-core dbus
    desktop-file-utils appstream librsvg2-bin lintian
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all build and test packages are installed."
    exit 0
fi

echo "setup: installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo_cmd=()
elif command -v sudo >/dev/null; then
    sudo_cmd=(sudo)
else
    echo "setup: not root and no sudo; install these packages yourself: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: done."
