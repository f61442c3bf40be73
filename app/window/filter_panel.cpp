/*
 * Shows the impact and currency check boxes and turns their state into the filter for the loaded
 * rows. Impact boxes are made once, while currency boxes are rebuilt for each list given to
 * show_currencies(). The user's currency choices therefore live in switched_off_currencies_, which
 * outlasts the boxes and may name currencies not listed now. A user's change emits changed(), on
 * which the app renders its rows again; restoring or relisting stays silent, so the caller has to
 * render after those.
 */
#include "app/window/filter_panel.hpp"

#include "app/window/tidewell_app.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace tidewell {
namespace window {
namespace {

constexpr int CURRENCY_COLUMNS = 3;

QPushButton* small_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(46, 22);
    return button;
}

} // namespace

FilterPanel::FilterPanel(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    column->addWidget(new QLabel("Impact", this));
    column->addSpacing(4);
    auto* impact_area = new QWidget(this);
    auto* impact_grid = new QGridLayout(impact_area);
    impact_grid->setContentsMargins(0, 0, 0, 0);
    impact_grid->setHorizontalSpacing(6);
    impact_grid->setVerticalSpacing(2);
    std::vector<std::string> labels(IMPACT_LEVELS.begin(), IMPACT_LEVELS.end());
    labels.emplace_back(NOT_RATED);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* box = new QCheckBox(QString::fromStdString(labels[i]), impact_area);
        // Checked before the signal is connected, so building the panel emits nothing.
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this] { emit changed(); });
        impact_boxes_.emplace(labels[i], box);
        // Two boxes to a row: index 3 lands in row 1, column 1.
        impact_grid->addWidget(box, static_cast<int>(i) / 2, static_cast<int>(i) % 2);
    }
    column->addWidget(impact_area);

    column->addSpacing(12);
    auto* heading = new QWidget(this);
    auto* heading_row = new QHBoxLayout(heading);
    heading_row->setContentsMargins(0, 0, 0, 0);
    heading_row->setSpacing(6);
    heading_row->addWidget(new QLabel("Currency", heading), 1);
    all_currencies_button = small_button("All", heading);
    no_currencies_button = small_button("None", heading);
    heading_row->addWidget(all_currencies_button);
    heading_row->addWidget(no_currencies_button);
    connect(all_currencies_button, &QPushButton::clicked, this,
            [this] { set_all_currencies(true); });
    connect(no_currencies_button, &QPushButton::clicked, this,
            [this] { set_all_currencies(false); });
    column->addWidget(heading);
    column->addSpacing(4);

    currency_area_ = new QWidget(this);
    currency_grid_ = new QGridLayout(currency_area_);
    currency_grid_->setContentsMargins(0, 0, 0, 0);
    currency_grid_->setHorizontalSpacing(6);
    currency_grid_->setVerticalSpacing(2);
    column->addWidget(currency_area_);
    column->addStretch(1);
}

FacetFilter FilterPanel::filter() const {
    FacetFilter filter;
    // Collects the facets of the ticked boxes. With three boxes and one off it returns the other
    // two; with all on, or no boxes at all, it returns nullopt and the group does not filter. All
    // boxes off gives an empty set, which is not the same as nullopt. Comparing sizes works only
    // while facet_of gives each label a facet of its own.
    auto kept = [](const auto& boxes, auto facet_of) -> std::optional<FacetSet> {
        FacetSet on;
        for (const auto& [label, box] : boxes) {
            if (box->isChecked()) {
                on.insert(facet_of(label));
            }
        }
        if (on.size() == boxes.size()) {
            return std::nullopt;
        }
        return on;
    };
    // The label of the box for unrated rows is display text only; the filter gets an empty string
    // for it.
    filter.impacts = kept(impact_boxes_, [](const std::string& label) {
        return label == NOT_RATED ? std::string() : label;
    });
    filter.currencies = kept(currency_boxes_, [](const std::string& code) { return code; });
    return filter;
}

