#pragma once

#include "app/core/rows/event_row.hpp"

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace tidewell::window {

// What the calendar export reads from the window.
struct IcsExportSetup {
    QWidget* window = nullptr; // the parent of its dialogs
    QLabel* status_label = nullptr;
    // The rows that pass the search and the filters, as published.
    std::function<std::vector<EventRow>()> visible_rows;
    // The source the loaded rows came from.
    std::function<std::string()> source;
};

// "Export calendar (.ics)": the rows that pass the search and the filters, as iCalendar events
// for the user's calendar app, into a file the user picks.
class IcsExport : public QObject {
    Q_OBJECT

public:
    // The button is made in `button_parent`; the caller places it.
    IcsExport(QWidget* button_parent, IcsExportSetup setup);

    void export_visible();

    QPushButton* const button;

private:
    IcsExportSetup setup_;
};

} // namespace tidewell::window
