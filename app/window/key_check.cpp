// "Check API key": offered beside the status line after the scraping service refused the key,
// until the next fetch starts; it leads to the key entry on the Settings page.
#include "app/window/tidewell_app.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QTabWidget>

namespace tidewell {

QPushButton* TidewellApp::build_key_check(QWidget* parent) {
    check_api_key_button = new QPushButton("Check API key", parent);
    // The status line keeps its height whether or not the button shows.
    QSizePolicy policy = check_api_key_button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    check_api_key_button->setSizePolicy(policy);
    check_api_key_button->hide();
    connect(check_api_key_button, &QPushButton::clicked, this, [this] {
        tabs->setCurrentWidget(settings_tab);
        api_key_entry->setFocus(Qt::OtherFocusReason);
        api_key_entry->selectAll();
    });
    return check_api_key_button;
}

void TidewellApp::offer_key_check(const std::optional<FetchFailure>& failure) {
    check_api_key_button->setVisible(failure && blames_the_key(*failure));
}

} // namespace tidewell
