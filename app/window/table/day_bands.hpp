#pragma once

#include "app/core/rows/day_headings.hpp"

#include <QColor>
#include <QObject>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

class QTableView;
class QWidget;

namespace tidewell::window {

// What the table draws besides its rows: a heading band above the first row of each day, with
// that row made taller to hold it, the line between the rows that are over and those to come,
// and a message while the table is empty. None of it is a row of the model, so the count,
// the search, the sort and the export see the rows alone.
class DayBands : public QObject {
public:
    static constexpr int BAND_HEIGHT = 24;
    static inline const QColor BAND_COLOUR{"#33384a"};
    static inline const QColor BAND_TEXT_COLOUR{"#aec4e4"};
    static inline const QColor NOW_LINE_COLOUR{"#f0a030"};

    // Wraps the table's delegates so that a row's cells are drawn below its band.
    explicit DayBands(QTableView* table);

    // The headings and the now line for the rows as the table shows them (places in its order).
    void show(std::vector<DayHeading> headings, std::optional<std::size_t> now_row);
    // Drawn in the middle of the table while it has no rows; empty for none.
    void set_empty_message(const QString& text);

    const std::vector<DayHeading>& headings() const { return headings_; }
    std::optional<std::size_t> now_row() const { return now_row_; }
    const QString& empty_message() const { return empty_message_; }
    // The band's height above a table row: BAND_HEIGHT for a row that starts a day, else 0.
    int band_above(int row) const;
    // The drawing on top of the table's rows (a child of the table over its viewport).
    QWidget* overlay() const { return overlay_; }

    void paint(QWidget& on) const;

private:
    QTableView* table_;
    QWidget* overlay_;
    std::vector<DayHeading> headings_;
    std::optional<std::size_t> now_row_;
    QString empty_message_;
};

// What the table says before the first fetch: "Press Fetch events (F5) to load today's
// events." for "Today", with the chosen source named on a line of its own.
QString first_screen_text(std::string_view source, std::string_view timeframe);

} // namespace tidewell::window
