#include "app/app_main.hpp"

#include "app/window/desktop_notifier.hpp"
#include "app/window/fetch_run.hpp"
#include "app/window/tidewell_app.hpp"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tidewell {
namespace {

std::unique_ptr<QApplication>& application() {
    static std::unique_ptr<QApplication> instance;
    return instance;
}

} // namespace

void start_toolkit() {
    if (QApplication::instance() != nullptr) {
        return;
    }
    // QApplication keeps references to both for its whole life.
    static int argc = 1;
    static char name[] = "tidewell";
    static char* argv[] = {name, nullptr};
    application() = std::make_unique<QApplication>(argc, argv);
    // Names the data folder that keeps the last fetch.
    QApplication::setApplicationName("Tidewell");
    // Lets the desktop match the window with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName("io.github.tidewell.Tidewell");
}

void stop_toolkit() {
    application().reset();
}

int run_until_closed(TidewellApp& window) {
    window.show();
    const int status = QApplication::exec();
    // A running worker, or one that a Cancel left winding down, must not hold up the end.
    // A check of a bus that hangs waits for it too.
    if (window._fetch_in_progress || window::RunningWorker::count() > 0 ||
        window::DesktopNotifier::checks_running() > 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    return status;
}

int main(const std::string& startup_warnings) {
    start_toolkit();
    int status = 0;
    {
        TidewellApp window(startup_warnings);
        status = run_until_closed(window);
    }
    stop_toolkit();
    return status;
}

} // namespace tidewell

void tidewell_app_init() {
    tidewell::start_toolkit();
}

int tidewell_app_main(const char* startup_warnings) {
    return tidewell::main(startup_warnings != nullptr ? startup_warnings : "");
}
