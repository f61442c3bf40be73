// What the table model gives the view for a row's cells, without a window.
#include "app/core/fetch/normalize.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "quillon/quillon.hpp"

#include <QBrush>
#include <QFont>
#include <gtest/gtest.h>

namespace tidewell::window {
namespace {

using namespace std::chrono;

// Feeds a small widget page through the real parser and normalizer into the table model, then asks
// the model for the text, tooltip, colour and font of single cells. The two rows differ only in
// time and name: one has no usable time, the other starts at midnight, and the model must keep
// them apart. This builder supplies the row markup; the date comes from a heading row that has to
// precede the rows on the page.
std::string widget_row(std::string_view time, std::string_view event) {
    return "<tr class=\"fxit-eventrow\"><td class=\"fxst-td-time\">" + std::string(time) +
           "</td><td class=\"fxst-td-currency\">USD</td><td class=\"fxst-td-event\"><a "
           "class=\"fxst-eventurl\">" +
           std::string(event) + "</a></td></tr>\n";
}

TEST(EventTableModel, TimeOfAnUntimedWidgetRowIsMarkedAndSaysTheWidgetGaveNone) {
    // The heading "Wednesday, Mar 04" has no year, so the clock is fixed to a year in which that
    // day is a Wednesday.
    const base::clock::ScopedFixedTime pinned(2026y / March / 4);
    const std::string page = "<table><tr><td class=\"fxst-td-date\">Wednesday, Mar 04</td></tr>" +
                             widget_row("n/a", "Tentative") + widget_row("00:00", "At Midnight") +
                             "</table>";
    auto rows = std::make_shared<std::vector<EventRow>>();
    for (const auto& record : quillon::Quillon("k").process(page)) {
        rows->push_back(_normalize_quillon_event(record));
    }
    ASSERT_EQ(rows->size(), 2u);
    EventTableModel model;
    // Both rows are shown in page order, so table row 0 is the untimed one and row 1 the midnight
    // one.
    model.show_rows(rows, {0, 1});
    const int time = table_column("Time");
    const QModelIndex untimed = model.index(0, time);
    const QModelIndex midnight = model.index(1, time);

    // The untimed row shows the stand-in it holds, the midnight one its clock time; only the
    // untimed one is marked.
    EXPECT_EQ(model.data(untimed).toString(), "00:00:00");
    EXPECT_EQ(model.data(midnight).toString(), "00:00");
    EXPECT_EQ(model.data(untimed, Qt::ToolTipRole).toString(),
              "FX Street gave no time for this event");
    EXPECT_EQ(model.data(midnight, Qt::ToolTipRole).toString(), "00:00");
    EXPECT_TRUE(model.data(untimed, Qt::ForegroundRole).canConvert<QBrush>());
    // An invalid variant means that the model has no say in the matter and the view uses its
    // default colour; the font check below works the same way.
    EXPECT_FALSE(model.data(midnight, Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model.data(untimed, Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(model.data(midnight, Qt::FontRole).isValid());

    // Other cells of the row are not marked.
    const QModelIndex event = model.index(0, table_column("Event"));
    // The tooltip here is simply the cell's own text, so the remark about the missing time stays
    // with the time cell.
    EXPECT_EQ(model.data(event, Qt::ToolTipRole).toString(), "Tentative");
    EXPECT_FALSE(model.data(event, Qt::FontRole).isValid());
}

} // namespace
} // namespace tidewell::window
