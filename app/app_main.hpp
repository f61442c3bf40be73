#pragma once

#include <string>

namespace tidewell {

class TidewellApp;

// Runs the window until it is closed. `startup_warnings` is what loading wrote to a missing
// error stream; it is shown in the status line.
int main(const std::string& startup_warnings = {});

// Shows `window` and runs the event loop until it is closed. When a fetch is still running
// then, the process ends here at once, without tearing anything down under the worker.
int run_until_closed(TidewellApp& window);

// Creates the application object once (argument list "tidewell"); later calls do nothing.
void start_toolkit();
// Destroys the application object made by start_toolkit. It must go before the process's own
// exit handlers run: Qt's global objects are gone by then.
void stop_toolkit();

} // namespace tidewell

// Entry points the launcher looks up by name after loading the library.
extern "C" {
// The toolkit start-up, run by the launcher while it still captures the error stream.
void tidewell_app_init();
int tidewell_app_main(const char* startup_warnings);
}
