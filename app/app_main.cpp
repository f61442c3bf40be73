#include "app/app_main.hpp"

#include "app/single_instance.hpp"
#include "app/window/alerts/desktop_notifier.hpp"
#include "app/window/fetch/fetch_run.hpp"
#include "app/window/tidewell_app.hpp"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tidewell {
namespace {

std::unique_ptr<QApplication>& application() {
    static std::unique_ptr<QApplication> instance;
    return instance;
}

// How long a later start waits for the running Tidewell to answer.
constexpr std::chrono::seconds RAISE_WAIT{5};

void bring_to_front(TidewellApp& window) {
    // Minimised or kept in the tray, the window comes back as it was.
    window.showNormal();
    window.raise();
    window.activateWindow();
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
        std::optional<SingleInstance> instance;
        if (const std::optional<QString> name = instance_name()) {
            instance.emplace(*name);
            if (!instance->claim()) {
                const bool raised = instance->raise_running(RAISE_WAIT);
                std::fprintf(stderr, "%s\n",
                             raised ? "Tidewell is already running; its window was brought to "
                                      "the front."
                                    : "Tidewell is already running but does not answer.");
                instance.reset();
                stop_toolkit();
                return raised ? EXIT_SUCCESS : EXIT_FAILURE;
            }
        }
        TidewellApp window(startup_warnings);
        if (instance) {
            QObject::connect(&*instance, &SingleInstance::raise_requested, &window,
                             [&window] { bring_to_front(window); });
        }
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
