#pragma once

#include <string>

namespace tidewell {

// Runs the window until it is closed. `startup_warnings` is what loading wrote to a missing
// error stream; it is shown in the status line.
int main(const std::string& startup_warnings = {});

} // namespace tidewell

// Entry points the launcher looks up by name after loading the library.
extern "C" {
int tidewell_app_main(const char* startup_warnings);
}
