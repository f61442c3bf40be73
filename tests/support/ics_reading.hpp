// Reads back an iCalendar text with Python's icalendar package (tests/support/ics_reader.py), a
// parser that shares nothing with the writer.
#pragma once

#include "support/scratch_files.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tidewell::test {

// {"version", "prodid", "events": [{"uid", "summary", "description", "start": {"kind": "utc",
// "date" or "local", "value"}, "end", "stamp", "categories", "alarms": [{"trigger_seconds",
// "action"}]}], "longest_line" (octets), "bare_newlines"}. Throws when the parser refuses it.
inline nlohmann::json read_ics(std::string_view text) {
    const TempFolder folder;
    const auto file = folder.path() / "read.ics";
    std::ofstream(file, std::ios::binary) << text;
    const std::string command = std::string("/usr/bin/python3 ") + TIDEWELL_SOURCE_DIR +
                                "/tests/support/ics_reader.py '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("could not start the iCalendar reader");
    }
    std::string output;
    std::array<char, 4096> buffer{};
    while (const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        output.append(buffer.data(), count);
    }
    if (::pclose(pipe) != 0) {
        throw std::runtime_error("the iCalendar reader refused the file: " + output);
    }
    return nlohmann::json::parse(output);
}

} // namespace tidewell::test
