#pragma once

#include "app/core/rows/currency_choices.hpp"
#include "app/core/rows/event_facets.hpp"

#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tidewell::window {

// The sidebar's filters of the loaded rows: one check box per impact level and one for rows
// without a level, and a list of every currency kept or seen (the majors at least), each with
// its tick, with "All" and "None", and "Surprises only" with its threshold in standard
// deviations, which keeps the rows whose surprise reaches it either way. Every impact and
// currency box is on at first, "Surprises only" off. Ticking a box, pressing a button or
// changing the threshold emits `changed`. The currencies are one list widget rather than a box
// each, so that a page listing thousands of them fills it in a moment.
class FilterPanel : public QWidget {
    Q_OBJECT

public:
    // The label of the box for rows without a level.
    static constexpr std::string_view NOT_RATED = "Not rated";

    explicit FilterPanel(QWidget* parent = nullptr);

    // The choices as the rows are filtered by them; a group whose boxes are all on is left
    // unset, so that it keeps rows it has no box for (rows without a currency).
    FacetFilter filter() const;

    // Adds the currencies of newly loaded rows to the list. Those listed before keep their
    // ticks; a new one is on unless the list is narrowed and new currencies are hidden.
    // Nothing is emitted.
    void show_currencies(const std::vector<std::string>& currencies);
    void set_new_currencies(NewCurrencies policy) { new_currencies_ = policy; }
    NewCurrencies new_currencies() const { return new_currencies_; }

    // "High only": ticks High alone, or every impact box again when High alone is ticked.
    // Emits `changed` once.
    void toggle_high_only();

    // The box of an impact level (or NOT_RATED); nullptr for others.
    QCheckBox* impact_box(std::string_view label) const;
    // Whether a listed currency is ticked; nothing for a currency not listed.
    std::optional<bool> currency_ticked(std::string_view currency) const;
    // Turns a listed currency's tick over, as a click on it does; false when it is not listed.
    bool click_currency(std::string_view currency);
    std::vector<std::string> listed_currencies() const;
    QListWidget* currency_list() const { return currency_list_; }

    // The boxes switched off, for the remembered view, and setting them back (nothing emitted).
    std::vector<std::string> impacts_off() const;
    std::vector<std::string> currencies_off() const;
    std::vector<std::string> currencies_known() const { return listed_currencies(); }
    void restore(const std::vector<std::string>& impacts_off,
                 const std::vector<std::string>& currencies_off,
                 const std::vector<std::string>& currencies_known = {});
    // "Surprises only" and its threshold, for the remembered view, and setting them back
    // (nothing emitted).
    bool surprises_only() const;
    double surprise_threshold() const;
    void restore_surprises(bool only, double threshold);

    QCheckBox* surprises_only_box = nullptr;
    QDoubleSpinBox* surprise_threshold_box = nullptr;
    QPushButton* all_currencies_button = nullptr;
    QPushButton* no_currencies_button = nullptr;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_all_currencies(bool on);
    void on_currency_item_changed(QListWidgetItem* item);
    void fit_currency_list();
    void list_currencies();

    std::map<std::string, QCheckBox*, std::less<>> impact_boxes_;
    std::map<std::string, QListWidgetItem*, std::less<>> currency_items_;
    CurrencyChoices currencies_;
    NewCurrencies new_currencies_ = NewCurrencies::hidden;
    QListWidget* currency_list_ = nullptr;
};

} // namespace tidewell::window
