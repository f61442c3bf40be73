#pragma once

#include "app/core/rows/event_row.hpp"

#include <string>
#include <vector>

class QTableView;

namespace tidewell::window {

class EventTableModel;

// An event as a refresh finds it again: by date, time, event and currency.
struct EventKey {
    std::string date;
    std::string time;
    std::string event;
    std::string currency;

    friend bool operator==(const EventKey&, const EventKey&) = default;
};

// The events of the selected table rows (`rows` are the rows the model indexes into), the
// current row's first.
std::vector<EventKey> selected_events(const QTableView& table, const EventTableModel& model,
                                      const std::vector<EventRow>& rows);
// Selects the shown rows of those events, the first of them current, without scrolling.
void select_events(QTableView& table, const EventTableModel& model,
                   const std::vector<EventRow>& rows, const std::vector<EventKey>& events);

} // namespace tidewell::window
