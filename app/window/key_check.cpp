#include "app/window/key_check.hpp"

#include <QPushButton>
#include <QSizePolicy>
#include <utility>

namespace tidewell::window {

bool key_refused(std::optional<int> http_status) {
    return http_status == 401 || http_status == 403;
}

KeyCheck::KeyCheck(QWidget* status_row, std::function<void()> show_key_entry)
    : QObject(status_row)
    , button(new QPushButton("Check API key", status_row)) {
    // The status line keeps its height whether or not the button shows.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    button->hide();
    connect(button, &QPushButton::clicked, this, std::move(show_key_entry));
}

void KeyCheck::offer(std::optional<int> http_status) {
    button->setVisible(key_refused(http_status));
}

} // namespace tidewell::window