// Must not run from a box's own toggled signal, since it deletes the boxes, the sender among them.
// The codes must be distinct: for a repeated one, emplace would keep the first box and leave the
// second in the grid but out of the map.
void FilterPanel::show_currencies(const std::vector<std::string>& currencies) {
    for (auto& [code, box] : currency_boxes_) {
        // Deleting a widget also takes it out of its layout, so the grid is free for the new
        // boxes.
        delete box;
    }
    currency_boxes_.clear();
    for (std::size_t i = 0; i < currencies.size(); ++i) {
        const std::string& code = currencies[i];
        auto* box = new QCheckBox(QString::fromStdString(code), currency_area_);
        // Set before connecting, so a box that starts switched off does not emit changed().
        box->setChecked(!switched_off_currencies_.contains(code));
        // The code is captured by value, because the reference points into the caller's vector,
        // which may be gone when the box is toggled.
        connect(box, &QCheckBox::toggled, this, [this, code](bool on) {
            if (on) {
                switched_off_currencies_.erase(code);
            } else {
                switched_off_currencies_.insert(code);
            }
            emit changed();
        });
        // Filled row by row in the caller's order: index 4 goes to row 1, column 1.
        currency_grid_->addWidget(box, static_cast<int>(i) / CURRENCY_COLUMNS,
                                  static_cast<int>(i) % CURRENCY_COLUMNS);
        currency_boxes_.emplace(code, box);
    }
}

// "None" adds the listed currencies to those already switched off. Either button emits changed()
// once, even when no box changed.
void FilterPanel::set_all_currencies(bool on) {
    // "All" also forgets the currencies switched off that the loaded rows do not list.
    if (on) {
        switched_off_currencies_.clear();
    }
    for (auto& [code, box] : currency_boxes_) {
        // One render for the whole change, not one per box.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
        // The blocker also silences the handler that records a box's choice, so the set is updated
        // by hand here.
        if (on) {
            switched_off_currencies_.erase(code);
        } else {
            switched_off_currencies_.insert(code);
        }
    }
    emit changed();
}

QCheckBox* FilterPanel::impact_box(std::string_view label) const {
    // The maps compare with std::less<>, so a string_view is looked up without making a string.
    const auto found = impact_boxes_.find(label);
    return found == impact_boxes_.end() ? nullptr : found->second;
}

QCheckBox* FilterPanel::currency_box(std::string_view currency) const {
    const auto found = currency_boxes_.find(currency);
    return found == currency_boxes_.end() ? nullptr : found->second;
}

std::vector<std::string> FilterPanel::impacts_off() const {
    std::vector<std::string> labels;
    for (const auto& [label, box] : impact_boxes_) {
        if (!box->isChecked()) {
            labels.push_back(label);
        }
    }
    return labels;
}

// Taken from the remembered set and not from the boxes, so currencies that the loaded rows lack
// are kept in the saved view too.
std::vector<std::string> FilterPanel::currencies_off() const {
    return {switched_off_currencies_.begin(), switched_off_currencies_.end()};
}

// Works before or after show_currencies(): the set is replaced as a whole, listed boxes follow it
// now and later ones when they are made. Impact labels without a box are ignored, and impact boxes
// not named are ticked.
void FilterPanel::restore(const std::vector<std::string>& impacts_off,
                          const std::vector<std::string>& currencies_off) {
    for (auto& [label, box] : impact_boxes_) {
        const QSignalBlocker quiet(box);
        box->setChecked(std::find(impacts_off.begin(), impacts_off.end(), label) ==
                        impacts_off.end());
    }
    switched_off_currencies_ = {currencies_off.begin(), currencies_off.end()};
    for (auto& [code, box] : currency_boxes_) {
        const QSignalBlocker quiet(box);
        box->setChecked(!switched_off_currencies_.contains(code));
    }
}

std::vector<std::string> FilterPanel::listed_currencies() const {
    std::vector<std::string> codes;
    // The codes come out in the map's sorted order, which may differ from the order in the grid.
    for (const auto& [code, box] : currency_boxes_) {
        codes.push_back(code);
    }
    return codes;
}

} // namespace window

void TidewellApp::_build_filters(QBoxLayout* sidebar_column) {
    // The filters take the room below the fetch controls that is left, never room from them,
    // and scroll when it is too little.
    auto* scroll = new QScrollArea(sidebar_column->parentWidget());
    scroll->setFrameShape(QFrame::NoFrame);
    // The panel is resized with the scroll area, so it fills the width and grows as currency boxes
    // are added.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    filter_panel = new window::FilterPanel(scroll);
    filter_panel->setContentsMargins(18, 4, 18, 12);
    scroll->setWidget(filter_panel);
    // The panel's own colour shows through (setWidget turned the filling on).
    scroll->viewport()->setAutoFillBackground(false);
    filter_panel->setAutoFillBackground(false);
    sidebar_column->addWidget(scroll, 1);
    // Connected to the panel and not to single boxes, so it keeps working when the currency boxes
    // are replaced.
    connect(filter_panel, &window::FilterPanel::changed, this, [this] { _render_rows(); });
}

} // namespace tidewell
