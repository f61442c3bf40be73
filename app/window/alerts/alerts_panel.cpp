// The "Alerts" panel of the Settings page: the High impact rule and its currencies, how long
// before a release its alert comes, and whether closing the window keeps Tidewell in the tray.
#include "app/core/alerts/alert_rules.hpp"
#include "app/window/alerts/alerts_controller.hpp"
#include "app/window/common/layout_helpers.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <algorithm>

namespace tidewell::window {
namespace {

// Gives the singular for exactly 1 and the plural otherwise: 5 reads "5 minutes before".
QString lead_label(int minutes) {
    return minutes == 1 ? QString("1 minute before") : QString("%1 minutes before").arg(minutes);
}

// "usd, eur gbp" gives USD, EUR and GBP.
std::vector<std::string> currency_codes(const QString& text) {
    std::vector<std::string> codes;
    // Commas, semicolons and white space separate codes in runs, and empty parts are dropped, so
    // ", usd ;" gives only USD and blank text gives an empty list.
    for (const QString& item : text.split(QRegularExpression("[,;\\s]+"), Qt::SkipEmptyParts)) {
        std::string code = item.toUpper().toStdString();
        // Compared after upper-casing, so "eur, USD, EUR" gives EUR, USD: the first mention sets
        // the place.
        if (std::ranges::find(codes, code) == codes.end()) {
            codes.push_back(std::move(code));
        }
    }
    return codes;
}

QString codes_text(const std::vector<std::string>& codes) {
    QStringList texts;
    for (const std::string& code : codes) {
        texts << QString::fromStdString(code);
    }
    return texts.join(", ");
}

} // namespace

// Fills each widget from alerts_ first and connects the handlers last, so showing the stored
// values does not run set_rules. tray_icon is looked at once, here, so it has to be decided before
// this call.
void AlertsController::build_settings(QVBoxLayout& panels) {
    QGridLayout* grid = add_settings_panel(&panels, "alerts_panel");
    QWidget* panel = grid->parentWidget();

    auto* title = new QLabel("Alerts", panel);
    title->setFont(pixel_font(16, true));
    grid->addWidget(title, 0, 0);
    auto* hint = new QLabel("Watch a row with Ctrl+B or \"Alert me\" in its context menu.", panel);
    hint->setWordWrap(true);
    grid->addWidget(hint, 0, 1);

    high_box = new QCheckBox("Alert for every High impact release", panel);
    high_box->setChecked(alerts_.rules.high_impact);
    grid->addWidget(high_box, 1, 0, 1, 2);

    auto* currencies_label = new QLabel("... in these currencies", panel);
    grid->addWidget(currencies_label, 2, 0);
    currencies_entry = new QLineEdit(codes_text(alerts_.rules.currencies), panel);
    currencies_entry->setPlaceholderText("All currencies, or codes such as USD, EUR");
    currencies_entry->setAccessibleName("Alert currencies");
    currencies_label->setBuddy(currencies_entry);
    grid->addWidget(currencies_entry, 2, 1);

    auto* lead_label_widget = new QLabel("Alert before a release", panel);
    grid->addWidget(lead_label_widget, 3, 0);
    lead_menu = new QComboBox(panel);
    for (const int minutes : ALERT_LEADS) {
        lead_menu->addItem(lead_label(minutes), minutes);
    }
    // The entries carry plain ints, hence the cast before the search. A lead that is not in
    // ALERT_LEADS gives index -1, which leaves the menu without a selection.
    lead_menu->setCurrentIndex(
        lead_menu->findData(static_cast<int>(alert_lead(alerts_.rules).count())));
    lead_label_widget->setBuddy(lead_menu);
    grid->addWidget(lead_menu, 3, 1);

    keep_in_tray_box = new QCheckBox("Keep Tidewell in the tray when the window is closed", panel);
    keep_in_tray_box->setChecked(alerts_.keep_in_tray);
    // Without a tray only the box is disabled; the stored keep_in_tray value stays as it is and
    // still shows as the check mark.
    if (tray_icon == nullptr) {
        keep_in_tray_box->setEnabled(false);
        keep_in_tray_box->setToolTip("This desktop shows no tray.");
    }
    grid->addWidget(keep_in_tray_box, 4, 0, 1, 2);

    connect(high_box, &QCheckBox::toggled, this, [this](bool on) {
        // Edits a copy, so alerts_.rules still holds the old rules when set_rules receives the new
        // ones.
        AlertSettings rules = alerts_.rules;
        rules.high_impact = on;
        set_rules(std::move(rules));
    });
    connect(currencies_entry, &QLineEdit::editingFinished, this, [this] {
        AlertSettings rules = alerts_.rules;
        rules.currencies = currency_codes(currencies_entry->text());
        // The entry shows what was understood: "usd;eur usd" becomes "USD, EUR". setText does not
        // emit editingFinished, so this does not run the handler again.
        currencies_entry->setText(codes_text(rules.currencies));
        // Return emits the signal even when nothing was edited, so equal rules stop here.
        if (rules != alerts_.rules) {
            set_rules(std::move(rules));
        }
    });
    // activated comes from the user's choice only, not from setCurrentIndex.
    connect(lead_menu, &QComboBox::activated, this, [this](int index) {
        AlertSettings rules = alerts_.rules;
        rules.lead_minutes = lead_menu->itemData(index).toInt();
        set_rules(std::move(rules));
    });
    connect(keep_in_tray_box, &QCheckBox::toggled, this, [this](bool on) {
        // The flag lies outside the rules: it is stored first, then set_rules runs with the rules
        // unchanged.
        alerts_.keep_in_tray = on;
        set_rules(alerts_.rules);
    });
}

} // namespace tidewell::window
