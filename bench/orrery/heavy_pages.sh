#!/usr/bin/env bash
# Peak memory and wall time of tidewell-cli fetching "today" through the answers that pass both
# size limits (64 MB, 500,000 start tags) and cost the most to read:
#   state-empty-events   a calendar page whose state holds 16 MB of empty event objects
#   state-at-limits      a state of 50,000 events holding 6 MB of values in 1,000 days
#   state-hidden-tags    a state date of 1,000,000 "\u003cbr>" tags the page's count misses
#   state-hidden-tags-60mb  the same with 6,000,000 tags (60 MB)
#   markup-499k          61 MB of calendar-site table: 31,000 rows, 499,000 elements
#   widget-499k          the same markup as a widget page, inside the widget's JSON
#   widget-63mb          a 63 MB widget answer: one page of text
#   widget-brackets      a 60 MB widget answer of "["
#   widget-inner-brackets the same inside the answer's "content" text
#   widget-many-values   a 60 MB widget answer whose other member holds 20 million arrays
# Each answer is written once and served by a one-file server that sends it as it is: the
# scraping-service substitute wraps widget pages in the JSON form itself and can send no other
# answer, and the seconds it spends encoding a 60 MB page would hide the client's own time.
# Each line: case, answer size, exit status, rows written, peak RSS (MB), wall time (s), and the
# first message line. Usage: bench/orrery/heavy_pages.sh [build-dir] [cases...]; CLI=path times
# another build of tidewell-cli.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_lib.sh"
bench_setup "${1:-build}"
shift || true
bench_settings

# Writes the service's answer of one case to $work/body.
generate() {
    python3 - "$1" "$work" <<'EOF'
import json, os, sys

case, work = sys.argv[1], sys.argv[2]

def calendar_page(script, rows=2, name="CPI m/m"):
    row = ('<tr data-event-id="{id}" class="calendar__row"><td class="calendar__cell '
           'calendar__date"><span class="date">Mon <span>Jul 20</span></span></td><td class='
           '"calendar__cell calendar__time"><span>8:30am</span></td><td class="calendar__cell '
           'calendar__currency"><span>USD</span></td><td class="calendar__cell calendar__event">'
           '<span class="calendar__event-title">{name}</span></td><td class="calendar__cell '
           'calendar__actual"><span>0.3%</span></td><td class="calendar__cell calendar__forecast">'
           '<span>0.2%</span></td><td class="calendar__cell calendar__previous"><span>0.1%'
           '</span></td></tr>')
    rows = "".join(row.format(id=i, name=name) for i in range(rows))
    return ("<!DOCTYPE html><html><head><title>Calendar</title><script>" + script +
            "</script></head><body><section class=\"sidebar\"></section><section class=\""
            "content calendar\"><table class=\"calendar__table\"><tbody>" + rows +
            "</tbody></table></section></body></html>")

def state(days_text):
    return "window.calendarComponentStates[1] = {days: " + days_text + "};"

def filler_markup(elements, size):
    # elements paragraphs of text, padded to about size bytes.
    text = "x" * max(0, (size - 40) // elements - 8)
    return "<html><body>" + ("<p>" + text + "</p>") * (elements - 3) + "</body></html>"

def write(data):
    with open(os.path.join(work, "body"), "w", encoding="utf-8") as out:
        out.write(data)

def widget_answer(page):
    # As the service sends a widget page: JSON text in JSON text.
    return json.dumps({"content": json.dumps({"content": page})})

MB = 1024 * 1024
if case == "state-empty-events":
    events = ",".join(["{}"] * (16 * MB // 3))
    write(calendar_page(state('[{"date": "Mon <span>Jul 20</span>", "events": [' +
                                        events + ']}]')))
elif case == "state-at-limits":
    name = "n" * 80
    day = ('{"date": "Mon <span>Jul 20</span>", "events": [' + ",".join(
        json.dumps({"id": i, "name": name, "currency": "USD", "timeLabel": "8:30am",
                    "actual": "0.3%", "forecast": "0.2%", "previous": "0.1%"})
        for i in range(50)) + "]}")
    write(calendar_page(state("[" + ",".join([day] * 1000) + "]")))
elif case.startswith("state-hidden-tags"):
    tags = 6_000_000 if case.endswith("60mb") else 1_000_000
    write(calendar_page(state('[{"date": "Mon ' + "\\u003cbr>" * tags +
                              '", "events": [{"id": 1, "name": "CPI"}]}]')))
elif case == "markup-499k":
    # 16 elements a row; the names fill the rows up to the size.
    write(calendar_page("", 31_100, "n" * 1350))
elif case == "widget-499k":
    write(widget_answer(filler_markup(499_000, 61 * MB)))
elif case == "widget-63mb":
    write(widget_answer("<table>" + "x" * (63 * MB - 60) + "</table>"))
elif case == "widget-brackets":
    write("[" * (60 * MB))
elif case == "widget-inner-brackets":
    write('{"content": "' + "[" * (60 * MB) + '"}')
elif case == "widget-many-values":
    inner = json.dumps({"content": "<table></table>"})
    write('{"content": ' + json.dumps(inner) + ', "x": [' +
          "[]," * (20 * MB) + "[]]}")
else:
    sys.exit("unknown case " + case)
EOF
}

# Starts the one-file server for $work/body on a free port; sets $port.
start_server() {
    bench_serve python3 -c '
import http.server, sys
body = open(sys.argv[1], "rb").read()
class Answer(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Answer)
print(server.server_port, flush=True)
server.serve_forever()' "$work/body"
}

cases=("$@")
if [[ ${#cases[@]} -eq 0 ]]; then
    cases=(state-empty-events state-at-limits state-hidden-tags state-hidden-tags-60mb markup-499k widget-499k
        widget-63mb widget-brackets widget-inner-brackets widget-many-values)
fi
printf '%-22s %8s %4s %6s %9s %7s  %s\n' case answer exit rows "peak MB" "wall s" message
for case in "${cases[@]}"; do
    generate "$case"
    start_server
    size=$(stat -c %s "$work/body")
    source=$([[ $case == widget-* ]] && echo "FX Street" || echo "Forex Factory")
    status=0
    /usr/bin/time -v -o "$work/time" "${CLI:-$bin/tidewell-cli}" --settings "$work/settings.json" \
        --scraper-url "http://127.0.0.1:$port" --source "$source" --timeframe today --verbose \
        >"$work/out" 2>"$work/err" || status=$?
    peak_mb=$(bench_time_peak_mb "$work/time")
    wall=$(printf '%.2f' "$(bench_time_wall "$work/time")")
    rows=$(($(wc -l <"$work/out") > 0 ? $(wc -l <"$work/out") - 1 : 0))
    printf '%-22s %7.1fM %4s %6s %9.0f %7s  %s\n' "$case" "$(echo "$size / 1048576" | bc -l)" \
        "$status" "$rows" "$peak_mb" "$wall" \
        "$(grep -v '^$' "$work/err" | head -1 | cut -c1-110)"
done
