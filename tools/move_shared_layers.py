#!/usr/bin/env python3
"""Moves the layers both clients share out of orrery/ into base/ (html/, text/ and the small
rest, a static library linked whole into liborrery), the scraping-service request into
orrery/scraper/, and the command-line tool from tools/cli/ to cli/; the launcher then links only
the Unicode text layer. Rewrites includes, namespaces (orrery::html -> base::html, ...), the
build files and the README paths. Run once at the repository root on a clean tree, then build
and test; delete this script in the same commit. Run on the tree of 9a76edd, a full build and
every test passed after it; later files are rewritten by the same rules."""
import os, re, subprocess, sys

def git(*args):
    subprocess.run(["git", *args], check=True)

moves = {
    "orrery/clock.cpp": "base/clock.cpp", "orrery/clock.hpp": "base/clock.hpp",
    "orrery/console.cpp": "base/console.cpp", "orrery/console.hpp": "base/console.hpp",
    "orrery/csv_cell.cpp": "base/csv_cell.cpp", "orrery/csv_cell.hpp": "base/csv_cell.hpp",
    "orrery/error_text.cpp": "base/error_text.cpp", "orrery/error_text.hpp": "base/error_text.hpp",
    "orrery/endpoints.cpp.in": "base/endpoints.cpp.in", "orrery/endpoints.hpp": "base/endpoints.hpp",
    "orrery/html.cpp": "base/html/document.cpp", "orrery/html.hpp": "base/html/document.hpp",
    "orrery/parse_arena.cpp": "base/html/parse_arena.cpp", "orrery/parse_arena.hpp": "base/html/parse_arena.hpp",
    "orrery/nesting_limit.cpp": "base/html/nesting_limit.cpp", "orrery/nesting_limit.hpp": "base/html/nesting_limit.hpp",
    "orrery/subtree_index.cpp": "base/html/subtree_index.cpp", "orrery/subtree_index.hpp": "base/html/subtree_index.hpp",
    "orrery/text.cpp": "base/text/text.cpp", "orrery/text.hpp": "base/text/text.hpp",
    "orrery/scraper.cpp": "orrery/scraper/scraper.cpp", "orrery/scraper.hpp": "orrery/scraper/scraper.hpp",
    "orrery/request_abort.cpp": "orrery/scraper/request_abort.cpp", "orrery/request_abort.hpp": "orrery/scraper/request_abort.hpp",
    "tests/orrery/text_test.cpp": "tests/base/text_test.cpp",
    "tests/orrery/html_test.cpp": "tests/base/html_test.cpp",
    "tests/orrery/parse_arena_test.cpp": "tests/base/parse_arena_test.cpp",
}
for d in ["base/html", "base/text", "orrery/scraper", "tests/base"]:
    os.makedirs(d, exist_ok=True)
for src, dst in moves.items():
    git("mv", src, dst)
git("mv", "tools/cli", "cli")

includes = {}
for src, dst in moves.items():
    if src.endswith(".hpp"):
        includes[src] = dst

files = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout.split()
source_files = [f for f in files if f.endswith((".cpp", ".hpp", ".in", ".h")) and os.path.exists(f)]

qualified = [("orrery::html", "base::html"), ("orrery::text", "base::text"),
             ("orrery::clock", "base::clock"), ("orrery::console", "base::console"),
             ("orrery::csv_cell", "base::csv_cell"), ("orrery::error_text", "base::error_text"),
             ("orrery::Endpoints", "base::Endpoints")]
relative = re.compile(r"(?<![:\w.>])(html|text|clock|console|csv_cell|error_text)::(?=[A-Za-z_])")
endpoints_rel = re.compile(r"(?<![:\w.>])Endpoints\b")

for f in source_files:
    s = open(f, encoding="utf-8").read()
    o = s
    for src, dst in includes.items():
        s = s.replace('"' + src + '"', '"' + dst + '"')
    for a, b in qualified:
        s = re.sub(re.escape(a) + r"\b", b, s)
    # Code inside namespace orrery (the calendar-site client and its request) named the shared
    # layers relative to it.
    in_orrery = (f.startswith("orrery/") or f.startswith("tests/orrery/")) and not f.startswith("base/")
    if in_orrery:
        s = relative.sub(lambda m: "base::" + m.group(1) + "::", s)
        s = endpoints_rel.sub("base::Endpoints", s)
        s = s.replace("base::base::", "base::")
    if f == "base/endpoints.hpp" or f == "base/endpoints.cpp.in":
        s = s.replace("namespace orrery {", "namespace base {").replace("} // namespace orrery", "} // namespace base")
        s = s.replace("base::base::", "base::")
    if s != o:
        open(f, "w", encoding="utf-8").write(s)
print("moved", len(moves), "files")

