// The window's layout: the way Tab goes, and nothing overlapping or cut at the smallest size.
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/settings/window_shortcuts.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/results_view.hpp"
#include "base/clock.hpp"
#include "window_fixture.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tidewell::test {
namespace {

// A Tuesday, matching the "Tuesday, Mar 10" heading of the page the fixture serves.
const std::chrono::year_month_day TODAY{std::chrono::year{2026}, std::chrono::month{3},
                                        std::chrono::day{10}};

// Describes a widget for failure messages: its class, its object name if it has one, and the text
// of a label or button. Label texts are cut to 40 characters to keep the message short.
std::string name_of(const QWidget* widget) {
    std::string name = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) {
        name += " " + widget->objectName().toStdString();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        name += " \"" + label->text().left(40).toStdString() + "\"";
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        name += " \"" + button->text().toStdString() + "\"";
    }
    return name;
}

// The visible widgets a layout places, those of its nested layouts included.
void placed_widgets(QLayout* layout, std::vector<QWidget*>& widgets) {
    // A layout item holds a widget, a nested layout or a spacer. Hidden widgets and spacers fall
    // through both branches, as neither has a layout to descend into, so only what takes up room
    // on screen is collected.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget(); widget != nullptr && widget->isVisible()) {
            widgets.push_back(widget);
        } else if (QLayout* nested = item->layout()) {
            placed_widgets(nested, widgets);
        }
    }
}

// Pairs of visible widgets that one layout places over each other, anywhere under `page`.
std::vector<std::string> overlaps_under(QWidget* page) {
    std::vector<std::string> found;
    QList<QWidget*> parents = page->findChildren<QWidget*>();
    // findChildren returns descendants only, so the page is added to have its own layout checked
    // too.
    parents.push_back(page);
    for (QWidget* parent : parents) {
        if (!parent->isVisible() || parent->layout() == nullptr) {
            continue;
        }
        // Widgets of nested layouts still have `parent` as their parent widget, so all these
        // geometries share one coordinate system and can be compared directly.
        std::vector<QWidget*> siblings;
        placed_widgets(parent->layout(), siblings);
        for (std::size_t a = 0; a < siblings.size(); ++a) {
            for (std::size_t b = a + 1; b < siblings.size(); ++b) {
                // Rectangles that merely touch do not intersect: one covering x 0 to 9 and its
                // neighbour starting at x 10 pass.
                if (siblings[a]->geometry().intersects(siblings[b]->geometry())) {
                    found.push_back(name_of(siblings[a]) + " over " + name_of(siblings[b]));
                }
            }
        }
    }
    return found;
}

// Why `widget` is not shown whole: smaller than it needs, or reaching out of a parent up to
// `top`; empty when it is whole.
std::string cut_of(const QWidget* widget, const QWidget* top) {
    // A widget without a minimum hint reports an invalid size of -1 by -1, which no real size is
    // below, so it passes this step and is judged by its parents alone.
    const QSize needed = widget->minimumSizeHint();
    if (widget->width() < needed.width() || widget->height() < needed.height()) {
        return name_of(widget) + " is smaller than it needs";
    }
    // Climbs through the ancestors up to and including `top`, mapping the widget into each one's
    // coordinates. Checking only the direct parent would miss a widget that fits its parent while
    // that parent is itself clipped further up, as inside a scroll area.
    for (const QWidget* parent = widget->parentWidget();
         parent != nullptr && parent != top->parentWidget(); parent = parent->parentWidget()) {
        const QRect inside(widget->mapTo(parent, QPoint(0, 0)), widget->size());
        if (!parent->rect().contains(inside)) {
            return name_of(widget) + " reaches out of " + name_of(parent);
        }
    }
    return {};
}

