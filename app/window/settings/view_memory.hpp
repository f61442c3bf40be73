#pragma once

#include "app/core/fetch/fetch_cache.hpp"

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

namespace tidewell::window {

class DisplayChoices;
class ObservableText;
class Preferences;
class ResultsView;

// What the remembered view is made of: the window's place and size, its sidebar choices and
// sort order, and the controllers that keep the rest. All of it outlives the view memory.
struct ViewParts {
    QWidget& window;
    ObservableText& source;
    ObservableText& timeframe;
    ObservableText& refresh;
    QLineEdit& start_entry;
    QLineEdit& end_entry;
    std::string& sort_key;
    bool& sort_reverse;
    ResultsView& results;
    DisplayChoices& display;
    QLabel& status_label;
    // Runs after the time frame and the dates were put back.
    std::function<void()> dates_restored;
    // Loads the rows of the kept fetch, as a fetch's rows are loaded.
    std::function<void(CachedFetch)> show_fetch;
};

// The view kept between runs in the preferences file, and the rows of the last fetch kept in
// their own file. A choice made in a menu is saved at once; a heading click, a column drag, a
// filter box, a typed date and the window's place and size are saved once they settle, so a
// click does not write the file; a change still waiting is saved when the window closes.
class ViewMemory : public QObject {
    Q_OBJECT

public:
    ViewMemory(Preferences& preferences, std::filesystem::path kept_fetch_file,
               ViewParts parts, QObject* parent);

    // Puts the saved view back (a warning goes to `startup_messages`) and from then on saves
    // it as it changes.
    void _restore_view(std::vector<std::string>& startup_messages);
    // Writes the view now; nothing before the view was restored.
    void _save_view();
    // Writes the view once changes settle.
    void save_soon();
    // Writes a change still waiting for its save.
    void flush();

    // Shows the kept fetch's rows, without a request, when they were fetched for the view at
    // start (a relative time frame only on the day it was fetched).
    void _show_cached_fetch(std::vector<std::string>& startup_messages);
    // Keeps a fetch's rows for the next start; a failure is only logged.
    void _keep_fetch(const CachedFetch& fetch);

    static constexpr int SAVE_DELAY_MS = 400;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Preferences& preferences_;
    std::filesystem::path kept_fetch_file_;
    ViewParts parts_;
    QTimer* view_save_timer_;
    bool restoring_view_ = true; // nothing is saved until the view was put back
};

} // namespace tidewell::window
