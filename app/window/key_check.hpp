#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace tidewell::window {

// Whether a fetch failed because the scraping service refused the key: answer status 401 or
// 403. No status: a fetch is starting, succeeded or failed for another reason.
bool key_refused(std::optional<int> http_status);

// "Check API key": offered beside the status line after the scraping service refused the key,
// until the next fetch starts; it leads to the key entry on the Settings page.
class KeyCheck : public QObject {
    Q_OBJECT

public:
    // `show_key_entry` brings the key entry forward when the button is pressed.
    KeyCheck(QWidget* status_row, std::function<void()> show_key_entry);

    // Shows the button after a fetch the key was refused for; hides it otherwise.
    void offer(std::optional<int> http_status);

    QPushButton* const button;
};

} // namespace tidewell::window
