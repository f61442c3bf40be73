#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks the installed copy: the files in
# their places, the desktop entry and metainfo through their validators, the programs finding
# their libraries from the prefix, and the key file in the user's configuration folder.
#
#   install_test.sh BUILD_DIR APP_ID WITH_WINDOW(ON|OFF) SETTINGS_PROBE
set -euo pipefail

build=$1
app_id=$2
with_window=$3
probe=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

expect_file() {
    [ -f "$prefix/$1" ] || fail "missing $1"
}

cmake --install "$build" --prefix "$prefix" > "$work/install.log" ||
    { cat "$work/install.log" >&2; exit 1; }

expected=(bin/tidewell-cli lib/tidewell/liborrery.so lib/tidewell/libquillon.so
          lib/tidewell/libapp.so lib/tidewell/installed)
if [ "$with_window" = ON ]; then
    expected+=(bin/tidewell
               "share/applications/$app_id.desktop"
               "share/metainfo/$app_id.metainfo.xml"
               "share/icons/hicolor/scalable/apps/$app_id.svg")
    for size in 16 32 48 64 128 256; do
        expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
    done
fi
for file in "${expected[@]}"; do
    expect_file "$file"
done

if [ "$with_window" = ON ]; then
    for size in 16 32 48 64 128 256; do
        png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
        [ -f "$png" ] || continue
        # Width and height: big-endian words at bytes 16 and 20 of the PNG header.
        read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
            awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
        [ "$width x $height" = "$size x $size" ] || fail "$png is $width x $height"
    done
    echo "== desktop-file-validate"
    desktop-file-validate "$prefix/share/applications/$app_id.desktop" ||
        fail "desktop-file-validate"
    echo "== appstreamcli validate --no-net"
    appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
        fail "appstreamcli validate"
    grep -q "^Exec=tidewell$" "$prefix/share/applications/$app_id.desktop" ||
        fail "the desktop entry does not start tidewell"
fi

# Nothing in the prefix may reach back into the build tree for a library.
for program in "$prefix"/bin/* "$prefix"/lib/tidewell/*.so; do
    if ldd "$program" | grep -q -e "not found" -e "$build"; then
        fail "$program: $(ldd "$program" | grep -e 'not found' -e "$build" | head -1)"
    fi
done

cli=$prefix/bin/tidewell-cli
if ! "$cli" --help > "$work/help.txt" 2>&1 || ! grep -q "^Usage: tidewell-cli" "$work/help.txt"; then
    fail "installed tidewell-cli --help: $(head -3 "$work/help.txt")"
fi

# The window program finds libapp in the prefix: asked for a display platform that does not
# exist, it gets as far as the toolkit start-up inside libapp, which names the platform.
if [ "$with_window" = ON ]; then
    out=$(env HOME="$work/home" QT_QPA_PLATFORM=tidewell-no-platform "$prefix/bin/tidewell" 2>&1 ||
        true)
    [[ $out == *'"tidewell-no-platform"'* && $out != *"cannot load"* ]] ||
        fail "installed tidewell did not load its library: $out"
fi

# The CLI's reason for refusing to fetch names the key file it looked at. No key means no
# request, so none of these runs sends anything anywhere.
reason() { # PROGRAM, then environment assignments
    local program=$1
    shift
    env -u XDG_CONFIG_HOME XDG_DATA_HOME="$work/data" "$@" "$program" 2>&1 >/dev/null || true
}

home=$work/home
mkdir -p "$home"
out=$(reason "$cli" HOME="$home")
[[ $out == *"$home/.config/Tidewell/settings.json"* ]] ||
    fail "installed, HOME only: expected the key file in $home/.config/Tidewell, got: $out"

config=$work/config
out=$(reason "$cli" HOME="$home" XDG_CONFIG_HOME="$config")
[[ $out == *"$config/Tidewell/settings.json"* ]] ||
    fail "installed, XDG_CONFIG_HOME: expected the key file in $config/Tidewell, got: $out"

# A key file there is read: a wrong value is reported with that file's name.
mkdir -p "$config/Tidewell"
printf '{"api_key": 7}\n' > "$config/Tidewell/settings.json"
out=$(reason "$cli" HOME="$home" XDG_CONFIG_HOME="$config")
[[ $out == *"Invalid API key value in $config/Tidewell/settings.json"* ]] ||
    fail "installed: the key file in the configuration folder was not read: $out"

# The app's own save goes to the configuration folder too, made owner-only, the file mode 600.
cp "$probe" "$prefix/bin/"
probe_run() { # KEY, then environment assignments
    local key=$1
    shift
    env -u XDG_CONFIG_HOME "$@" "$prefix/bin/$(basename "$probe")" "$key" 2>&1 || true
}
expect_saved() { # FOLDER KEY OUTPUT
    local file=$1/settings.json
    [ "$3" = "$(printf '%s\n%s\n%s' "$file" "$1" "$2")" ] ||
        fail "installed save: expected $file, the place $1 and the key $2, got: $3"
    [ "$(stat -c %a "$file" 2> /dev/null)" = 600 ] || fail "$file is not mode 600"
}
saved_home=$work/saved-home
mkdir -p "$saved_home"
expect_saved "$saved_home/.config/Tidewell" key-1 "$(probe_run key-1 HOME="$saved_home")"
[ "$(stat -c %a "$saved_home/.config")" = 700 ] || fail "$saved_home/.config is not mode 700"
expect_saved "$work/saved-config/Tidewell" key-2 \
    "$(probe_run key-2 HOME="$saved_home" XDG_CONFIG_HOME="$work/saved-config")"
[ ! -e "$prefix/bin/settings.json" ] && [ ! -e "$prefix/lib/tidewell/settings.json" ] ||
    fail "a key file was written into the prefix"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "install test: all checks passed"
