// The dark appearance: focused, disabled and normal controls tell apart at a glance, and both
// pages show the same background around their panels.
#include "window_fixture.hpp"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QImage picture(QWidget* widget) {
    QApplication::processEvents();
    return widget->grab().toImage();
}

// The strongest contrast between the two pictures along the widget's outer two pixels.
double edge_change(const QImage& before, const QImage& after) {
    double strongest = 1.0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const bool edge = x < 2 || y < 2 || x >= before.width() - 2 || y >= before.height() - 2;
            if (edge) {
                strongest =
                    std::max(strongest, contrast(before.pixelColor(x, y), after.pixelColor(x, y)));
            }
        }
    }
    return strongest;
}

// How strongly an entry's text (or placeholder) stands out from its own fill.
double text_contrast(const QImage& entry) {
    const QColor fill = entry.pixelColor(entry.width() - 5, entry.height() / 2);
    double strongest = 1.0;
    for (int y = 3; y < entry.height() - 3; ++y) {
        for (int x = 3; x < entry.width() - 3; ++x) {
            strongest = std::max(strongest, contrast(entry.pixelColor(x, y), fill));
        }
    }
    return strongest;
}

class WindowAppearance : public ::testing::Test {
protected:
    WindowAppearance() {
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

// The outline must contrast 3:1 with what the unfocused control shows in the same place. Buttons
// and menus show it for keyboard focus (Tab), entries whenever they hold the focus.
TEST_F(WindowAppearance, KeyboardFocusIsOutlinedVisibly) {
    const std::vector<std::pair<const char*, QWidget*>> controls = {
        {"search box", window.search_entry},
        {"source menu", window.source_menu},
        {"fetch button", window.fetch_button},
        {"export button", window.export_button},
    };
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        control->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control, Qt::Key_Tab);
        ASSERT_FALSE(control->hasFocus());
        const QImage unfocused = picture(control);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_TRUE(control->hasFocus());
        const QImage focused = picture(control);
        EXPECT_GE(edge_change(unfocused, focused), 3.0);
    }
}

TEST_F(WindowAppearance, DisabledDateEntriesLookDimmerThanEnabledOnes) {
    for (const char* text : {"", "2026-03-10"}) {
        SCOPED_TRACE(*text == '\0' ? "placeholder" : text);
        window.start_entry->setText(text);
        window.start_entry->setEnabled(true);
        const double enabled = text_contrast(picture(window.start_entry));
        window.start_entry->setEnabled(false);
        const double disabled = text_contrast(picture(window.start_entry));
        EXPECT_GE(enabled, 4.5) << "enabled text must stay readable";
        EXPECT_GE(enabled / disabled, 1.5) << enabled << " against " << disabled;
    }
}

TEST_F(WindowAppearance, BothPagesShowTheWindowsBackgroundAroundTheirPanels) {
    const QImage outside = picture(&window);
    const QColor background = outside.pixelColor(4, window.height() - 4);
    for (QWidget* page : {window.calendar_tab, window.settings_tab}) {
        window.tabs->setCurrentWidget(page);
        const QImage shown = picture(&window);
        for (const QPoint inside :
             {QPoint(3, page->height() / 2), QPoint(page->width() / 2, page->height() - 3)}) {
            const QPoint at = page->mapTo(&window, inside);
            EXPECT_EQ(shown.pixelColor(at).name().toStdString(), background.name().toStdString())
                << page->objectName().toStdString() << " at " << inside.x() << "," << inside.y();
        }
    }
    // The panels still stand apart from it.
    window.tabs->setCurrentWidget(window.settings_tab);
    const QImage settings = picture(&window);
    const QPoint panel = window.api_key_entry->mapTo(&window, QPoint(-8, 0));
    EXPECT_NE(settings.pixelColor(panel).name().toStdString(), background.name().toStdString());
}

} // namespace
} // namespace tidewell::test
