// Runs the window the way the program does, starts a fetch, and closes the window while the
// fetch is still waiting for its answer. Arguments: scraping-service address, settings file.
#include "app/app_main.hpp"
#include "app/window/tidewell_app.hpp"

#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    tidewell::start_toolkit();
    tidewell::TidewellApp window(
        "", tidewell::WindowSetup{
                orrery::Endpoints{argv[1], "http://127.0.0.1:9/site", "http://127.0.0.1:9/widget"},
                std::filesystem::path(argv[2])});
    QTimer::singleShot(0, &window, [&window] {
        window._on_fetch();
        std::printf("fetch started: %s\n", window._fetch_in_progress ? "yes" : "no");
        std::fflush(stdout);
    });
    QTimer::singleShot(400, &window, [&window] { window.close(); });
    const int status = tidewell::run_until_closed(window);
    std::printf("returned normally\n");
    return status;
}
