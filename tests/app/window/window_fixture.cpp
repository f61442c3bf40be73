/*
 * Sets up what the window tests need: one Qt application for the whole process, calendar pages to
 * serve, and a window whose files sit in scratch folders. A WindowUnderTest first makes sure the
 * application exists, then saves the key if it was given one, and only then creates the window
 * from the service's endpoints and its own file paths. Its fetch and table calls pass through a
 * WindowDriver. The remaining helpers turn what Qt shows, such as labels, colours and tooltips,
 * into values a test can compare.
 */
#include "window_fixture.hpp"

#include "app/core/files/settings_store.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/common/prompts.hpp"

#include <QLabel>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace tidewell::test {

// The first call builds the application in a static initialiser, so later calls return the same
// object and the environment is set once. The platform has to be chosen before the QApplication is
// constructed, because Qt reads it then.
QApplication& qt_application() {
    // Qt keeps a reference to argc and uses argv for as long as the application lives, hence the
    // static storage.
    static int argc = 1;
    static char name[] = "tidewell-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        window::prompts::set_test_mode(true);
        // A window made without its own preferences file must not touch the user's either.
        static const TempFolder preferences;
        ::setenv("XDG_CONFIG_HOME", preferences.path().c_str(), 1);
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope,
                               QString::fromStdString(preferences.path().string()));
        }
        return new QApplication(argc, argv); // lives until the process ends
    }();
    return *application;
}

namespace {

// Writes one row per event, with a heading row before it when the event carries a date.
// `volatility` is null for a page without that column; otherwise it needs an entry for each event,
// as it is read by the event's index. Texts go in unescaped, so they must already be valid as
// HTML.
std::string widget_markup(const std::vector<WidgetEvent>& events,
                          const std::vector<std::string>* volatility) {
    std::string page = "<div class=\"fxst-widget\"><table>";
    for (std::size_t index = 0; index < events.size(); ++index) {
        const WidgetEvent& event = events[index];
        if (!event.date_heading.empty()) {
            page += "<tr class=\"fxst-dateRow\"><td class=\"fxst-td-date\" colspan=\"8\">" +
                    event.date_heading + "</td></tr>";
        }
        page += "<tr class=\"fxit-eventrow\"><td class=\"fxst-td-time\">" + event.time +
                "</td><td class=\"fxst-td-country\"><b class=\"fxst-flag\" title=\"" +
                event.country + "\">XX</b></td><td class=\"fxst-td-currency\">" + event.currency +
                "</td><td class=\"fxst-td-event\"><a class=\"fxst-eventurl\" href=\"#\">" +
                event.event + "</a></td><td class=\"fxst-td-cons\">" + event.consensus +
                "</td><td class=\"fxst-td-prev\">" + event.previous + "</td>" +
                (volatility == nullptr ? std::string()
                                       : "<td class=\"fxst-td-vol\"><span class=\"fxst-i-vol\">" +
                                             (*volatility)[index] + "</span></td>") +
                "<td class=\"fxst-td-act\">" + event.actual + "</td></tr>";
    }
    return page + "</table></div>";
}

} // namespace

std::string widget_page(const std::vector<WidgetEvent>& events) {
    return widget_markup(events, nullptr);
}

std::string rated_widget_page(const std::vector<RatedWidgetEvent>& events) {
    std::vector<WidgetEvent> rows;
    std::vector<std::string> volatility;
    // Both lists grow together, which keeps each level at the index of its event.
    for (const auto& [event, level] : events) {
        rows.push_back(event);
        volatility.push_back(level);
    }
    return widget_markup(rows, &volatility);
}

std::chrono::local_seconds local_moment_of(std::chrono::sys_seconds instant) {
    using namespace std::chrono;
    const std::time_t time = system_clock::to_time_t(system_clock::time_point{instant});
    std::tm local{};
    localtime_r(&time, &local);
    // std::tm counts years from 1900 and months from 0, so tm_year 126 and tm_mon 2 become March
    // 2026.
    const year_month_day day{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                             std::chrono::day{unsigned(local.tm_mday)}};
    return local_days{day} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return QTest::qWaitFor(done, static_cast<int>(limit.count()));
}

WindowUnderTest::WindowUnderTest(const std::string& saved_key,
                                 const std::string& startup_warnings) {
    qt_application();
    window::prompts::clear_record();
    settings_path = folder.path() / "settings.json";
    preferences_path = view_folder.path() / "preferences.ini";
    if (!saved_key.empty()) {
        // The key must be on disk before the window is made, since the window takes up its saved
        // key at start.
        _save_api_key(saved_key, settings_path);
    }
    window = std::make_unique<TidewellApp>(
        startup_warnings, WindowSetup{service.endpoints(), settings_path, preferences_path,
                                      view_folder.path() / "last_fetch.json"});
}

void WindowUnderTest::fetch_and_wait() {
    driver().fetch_and_wait();
}

std::vector<std::vector<std::string>> WindowUnderTest::table() const {
    return driver().texts();
}

std::vector<std::string> WindowUnderTest::column(const std::string& title) const {
    return driver().column(title);
}

std::string status_text(const TidewellApp& window) {
    return window.status_label->text().toStdString();
}

std::string colour_name(const QColor& colour) {
    return colour.name().toStdString();
}

// Draws a second label that differs only in being forced to plain text, and compares the two
// pictures. A label that read "<b>3</b>" as markup would draw a bold 3 without the tags, so the
// pictures would differ.
bool drawn_as_written(QLabel* label) {
    QLabel plain(label->text(), label->parentWidget());
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(label->font());
    plain.setPalette(label->palette());
    plain.setAlignment(label->alignment());
    plain.setWordWrap(label->wordWrap());
    plain.setGeometry(label->geometry());
    return plain.grab().toImage() == label->grab().toImage();
}

std::string shown_tooltip_text() {
    const QString tip = QToolTip::text();
    // Markup is reduced to the text it displays: "<b>3</b>" gives "3", while "3 < 4" is returned
    // unchanged because Qt does not take it for markup.
    return (Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip)
        .toStdString();
}

} // namespace tidewell::test
