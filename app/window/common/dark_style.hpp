#pragma once

#include "app/window/common/text_colour.hpp"

#include <QColor>
#include <QPalette>
#include <QProxyStyle>
#include <QString>

class QLabel;

// The window's palette: every colour it draws with is named here, and nowhere else; the style
// sheets below are built from these names.
namespace tidewell::window {

// The application palette (dark_palette()).
inline const QColor WINDOW_COLOUR{"#242424"};
// Rounded panels, alternate rows, tooltips and disabled entries.
inline const QColor PANEL_COLOUR{"#2b2b2b"};
inline const QColor ENTRY_COLOUR{"#343638"};
inline const QColor BUTTON_COLOUR{"#3a3d42"};
inline const QColor TEXT_COLOUR{"#dce4ee"};
inline const QColor PLACEHOLDER_COLOUR{"#9e9e9e"};
inline const QColor SELECTION_COLOUR{"#245b9e"};
inline const QColor WHITE{"#ffffff"};
inline const QColor LINK_COLOUR{"#77aaff"};
inline const QColor DISABLED_TEXT_COLOUR{"#808080"};
inline const QColor DISABLED_BUTTON_COLOUR{"#3a4a5a"};
inline const QColor DISABLED_PLACEHOLDER_COLOUR{"#5c5c5c"};

// X11 colour names used by the window, dark member of each pair.
inline const QColor GRAY30{0x4d, 0x4d, 0x4d};
inline const QColor GRAY70{0xb3, 0xb3, 0xb3};
inline const QColor GRAY85{0xd9, 0xd9, 0xd9};
inline const QColor SUCCESS_COLOUR{"#77cc88"};
inline const QColor WARNING_COLOUR{"#ffbb66"};
inline const QColor FAILURE_COLOUR{"#ff7777"};
// Fill of buttons and menus.
inline const QColor ACCENT_COLOUR{"#1f6aa5"};
// The keyboard focus outline: stands out from the panels and from the accent fill.
inline const QColor FOCUS_COLOUR{"#7fb8ff"};
// Edge of the tab pane and of the selected tab.
inline const QColor& TAB_EDGE_COLOUR = BUTTON_COLOUR;

// The busy bar: a chunk sliding along a track of the button colour.
inline const QColor PROGRESS_CHUNK_COLOUR{"#3b8ed0"};

// The event table: rows, their text and the column headings.
inline const QColor TABLE_COLOUR{"#24272e"};
inline const QColor TABLE_TEXT_COLOUR{"#eeeeee"};
inline const QColor HEADING_COLOUR{"#353a45"};
// The background of the row released next: warm, dark enough for the table's light text.
inline const QColor NEXT_RELEASE_BACKGROUND{"#5a4712"};
// The Time text of a row whose source gave no time.
inline const QColor NO_TIME_COLOUR{"#8c8c8c"};
// The text of rows that are over: still readable, but it steps back from the rows to come.
inline const QColor PAST_ROW_COLOUR{"#7a818c"};
// The Actual cell whose value arrived with the last refresh, for a few seconds.
inline const QColor ARRIVED_ACTUAL_BACKGROUND{"#1d5c3a"};

// The bell of a watched row, and the band an alert shows in when the desktop cannot show it.
inline const QColor BELL_COLOUR{"#f2c14e"};
inline const QColor ALERT_BANNER_COLOUR{"#4a3b12"};

// Impact markers, by level.
inline const QColor HIGH_IMPACT_COLOUR{"#e5484d"};
inline const QColor MEDIUM_IMPACT_COLOUR{"#f0883e"};
inline const QColor LOW_IMPACT_COLOUR{"#e8c547"};
inline const QColor NON_ECONOMIC_COLOUR{"#8b9099"};
// Actual values the source judged better or worse than expected.
inline const QColor BETTER_COLOUR{"#4cd07d"};
inline const QColor WORSE_COLOUR{"#ff6b6b"};

// The padding at either side of a column heading's title (event_table_style()).
inline constexpr int HEADING_SIDE_PADDING = 7;

// Style sheets built from the palette.
// A panel with rounded corners on the panel colour, for the QFrame of that object name.
QString rounded_panel_style(const QString& object_name);
// A progress bar drawn flat: the button-coloured track and the chunk.
QString progress_bar_style();
// The event table and its column headings.
QString event_table_style();

// Fusion, except that masked entries show "*" for every character, the keyboard focus is
// outlined in FOCUS_COLOUR, and the tab pane takes the window's background, so that both pages
// look alike around their panels.
class StarMaskStyle : public QProxyStyle {
    Q_OBJECT

public:
    StarMaskStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

QPalette dark_palette();

// Gives a button or menu the accent fill (its disabled look stays grey).
void set_accent(QWidget* widget);

// Switches the whole application to the dark appearance (idempotent).
void apply_dark_appearance();

} // namespace tidewell::window