class WindowLayout : public ::testing::Test {
protected:
    WindowLayout() {
        // The window already exists here, but the page only has to be in place before the first
        // fetch. The second event has no heading of its own and so stands under the first one's
        // date.
        under_test.service.set_widget_page(widget_page({
            {"Tuesday, Mar 10", "14:30", "United States", "USD", "Nonfarm Payrolls", "151K", "160K",
             "143K"},
            {"", "15:00", "Euro Zone", "EUR", "ECB Rate", "", "4.5%", "4.5%"},
        }));
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus is only reported for an active window, which the Tab test depends on.
        // This is an EXPECT because the ASSERT macros return from their function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Members are built in this order and destroyed in reverse: the clock is fixed before the
    // window is created and released after it is gone. The reference comes last because it is
    // taken from `under_test`.
    base::clock::ScopedFixedTime pinned{TODAY};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

TEST_F(WindowLayout, TabGoesThroughTheSidebarThenSearchTableAndExport) {
    // Setting the index from code does not emit `activated`, which Qt keeps for the user's own
    // picks, so the test emits it itself. "Specific dates" is needed because the date entries are
    // disabled otherwise, and Tab skips disabled widgets.
    window.timeframe_menu->setCurrentIndex(window.timeframe_menu->findText("Specific dates"));
    emit window.timeframe_menu->activated(window.timeframe_menu->currentIndex());
    drive(window).set_dates("2026-03-10", "2026-03-10");
    under_test.fetch_and_wait();
    ASSERT_EQ(drive(window).rows()->size(), 2u);

    window.source_menu->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> visited{window.source_menu};
    // The cap of 60 ends the walk if focus circles without ever reaching the export button; the
    // checks below then report the button as not visited.
    while (visited.back() != window.export_button && visited.size() < 60) {
        QTest::keyClick(visited.back(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
        // The next key press goes to the last widget visited, so a lost focus has to stop the test
        // here.
        ASSERT_NE(visited.back(), nullptr);
    }
    // The index of the first visit; a widget never visited gets visited.size(), which the
    // ASSERT_LT below catches.
    const auto place = [&](QWidget* widget) {
        return std::ranges::find(visited, widget) - visited.begin();
    };
    const std::vector<std::pair<const char*, QWidget*>> in_order = {
        {"source", window.source_menu},
        {"time frame", window.timeframe_menu},
        {"start date", window.start_entry},
        {"end date", window.end_entry},
        {"fetch", window.fetch_button},
        {"refresh", window.scheduler->refresh_menu},
        {"impact box", window.results_view->filter_panel->impact_box("High")},
        {"currencies", window.results_view->filter_panel->currency_list()},
        {"search", window.search_entry},
        {"table", drive(window).table()},
        {"export", window.export_button},
    };
    for (std::size_t i = 0; i < in_order.size(); ++i) {
        SCOPED_TRACE(in_order[i].first);
        ASSERT_NE(in_order[i].second, nullptr);
        ASSERT_LT(place(in_order[i].second), static_cast<long>(visited.size()));
        if (i > 0) {
            // Only the relative order counts, so other widgets, such as further impact boxes, may
            // come between two listed ones.
            EXPECT_LT(place(in_order[i - 1].second), place(in_order[i].second));
        }
    }
    // One Tab leaves the table, whose current cell stays where it was.
    EXPECT_EQ(place(window.export_button), place(drive(window).table()) + 1);
}

TEST_F(WindowLayout, AtTheSmallestSizeNothingOverlapsOrIsCut) {
    under_test.fetch_and_wait();
    ASSERT_EQ(drive(window).rows()->size(), 2u);
    // The fetch comes first, so that the layout is measured with rows and their status and count
    // texts in place.
    window.resize(window.minimumSize());
    for (QWidget* page : {window.calendar_tab, window.settings_tab}) {
        window.tabs->setCurrentWidget(page);
        // Switching pages posts layout requests rather than laying out at once. They are delivered
        // explicitly, between two rounds of event processing, so that the geometries read below
        // are final.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        // A page that needs more room than the minimum allows would make the window grow, and the
        // overlap check would then pass at a size nobody asked for.
        ASSERT_EQ(window.size(), window.minimumSize());
        for (const std::string& overlap : overlaps_under(page)) {
            ADD_FAILURE() << overlap;
        }
    }

    window.tabs->setCurrentWidget(window.calendar_tab);
    QApplication::processEvents();
    std::vector<QWidget*> whole = {
        window.status_label,
        window.start_entry,
        window.end_entry,
        window.export_button,
        window.fetch_button,
        window.source_menu,
        window.timeframe_menu,
        window.scheduler->refresh_menu,
        window.search_entry,
        window.count_label,
        window.shortcuts->help_button,
    };
    window::FilterPanel& filters = *window.results_view->filter_panel;
    for (QCheckBox* box : filters.findChildren<QCheckBox*>()) {
        // This box sits in the scrolling part and may be out of view at this size; it is checked
        // after scrolling.
        if (box != filters.surprises_only_box) {
            whole.push_back(box);
        }
    }
    for (QWidget* widget : whole) {
        ASSERT_TRUE(widget->isVisible()) << name_of(widget);
        if (const std::string cut = cut_of(widget, window.centralWidget()); !cut.empty()) {
            ADD_FAILURE() << cut;
        }
    }
    // Below the impact boxes the filters scroll: "Surprises only" and its threshold are whole
    // once scrolled to.
    auto* scroll = qobject_cast<QScrollArea*>(filters.parentWidget()->parentWidget());
    // A scroll area's content has the viewport as its parent, and the viewport has the scroll
    // area, hence the two steps up. The cast gives null if the panel is placed differently.
    ASSERT_NE(scroll, nullptr);
    const QWidget* surprise_row = filters.surprises_only_box->parentWidget();
    // Brings the row's top edge to the top of the viewport. The scroll bar limits the value to its
    // maximum, so a row near the end is shown lower down.
    scroll->verticalScrollBar()->setValue(surprise_row->mapTo(&filters, QPoint(0, 0)).y());
    QApplication::processEvents();
    for (QWidget* widget : std::initializer_list<QWidget*>{filters.surprises_only_box,
                                                           filters.surprise_threshold_box}) {
        ASSERT_TRUE(widget->isVisible()) << name_of(widget);
        if (const std::string cut = cut_of(widget, window.centralWidget()); !cut.empty()) {
            ADD_FAILURE() << cut;
        }
    }
}

// The note on the dates' time zone sits right under the date entries it explains.
TEST_F(WindowLayout, TheDateNoteIsRightUnderTheDateEntries) {
    QLabel* note = nullptr;
    for (QLabel* label : window.calendar_tab->findChildren<QLabel*>()) {
        if (label->text() == "Dates are interpreted in the source's calendar timezone.") {
            note = label;
        }
    }
    // The label is found by its exact wording, so changing that text in the window fails here and
    // not in the position checks.
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isVisible());
    // The entry and the note may have different parents, so both are mapped to the window before
    // they are compared.
    const QRect entry(window.end_entry->mapTo(&window, QPoint(0, 0)), window.end_entry->size());
    const QRect below(note->mapTo(&window, QPoint(0, 0)), note->size());
    EXPECT_GE(below.top(), entry.bottom());
    // QRect::bottom() is top + height - 1. An entry at y 100 that is 30 high has its bottom at
    // 129, so the note may start anywhere from 129 to 141.
    EXPECT_LE(below.top() - entry.bottom(), 12);
    EXPECT_EQ(below.left(), entry.left());
}

} // namespace
} // namespace tidewell::test
