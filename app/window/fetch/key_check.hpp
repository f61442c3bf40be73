#pragma once

#include "app/core/fetch/fetch_failure.hpp"

#include <QObject>
#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace tidewell::window {

// "Check API key": offered beside the status line after the scraping service refused the key,
// until the next fetch starts; it leads to the key entry on the Settings page.
class KeyCheck : public QObject {
    Q_OBJECT

public:
    // `show_key_entry` brings the key entry forward when the button is pressed.
    KeyCheck(QWidget* status_row, std::function<void()> show_key_entry);

    // Shows the button after a fetch the key was refused for; hides it otherwise (nothing: a
    // fetch is starting or succeeded).
    void offer(const std::optional<FetchFailure>& failure);

    QPushButton* const button;
};

} // namespace tidewell::window
