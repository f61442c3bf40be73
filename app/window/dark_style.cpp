/*
 * Gives the application its dark look through a proxy style over Fusion and a palette.
 * apply_dark_appearance() installs both for the whole application, while set_accent() changes the
 * button colour of a single widget on top of that.
 */
#include "app/window/dark_style.hpp"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

namespace tidewell::window {

StarMaskStyle::StarMaskStyle()
    : QProxyStyle(QStyleFactory::create("Fusion")) {}

int StarMaskStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter) {
        // The hint's result is a character code; all other hints are left to Fusion.
        return '*';
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QPalette dark_palette() {
    QPalette palette;
    const QColor window("#242424");
    const QColor base("#343638");
    const QColor text("#dce4ee");
    const QColor button("#3a3d42");
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor("#2b2b2b"));
    palette.setColor(QPalette::ToolTipBase, QColor("#2b2b2b"));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor("#9e9e9e"));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, QColor("#dce4ee"));
    palette.setColor(QPalette::BrightText, QColor("#ff7777"));
    palette.setColor(QPalette::Highlight, QColor("#245b9e"));
    palette.setColor(QPalette::HighlightedText, QColor("#ffffff"));
    palette.setColor(QPalette::Link, QColor("#77aaff"));
    // The calls above name no colour group and so set the disabled state too. The disabled colours
    // must therefore come after them, or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor("#808080"));
    }
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor("#3a4a5a"));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor("#2b2b2b"));
    return palette;
}

void set_accent(QWidget* widget) {
    QPalette palette = widget->palette();
    // Names the two enabled groups one by one, because a call without a group would also colour
    // the disabled state.
    palette.setColor(QPalette::Active, QPalette::Button, ACCENT_COLOUR);
    palette.setColor(QPalette::Inactive, QPalette::Button, ACCENT_COLOUR);
    widget->setPalette(palette);
}

void apply_dark_appearance() {
    // The cast gives null for a style of another class. Once ours is in place, a repeated call
    // skips creating it and only sets the palette again.
    if (qobject_cast<StarMaskStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new StarMaskStyle); // the application owns its style
    }
    QApplication::setPalette(dark_palette());
}

} // namespace tidewell::window
