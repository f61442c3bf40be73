#include "app/window/fetch/key_check.hpp"

#include <QPushButton>
#include <QSizePolicy>
#include <utility>

namespace tidewell::window {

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

void KeyCheck::offer(const std::optional<FetchFailure>& failure) {
    button->setVisible(failure && blames_the_key(*failure));
}

} // namespace tidewell::window
