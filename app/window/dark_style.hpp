#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

namespace tidewell::window {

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
inline const QColor TAB_EDGE_COLOUR{"#3a3d42"};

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
