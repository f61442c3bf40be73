// tidewell-first-run-check: opens the main window as built (its configured service address and
// its settings file), fetches today's events from each source as a user would, and prints the
// status line after each fetch. Exit 0 when both sources loaded events.
#include "app/window/tidewell_app.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr int fetch_limit_ms = 60'000;

// The status line once the running fetch has finished, or an empty text after the time limit.
std::string status_after_fetch(tidewell::TidewellApp& window) {
    QDeadlineTimer deadline(fetch_limit_ms);
    // A running fetch holds the source menu.
    const auto fetching = [&window] { return !window.source_menu->isEnabled(); };
    while (fetching() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return fetching() ? std::string() : window.status_label->text().toStdString();
}

bool loaded_events(const std::string& status) {
    return status.starts_with("Loaded ") && !status.starts_with("Loaded 0 ");
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // A first run: no remembered view or kept rows, and the user's own ones stay untouched.
    const QTemporaryDir fresh;
    const std::filesystem::path folder = fresh.path().toStdString();
    tidewell::WindowSetup setup;
    setup.preferences_path = folder / "preferences.ini";
    setup.cache_path = folder / "last_fetch.json";
    tidewell::TidewellApp window("", setup);
    window.show();
    QCoreApplication::processEvents();

    // The default source first, by the fetch button; then the other source, by picking it.
    window.fetch_button->click();
    const std::string first = status_after_fetch(window);
    std::cout << window.source_menu->currentText().toStdString() << ": " << first << std::endl;

    const int other = window.source_menu->findText("Forex Factory");
    window.source_menu->setCurrentIndex(other);
    emit window.source_menu->activated(other); // what a pick in the menu sends
    const std::string second = status_after_fetch(window);
    std::cout << window.source_menu->currentText().toStdString() << ": " << second << std::endl;

    return loaded_events(first) && loaded_events(second) ? 0 : 1;
}
