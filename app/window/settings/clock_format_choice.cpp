// "Clock times" on the Settings page: the form the table writes clock times in.
#include "app/window/common/dark_style.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/common/layout_helpers.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <array>
#include <utility>

namespace tidewell::window {
namespace {

// The order here is the menu's order. Nothing selects an item when the menu is built, so it opens
// on the first one, which agrees with the initial `_clock_format`.
constexpr std::array<std::pair<ClockFormat, const char*>, 3> CLOCK_FORMAT_LABELS = {{
    {ClockFormat::published, "As published"},
    {ClockFormat::twenty_four_hour, "24-hour"},
    {ClockFormat::twelve_hour, "12-hour"},
}};

} // namespace

void DisplayChoices::_build_clock_format_choice(QVBoxLayout* settings_panels) {
    QGridLayout* grid = add_settings_panel(settings_panels, "clock_format_panel");
    QWidget* panel = grid->parentWidget();
    auto* title = new QLabel("Clock times", panel);
    title->setFont(pixel_font(16, true));
    grid->addWidget(title, 0, 0);

    clock_format_menu = new QComboBox(panel);
    for (const auto& [format, label] : CLOCK_FORMAT_LABELS) {
        // The format travels as item data, so the handler doesn't depend on an item's position.
        clock_format_menu->addItem(label, static_cast<int>(format));
    }
    clock_format_menu->setToolTip("How the table writes clock times: as the calendar published "
                                  "them, as 14:30 or as 2:30pm.");
    grid->addWidget(clock_format_menu, 0, 1);
    // `activated` fires for the user's choices only, so the `setCurrentIndex` in
    // `_set_clock_format` doesn't call back into it.
    connect(clock_format_menu, &QComboBox::activated, this, [this](int index) {
        _set_clock_format(static_cast<ClockFormat>(clock_format_menu->itemData(index).toInt()));
    });
}

void DisplayChoices::_set_clock_format(ClockFormat format) {
    if (clock_format_menu != nullptr) {
        // Done before the comparison below, so the menu is brought into line even when the format
        // is unchanged.
        clock_format_menu->setCurrentIndex(clock_format_menu->findData(static_cast<int>(format)));
    }
    if (format == _clock_format) {
        return;
    }
    // Stored before the signals go out, so a slot that reads `_clock_format` finds the new value.
    _clock_format = format;
    emit clock_format_changed(format);
    emit view_changed();
}

} // namespace tidewell::window
