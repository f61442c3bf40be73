/*
 * Gives the application its dark look through a style on top of Fusion, a palette and style
 * sheets, all drawing on the same named colours. apply_dark_appearance installs the style and the
 * palette; from then on Qt calls StarMaskStyle's methods as widgets paint. These draw a few
 * elements themselves and pass the others on to Fusion, adding focus outlines on top. The style
 * sheet functions only return text for a caller to set, and set_accent changes the palette of a
 * single widget.
 */
#include "app/window/common/dark_style.hpp"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QWidget>

namespace tidewell::window {
namespace {

// Fusion's own focus outline is a darkened highlight, hardly visible on the dark panels.
void draw_focus_outline(QPainter* painter, const QRect& rect) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(FOCUS_COLOUR, 2));
    painter->setBrush(Qt::NoBrush);
    // A pen 2 wide is centred on its path, so each edge moves in by 1 to keep the stroke inside: a
    // rect of 100 by 26 gets a path of 98 by 24.
    painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 2, 2);
    painter->restore();
}

// Focus alone, as after a mouse click, is not enough; Qt must also report that the keyboard moved
// it.
bool keyboard_focus(const QStyleOption* option) {
    return option->state.testFlag(QStyle::State_HasFocus) &&
           option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

} // namespace

// QProxyStyle takes ownership of the Fusion style created here.
StarMaskStyle::StarMaskStyle()
    : QProxyStyle(QStyleFactory::create("Fusion")) {}

int StarMaskStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter) {
        return '*';
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void StarMaskStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    switch (element) {
    case PE_FrameTabWidget:
        painter->save();
        painter->fillRect(option->rect, option->palette.window());
        painter->setPen(TAB_EDGE_COLOUR);
        // A thin pen draws one pixel beyond the width and height given to drawRect, so both shrink
        // by 1: for a frame 200 wide, 199 covers exactly 200 pixels.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    case PE_FrameFocusRect:
        // Without a keyboard focus change nothing is drawn, and the return still keeps Fusion from
        // drawing its own outline.
        if (option->state.testFlag(State_KeyboardFocusChange)) {
            painter->save();
            painter->setPen(FOCUS_COLOUR);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
        return;
    default:
        break;
    }
    // Fusion paints first, as its fill would otherwise cover the outline.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // An entry shows its outline however it got the focus, a button only when the keyboard moved
    // it there. Disabled widgets get neither.
    const bool entry_focus = element == PE_FrameLineEdit && option->state.testFlag(State_HasFocus);
    const bool button_focus = element == PE_PanelButtonCommand && keyboard_focus(option);
    if ((entry_focus || button_focus) && option->state.testFlag(State_Enabled)) {
        draw_focus_outline(painter, option->rect);
    }
}

void StarMaskStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox && keyboard_focus(option)) {
        draw_focus_outline(painter, option->rect);
    }
}

void StarMaskStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    // The cast gives null for options that are not a tab's. Those, and tabs of another shape than
    // RoundedNorth, are left to Fusion.
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (tab == nullptr || tab->shape != QTabBar::RoundedNorth) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool selected = tab->state.testFlag(State_Selected);
    if (element == CE_TabBarTabShape) {
        // The selected tab is open towards the pane and filled like it; the others sit lower.
        const QRect rect = selected ? tab->rect : tab->rect.adjusted(0, 2, 0, 0);
        painter->save();
        painter->fillRect(rect,
                          selected ? option->palette.window() : option->palette.alternateBase());
        painter->setPen(TAB_EDGE_COLOUR);
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        if (selected) {
            // Painted after the edges, so the accent strip covers the grey line along the top.
            painter->fillRect(QRect(rect.topLeft(), QSize(rect.width(), 2)), ACCENT_COLOUR);
        } else {
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        painter->restore();
        return;
    }
    if (element == CE_TabBarTabLabel && !selected) {
        // The option is const and belongs to the caller, so the dimmed text colours go into a
        // copy.
        QStyleOptionTab dimmed(*tab);
        dimmed.palette.setColor(QPalette::WindowText, GRAY70);
        dimmed.palette.setColor(QPalette::ButtonText, GRAY70);
        QProxyStyle::drawControl(element, &dimmed, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QPalette dark_palette() {
    QPalette palette;
    palette.setColor(QPalette::Window, WINDOW_COLOUR);
    palette.setColor(QPalette::WindowText, TEXT_COLOUR);
    palette.setColor(QPalette::Base, ENTRY_COLOUR);
    palette.setColor(QPalette::AlternateBase, PANEL_COLOUR);
    palette.setColor(QPalette::ToolTipBase, PANEL_COLOUR);
    palette.setColor(QPalette::ToolTipText, TEXT_COLOUR);
    palette.setColor(QPalette::PlaceholderText, PLACEHOLDER_COLOUR);
    palette.setColor(QPalette::Text, TEXT_COLOUR);
    palette.setColor(QPalette::Button, BUTTON_COLOUR);
    palette.setColor(QPalette::ButtonText, TEXT_COLOUR);
    palette.setColor(QPalette::BrightText, FAILURE_COLOUR);
    palette.setColor(QPalette::Highlight, SELECTION_COLOUR);
    palette.setColor(QPalette::HighlightedText, WHITE);
    palette.setColor(QPalette::Link, LINK_COLOUR);
    // setColor without a group sets the role for all groups, Disabled included. The Disabled
    // colours must therefore come after the general ones, or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, DISABLED_TEXT_COLOUR);
    }
    palette.setColor(QPalette::Disabled, QPalette::Button, DISABLED_BUTTON_COLOUR);
    // A disabled entry sinks into its panel: the panel's fill and a dim placeholder.
    palette.setColor(QPalette::Disabled, QPalette::Base, PANEL_COLOUR);
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, DISABLED_PLACEHOLDER_COLOUR);
    return palette;
}

QString rounded_panel_style(const QString& object_name) {
    // The object name limits the rule to the panel itself: QLabel is a QFrame too, so a plain
    // QFrame rule would also give labels inside the panel this background.
    return QString("QFrame#%1 { background-color: %2; border-radius: 12px; }")
        .arg(object_name, PANEL_COLOUR.name());
}

QString progress_bar_style() {
    // Fusion fills the whole groove of a busy bar, which at this height reads as a full bar;
    // drawn from a style sheet, a busy bar shows a chunk sliding along an empty track.
    return QString("QProgressBar { border: none; border-radius: 4px; background: %1; }"
                   "QProgressBar::chunk { border-radius: 4px; background: %2; }")
        .arg(BUTTON_COLOUR.name(), PROGRESS_CHUNK_COLOUR.name());
}

QString event_table_style() {
    // The arguments fill the places by number, so their order matters: the fourth, white, serves
    // both the selected text and the headings, and the sixth turns the side padding into 7px.
    return QString(R"(
QTableView {
    background-color: %1;
    color: %2;
    border: 0px;
    selection-background-color: %3;
    selection-color: %4;
}
QHeaderView::section {
    background-color: %5;
    color: %4;
    border: none;
    padding: 8px %6px;
}
)")
        .arg(TABLE_COLOUR.name(), TABLE_TEXT_COLOUR.name(), SELECTION_COLOUR.name(), WHITE.name(),
             HEADING_COLOUR.name(), QString::number(HEADING_SIDE_PADDING));
}

void set_accent(QWidget* widget) {
    QPalette palette = widget->palette();
    // Only the Active and Inactive groups change. Setting the role without a group would colour
    // the disabled button as well.
    palette.setColor(QPalette::Active, QPalette::Button, ACCENT_COLOUR);
    palette.setColor(QPalette::Inactive, QPalette::Button, ACCENT_COLOUR);
    widget->setPalette(palette);
}

void apply_dark_appearance() {
    // A repeated call finds this style in place and only sets the palette again, rather than
    // building a second style.
    if (qobject_cast<StarMaskStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new StarMaskStyle); // the application owns its style
    }
    QApplication::setPalette(dark_palette());
}

} // namespace tidewell::window
