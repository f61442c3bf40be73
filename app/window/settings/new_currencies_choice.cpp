// "New currencies" on the Settings page: whether a currency seen for the first time comes into a
// narrowed currency filter ticked or not.
#include "app/window/common/dark_style.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/common/layout_helpers.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tidewell::window {

void DisplayChoices::_build_new_currencies_choice(QVBoxLayout* settings_panels,
                                                  FilterPanel& filters) {
    // Kept as a plain pointer for `_set_new_currencies`, so the panel must outlive its use here.
    // It is set first because the menu's starting item is read through it below.
    filters_ = &filters;
    QGridLayout* grid = add_settings_panel(settings_panels, "new_currencies_panel");
    QWidget* panel = grid->parentWidget();
    auto* title = new QLabel("New currencies", panel);
    title->setFont(pixel_font(16, true));
    grid->addWidget(title, 0, 0);

    new_currencies_menu = new QComboBox(panel);
    new_currencies_menu->addItem("shown", static_cast<int>(NewCurrencies::shown));
    new_currencies_menu->addItem("hidden", static_cast<int>(NewCurrencies::hidden));
    // The filter panel holds the policy and this class keeps no copy, so the menu starts from what
    // the panel says.
    new_currencies_menu->setCurrentIndex(
        new_currencies_menu->findData(static_cast<int>(filters_->new_currencies())));
    new_currencies_menu->setToolTip("Whether a currency the calendar lists for the first time "
                                    "comes in ticked once some currencies are switched off.");
    grid->addWidget(new_currencies_menu, 0, 1);
    // Only a user's choice raises `activated`; the index set from code in `_set_new_currencies`
    // does not.
    connect(new_currencies_menu, &QComboBox::activated, this, [this](int index) {
        _set_new_currencies(
            static_cast<NewCurrencies>(new_currencies_menu->itemData(index).toInt()));
    });
}

void DisplayChoices::_set_new_currencies(NewCurrencies policy) {
    if (new_currencies_menu != nullptr) {
        new_currencies_menu->setCurrentIndex(
            new_currencies_menu->findData(static_cast<int>(policy)));
    }
    // Before the panel is built there is nowhere to keep the policy, so the call has no effect. An
    // unchanged policy ends here too, without announcing a view change.
    if (filters_ == nullptr || policy == filters_->new_currencies()) {
        return;
    }
    // The panel takes the policy before the signal, so whoever saves the view on `view_changed`
    // reads the new one.
    filters_->set_new_currencies(policy);
    emit view_changed();
}

} // namespace tidewell::window
