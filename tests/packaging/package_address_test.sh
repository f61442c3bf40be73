#!/usr/bin/env bash
# The check CPack runs before writing the package: a build whose scraping service address is on
# this machine stops, unless TIDEWELL_PACKAGE_LOOPBACK=1 asks for it; any other address passes.
#
#   package_address_test.sh CHECK_SCRIPT
set -uo pipefail

check=$1
failures=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT

# address, TIDEWELL_PACKAGE_LOOPBACK, expected outcome (pass or stop)
while read -r address asked expected; do
    [ "$address" = '-' ] && address=''
    if env TIDEWELL_PACKAGE_LOOPBACK="$asked" \
        cmake -DCPACK_TIDEWELL_SCRAPER_URL="$address" -P "$check" > /dev/null 2> "$err"; then
        outcome=pass
    else
        outcome=stop
    fi
    if [ "$outcome" != "$expected" ]; then
        echo "FAIL: '$address' (TIDEWELL_PACKAGE_LOOPBACK=$asked): $outcome, expected $expected" >&2
        failures=$((failures + 1))
    elif [ "$outcome" = stop ] && ! grep -q "an address on this machine" "$err"; then
        echo "FAIL: '$address' stopped without saying why: $(cat "$err")" >&2
        failures=$((failures + 1))
    fi
done << 'EOF_CASES'
http://127.0.0.1:47615 0 stop
http://127.4.5.6/scraper 0 stop
HTTP://LOCALHOST:8080 0 stop
http://api.localhost 0 stop
http://[::1]:9000 0 stop
http://0.0.0.0:80 0 stop
http://127.0.0.1:47615 1 pass
https://scraper.example 0 pass
https://127.0.0.1.example.com 0 pass
https://localhost.example 0 pass
http://10.1.2.3:8080 0 pass
- 0 pass
EOF_CASES

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "package address check: every case as expected"