# Build files.
open("base/CMakeLists.txt", "w").write('''# The layers both clients and the app share: the HTML document with its parse arena, nesting
# limit and cell index (html/), Unicode text (text/), the clock, console lines, the CSV cell rule,
# error texts and the configured service addresses. Built once and linked whole into liborrery,
# so that every program finds one copy of them there.
configure_file(endpoints.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/endpoints.cpp @ONLY)

# Unicode text alone, stateless, for the launcher, which links no client library.
add_library(base_text STATIC text/text.cpp)
set_target_properties(base_text PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(base_text PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(base_text PUBLIC PkgConfig::ICU)
tidewell_warnings(base_text)

add_library(base STATIC
    ${CMAKE_CURRENT_BINARY_DIR}/endpoints.cpp
    clock.cpp
    console.cpp
    csv_cell.cpp
    error_text.cpp
    html/document.cpp
    html/nesting_limit.cpp
    html/parse_arena.cpp
    html/subtree_index.cpp
    text/text.cpp
)
set_target_properties(base PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(base PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(base
    PUBLIC nlohmann_json::nlohmann_json
    PRIVATE PkgConfig::GUMBO PkgConfig::ICU Threads::Threads)
tidewell_warnings(base)
''')

s = open("orrery/CMakeLists.txt").read()
s = s.replace('''# liborrery: the calendar-site client, plus the layers both clients share (scraping-service
# request, HTML document, Unicode text helpers, the clock and the console line sink).
configure_file(endpoints.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/endpoints.cpp @ONLY)
''', '''# liborrery: the calendar-site client with its scraping-service request (scraper/), and, linked
# whole, the shared layers of base/.
''')
for name in ["${CMAKE_CURRENT_BINARY_DIR}/endpoints.cpp", "clock.cpp", "csv_cell.cpp", "error_text.cpp",
             "console.cpp", "html.cpp", "subtree_index.cpp", "nesting_limit.cpp", "parse_arena.cpp", "text.cpp"]:
    s = s.replace("    " + name + "\n", "")
s = s.replace("    scraper.cpp\n", "    scraper/scraper.cpp\n").replace("    request_abort.cpp\n", "    scraper/request_abort.cpp\n")
s = s.replace('''target_link_libraries(orrery
    PUBLIC nlohmann_json::nlohmann_json
    PRIVATE''', '''target_link_libraries(orrery
    PUBLIC nlohmann_json::nlohmann_json
    PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,base>"''')
open("orrery/CMakeLists.txt", "w").write(s)

s = open("CMakeLists.txt").read()
s = s.replace("add_subdirectory(orrery)\n", "add_subdirectory(base)\nadd_subdirectory(orrery)\n")
s = s.replace("add_subdirectory(tools)\n", "add_subdirectory(tools)\nadd_subdirectory(cli)\n")
open("CMakeLists.txt", "w").write(s)

s = open("tools/CMakeLists.txt").read()
s = s.replace("add_subdirectory(cli)\n", "")
s = s.replace("# Development tools (the scraping-service substitute, the command-line companion).", "# Development tools (the scraping-service substitute, sample pages, the first-run check).")
open("tools/CMakeLists.txt", "w").write(s)

s = open("launcher/CMakeLists.txt").read()
s = s.replace("target_link_libraries(tidewell_font_warning PUBLIC orrery)", "target_link_libraries(tidewell_font_warning PUBLIC base_text)")
open("launcher/CMakeLists.txt", "w").write(s)

s = open("tests/orrery/CMakeLists.txt").read()
s = s.replace("SOURCES text_test.cpp html_test.cpp parse_arena_test.cpp scraper_test.cpp", "SOURCES scraper_test.cpp")
open("tests/orrery/CMakeLists.txt", "w").write(s)
open("tests/base/CMakeLists.txt", "w").write('''tidewell_add_test(base_test LABELS unit
    SOURCES text_test.cpp html_test.cpp parse_arena_test.cpp
    LIBS orrery)
''')
s = open("tests/CMakeLists.txt").read()
s = s.replace("add_subdirectory(orrery)\n", "add_subdirectory(base)\nadd_subdirectory(orrery)\n", 1)
open("tests/CMakeLists.txt", "w").write(s)
print("build files done")

s = open("README.md").read()
s = s.replace('''| `orrery/` | `liborrery`: the calendar-site client, and the layers both clients share (scraping-service request, HTML document, Unicode text, clock, console lines) |''',
'''| `base/` | the layers both clients and the app share, linked whole into `liborrery`: the HTML document with its parse arena, nesting limit and cell index (`html/`), Unicode text (`text/`), the clock, console lines, the CSV cell rule, error texts and the configured service addresses |
| `orrery/` | `liborrery`: the calendar-site client, with the scraping-service request in `scraper/` |''')
s = s.replace('''| `tools/` | development tools |''', '''| `cli/` | `tidewell-cli`, the command-line companion |
| `tools/` | development tools: the scraping-service substitute, sample pages, the first-run check |''')
for src, dst in moves.items():
    base = src.rsplit(".", 1)[0]
    s = s.replace("`" + src + "`", "`" + dst + "`")
    s = s.replace("`" + base + ".*`", "`" + dst.rsplit(".", 1)[0] + ".*`")
s = s.replace("`tools/cli/", "`cli/")
open("README.md", "w").write(s)
print("readme done")
