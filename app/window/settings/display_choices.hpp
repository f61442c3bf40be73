#pragma once

#include "app/core/rows/currency_choices.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/clock_format.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/core/zones/widget_time_zones.hpp"

#include <QObject>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QString;
class QVBoxLayout;
class QWidget;

namespace quillon {
class Quillon;
}

namespace tidewell::window {

class FilterPanel;

// The Settings page's choices of how rows are shown and fetched, each a panel of its own: "Show
// times in" (time_zone_choice.cpp) with the zone line under the table that leads to it, "Clock
// times" (clock_format_choice.cpp), "New currencies" (new_currencies_choice.cpp) and FX Street's
// currencies and time zone (widget_choices.cpp). A choice the user changes is announced through
// `view_changed`, so that the remembered view keeps it.
class DisplayChoices : public QObject {
    Q_OBJECT

public:
    explicit DisplayChoices(QObject* parent);

    // The zone line under the table, in `parent`: it names the zone the times are shown in, and
    // a click on it (or Enter) opens the zone choice.
    QLabel* build_zone_line(QWidget* parent);
    // The four panels, in this order, at the end of the Settings page's column; `filters` keep
    // the new-currencies choice.
    void build(QVBoxLayout* settings_panels, FilterPanel& filters);

    void _build_time_zone_choice(QVBoxLayout* settings_panels);
    void _set_show_times_in(const ShowTimesIn& choice);
    void _build_clock_format_choice(QVBoxLayout* settings_panels);
    void _set_clock_format(ClockFormat format);
    void _build_new_currencies_choice(QVBoxLayout* settings_panels, FilterPanel& filters);
    void _set_new_currencies(NewCurrencies policy);
    // A key of WIDGET_CURRENCY_CHOICES and a Windows zone name; anything else leaves the choice
    // as it is.
    void _build_widget_choices(QVBoxLayout* settings_panels);
    void _set_widget_currencies(std::string_view key);
    void _set_widget_time_zone(std::string_view windows_name);
    // FX Street's choices, into the widget client as a fetch starts: a choice made while a
    // fetch runs holds from the next one.
    void apply_widget_choices(quillon::Quillon& client) const;

    // The caption of the zone line: what the shown rows' times are in.
    void show_zone_caption(const QString& caption);

    ShowTimesIn _show_times_in;
    ClockFormat _clock_format = ClockFormat::published;
    std::string _widget_currencies{WIDGET_CURRENCY_CHOICES.front().key};
    std::string _widget_time_zone{DEFAULT_WIDGET_TIME_ZONE};

    QComboBox* show_times_in_menu = nullptr;
    QComboBox* clock_format_menu = nullptr;
    QComboBox* new_currencies_menu = nullptr;
    QComboBox* widget_currencies_menu = nullptr;
    QComboBox* widget_time_zone_menu = nullptr;
    QLabel* time_zone_label = nullptr;

signals:
    // A choice changed that the remembered view keeps.
    void view_changed();
    // The rows must be shown in another zone.
    void show_times_in_changed(const ShowTimesIn& choice);
    void clock_format_changed(ClockFormat format);
    // The zone line was clicked: the Settings page is wanted on screen.
    void settings_wanted();

private:
    FilterPanel* filters_ = nullptr;
};

} // namespace tidewell::window
