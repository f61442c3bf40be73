/*
 * Puts the display choices on the Settings page by calling one builder per panel, in column order;
 * only the new-currencies builder needs the filters.
 */
#include "app/window/settings/display_choices.hpp"

namespace tidewell::window {

DisplayChoices::DisplayChoices(QObject* parent)
    : QObject(parent) {}

void DisplayChoices::build(QVBoxLayout* settings_panels, FilterPanel& filters) {
    _build_time_zone_choice(settings_panels);
    _build_clock_format_choice(settings_panels);
    _build_new_currencies_choice(settings_panels, filters);
    _build_widget_choices(settings_panels);
}

} // namespace tidewell::window
