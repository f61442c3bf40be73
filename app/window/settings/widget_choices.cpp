// FX Street's choices on the Settings page: the currencies its rows are kept in and the zone the
// widget is asked to write its times in. Both reach the widget client as a fetch starts, so a
// choice made while a fetch runs holds from the next one.
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/widget_time_zones.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/common/layout_helpers.hpp"
#include "base/clock.hpp"
#include "quillon/quillon.hpp"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace tidewell::window {
namespace {

QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* row_title(const char* text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setFont(pixel_font(16, true));
    return title;
}

const WidgetCurrencyChoice* currency_choice(std::string_view key) {
    const auto found = std::ranges::find(WIDGET_CURRENCY_CHOICES, key, &WidgetCurrencyChoice::key);
    return found != WIDGET_CURRENCY_CHOICES.end() ? &*found : nullptr;
}

} // namespace

void DisplayChoices::_build_widget_choices(QVBoxLayout* settings_panels) {
    QGridLayout* grid = add_settings_panel(settings_panels, "widget_panel");
    QWidget* panel = grid->parentWidget();

    grid->addWidget(row_title("FX Street currencies", panel), 0, 0);
    widget_currencies_menu = new QComboBox(panel);
    for (const WidgetCurrencyChoice& choice : WIDGET_CURRENCY_CHOICES) {
        widget_currencies_menu->addItem(qt_text(choice.label), qt_text(choice.key));
    }
    widget_currencies_menu->setToolTip(
        "The eight majors: USD, EUR, GBP, JPY, AUD, CAD, CHF and NZD. Used from the next fetch.");
    grid->addWidget(widget_currencies_menu, 0, 1);
    connect(widget_currencies_menu, &QComboBox::activated, this, [this](int index) {
        _set_widget_currencies(widget_currencies_menu->itemData(index).toString().toStdString());
    });

    grid->addWidget(row_title("FX Street times in", panel), 1, 0);
    widget_time_zone_menu = new QComboBox(panel);
    widget_time_zone_menu->setEditable(true);
    widget_time_zone_menu->setInsertPolicy(QComboBox::NoInsert);
    widget_time_zone_menu->setMaxVisibleItems(16);
    const auto now = base::clock::utc_now();
    QStringList labels;
    for (const WidgetTimeZone& zone : widget_time_zones()) {
        labels << QString::fromStdString(widget_time_zone_label(zone, now));
        widget_time_zone_menu->addItem(labels.back(), QString::fromStdString(zone.windows_name));
    }
    auto* completer = new QCompleter(labels, widget_time_zone_menu);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    widget_time_zone_menu->setCompleter(completer);
    // The lists show whole labels, however narrow the entry.
    const int label_width = widget_time_zone_menu->view()->sizeHintForColumn(0) + 32;
    widget_time_zone_menu->view()->setMinimumWidth(label_width);
    completer->popup()->setMinimumWidth(label_width);
    widget_time_zone_menu->setToolTip("The zone FX Street writes its times in, from the next "
                                      "fetch. Type to search the zones.");
    grid->addWidget(widget_time_zone_menu, 1, 1);

    // An entry picked from the list or the search, or a Windows zone name or IANA zone typed and
    // confirmed; any other text goes back to the current choice.
    auto take = [this](const QString& typed) {
        const int listed = widget_time_zone_menu->findText(typed.trimmed(), Qt::MatchFixedString);
        if (listed >= 0) {
            _set_widget_time_zone(widget_time_zone_menu->itemData(listed).toString().toStdString());
        } else if (const auto zone = widget_time_zone_named(typed.toStdString())) {
            _set_widget_time_zone(zone->windows_name);
        } else {
            _set_widget_time_zone(_widget_time_zone);
        }
    };
    connect(widget_time_zone_menu, &QComboBox::activated, this,
            [this, take](int index) { take(widget_time_zone_menu->itemText(index)); });
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, take);
    connect(widget_time_zone_menu->lineEdit(), &QLineEdit::editingFinished, this,
            [this, take] { take(widget_time_zone_menu->currentText()); });

    _set_widget_currencies(_widget_currencies);
    _set_widget_time_zone(_widget_time_zone);
}

void DisplayChoices::_set_widget_currencies(std::string_view key) {
    const WidgetCurrencyChoice* choice = currency_choice(key);
    if (choice == nullptr) {
        return;
    }
    if (widget_currencies_menu != nullptr) {
        widget_currencies_menu->setCurrentIndex(widget_currencies_menu->findData(qt_text(key)));
    }
    if (key == _widget_currencies) {
        return;
    }
    _widget_currencies = key;
    emit view_changed();
}

void DisplayChoices::_set_widget_time_zone(std::string_view windows_name) {
    const int index = widget_time_zone_menu != nullptr
                          ? widget_time_zone_menu->findData(qt_text(windows_name))
                          : -1;
    if (index < 0) {
        return;
    }
    // Also when the index stays: the entry may hold a search that found nothing.
    widget_time_zone_menu->setCurrentIndex(index);
    widget_time_zone_menu->setEditText(widget_time_zone_menu->itemText(index));
    // A label wider than the entry shows its start, the Windows name.
    widget_time_zone_menu->lineEdit()->setCursorPosition(0);
    if (windows_name == _widget_time_zone) {
        return;
    }
    _widget_time_zone = windows_name;
    emit view_changed();
}

void DisplayChoices::apply_widget_choices(quillon::Quillon& client) const {
    const WidgetCurrencyChoice* choice = currency_choice(_widget_currencies);
    client.all_currencies(choice != nullptr && choice->all_currencies);
    client.timezone(_widget_time_zone);
}

} // namespace tidewell::window
