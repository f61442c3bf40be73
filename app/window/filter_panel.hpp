#pragma once

#include "app/core/event_facets.hpp"

#include <QWidget>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QGridLayout;
class QPushButton;

namespace tidewell::window {

// The sidebar's filters of the loaded rows: one check box per impact level and one for rows
// without a level, and one per currency of the loaded rows with "All" and "None". Every box is
// on at first. Ticking a box or pressing a button emits `changed`.
class FilterPanel : public QWidget {
    Q_OBJECT

public:
    // The label of the box for rows without a level.
    static constexpr std::string_view NOT_RATED = "Not rated";

    explicit FilterPanel(QWidget* parent = nullptr);

    // The choices as the rows are filtered by them; a group whose boxes are all on is left
    // unset, so that it keeps rows it has no box for (rows without a currency).
    FacetFilter filter() const;

    // Lists the currencies of newly loaded rows. They are on, except those the user switched
    // off before; nothing is emitted.
    void show_currencies(const std::vector<std::string>& currencies);

    // The box of an impact level (or NOT_RATED), of a listed currency; nullptr for others.
    QCheckBox* impact_box(std::string_view label) const;
    QCheckBox* currency_box(std::string_view currency) const;
    std::vector<std::string> listed_currencies() const;

    // The boxes switched off, for the remembered view, and setting them back (nothing emitted).
    std::vector<std::string> impacts_off() const;
    std::vector<std::string> currencies_off() const;
    void restore(const std::vector<std::string>& impacts_off,
                 const std::vector<std::string>& currencies_off);

    QPushButton* all_currencies_button = nullptr;
    QPushButton* no_currencies_button = nullptr;

signals:
    void changed();

private:
    void set_all_currencies(bool on);

    std::map<std::string, QCheckBox*, std::less<>> impact_boxes_;
    std::map<std::string, QCheckBox*, std::less<>> currency_boxes_;
    std::set<std::string, std::less<>> switched_off_currencies_;
    QWidget* currency_area_ = nullptr;
    QGridLayout* currency_grid_ = nullptr;
};

} // namespace tidewell::window
