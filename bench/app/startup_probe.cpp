// Measures one start of the window: milliseconds from process start (the kernel's start time
// of this process) until the window has been shown and painted once, and the resident memory
// at that moment. Prints one line; bench/app/startup.sh runs it several times. The window keeps
// its settings, preferences and last fetch in the folder given as the argument (none there by
// default); bench/app/damaged_files.sh starts it on damaged ones.
#include "app/app_main.hpp"
#include "app/window/tidewell_app.hpp"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Seconds since boot at which this process started (field 22 of /proc/self/stat).
double process_start_since_boot() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int index = 3; index <= 22; ++index) {
        fields >> field;
    }
    return std::stod(field) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double now_since_boot() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/nonexistent";
    tidewell::start_toolkit();
    int status = 0;
    {
        tidewell::TidewellApp window(
            "", tidewell::WindowSetup{base::Endpoints{}, folder + "/settings.json"});
        window.show();
        // Runs once the event loop has shown and painted the window.
        QTimer::singleShot(0, &window, [&window] {
            const double elapsed_ms = (now_since_boot() - process_start_since_boot()) * 1000.0;
            std::printf("start_to_shown_ms=%.0f rss_kib=%ld status=\"%s\"\n", elapsed_ms,
                        resident_kib(), window.status_label->text().toStdString().c_str());
            window.close();
        });
        status = QApplication::exec();
    }
    tidewell::stop_toolkit();
    return status;
}
