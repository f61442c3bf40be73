// Runs the window the way the program does, starts a fetch, and closes the window while the
// fetch is still waiting for its answer. Arguments: scraping-service address, settings file,
// and "fetch", "cancel" (cancel the fetch, then close at once) or "idle" (close without
// fetching).
#include "app/app_main.hpp"
#include "app/window/fetch/fetch_controls.hpp"
#include "app/window/tidewell_app.hpp"
#include "window_driver.hpp"

#include <QTimer>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using tidewell::test::drive;
    if (argc != 4) {
        return 2;
    }
    const bool cancel = std::string(argv[3]) == "cancel";
    const bool fetch = std::string(argv[3]) == "fetch" || cancel;
    tidewell::start_toolkit();
    int status = 0;
    {
        tidewell::TidewellApp window(
            "", tidewell::WindowSetup{base::Endpoints{argv[1], "http://127.0.0.1:9/site",
                                                      "http://127.0.0.1:9/widget"},
                                      std::filesystem::path(argv[2])});
        QTimer::singleShot(0, &window, [&window, fetch, cancel] {
            if (fetch) {
                drive(window).press_fetch();
            }
            std::printf("fetch started: %s\n", drive(window).fetching() ? "yes" : "no");
            std::fflush(stdout);
            if (cancel) {
                window.fetch_controls->cancel();
                window.close();
            }
        });
        QTimer::singleShot(400, &window, [&window] { window.close(); });
        status = tidewell::run_until_closed(window);
        std::printf("returned normally\n");
    }
    tidewell::stop_toolkit();
    return status;
}
