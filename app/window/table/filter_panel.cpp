/*
 * Builds the sidebar's filter controls and turns their state into a FacetFilter. Impact ticks live
 * in their check boxes alone, while currency ticks live twice: in currencies_, which outlasts the
 * list's items, and in the items, which list_currencies() throws away and makes again from it. A
 * click on an item reaches on_currency_item_changed(), which brings currencies_ up to date before
 * it emits changed. Code that sets many ticks at once blocks the list's signals, and so has to
 * update currencies_ itself.
 */
#include "app/window/table/filter_panel.hpp"

#include "app/window/table/surprise_threshold.hpp"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace tidewell::window {
namespace {

// Also the smallest list width that fit_currency_list() works with, so that a cell is never
// narrower than one pixel.
constexpr int CURRENCY_COLUMNS = 3;
constexpr int CURRENCY_CELL_HEIGHT = 22;
// Beyond this many lines of currencies the list scrolls inside itself.
constexpr int CURRENCY_LINES_SHOWN = 8;

QPushButton* small_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(46, 22);
    return button;
}

} // namespace

// The controls get their first values before they are connected, and list_currencies() blocks the
// list's signals, so building the panel emits no change.
FilterPanel::FilterPanel(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    column->addWidget(new QLabel("Impact", this));
    column->addSpacing(2);
    auto* impact_area = new QWidget(this);
    auto* impact_grid = new QGridLayout(impact_area);
    impact_grid->setContentsMargins(0, 0, 0, 0);
    impact_grid->setHorizontalSpacing(6);
    impact_grid->setVerticalSpacing(2);
    std::vector<std::string> labels(IMPACT_LEVELS.begin(), IMPACT_LEVELS.end());
    labels.emplace_back(NOT_RATED);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* box = new QCheckBox(QString::fromStdString(labels[i]), impact_area);
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this] { emit changed(); });
        impact_boxes_.emplace(labels[i], box);
        impact_grid->addWidget(box, static_cast<int>(i) / 2, static_cast<int>(i) % 2);
    }
    auto* surprises = new QWidget(impact_area);
    auto* surprises_row = new QHBoxLayout(surprises);
    surprises_row->setContentsMargins(0, 0, 0, 0);
    surprises_row->setSpacing(6);
    surprises_only_box = new QCheckBox("Surprises only", surprises);
    surprises_only_box->setToolTip(
        "Only the releases whose actual missed the consensus by at least this many standard "
        "deviations of their indicator's earlier misses");
    surprise_threshold_box = new QDoubleSpinBox(surprises);
    surprise_threshold_box->setRange(SURPRISE_THRESHOLD_LOWEST, SURPRISE_THRESHOLD_HIGHEST);
    surprise_threshold_box->setSingleStep(SURPRISE_THRESHOLD_STEP);
    surprise_threshold_box->setDecimals(1);
    surprise_threshold_box->setSuffix("σ");
    surprise_threshold_box->setValue(SURPRISE_THRESHOLD_DEFAULT);
    surprise_threshold_box->setAccessibleName("Surprise threshold");
    surprises_row->addWidget(surprises_only_box, 1);
    surprises_row->addWidget(surprise_threshold_box);
    connect(surprises_only_box, &QCheckBox::toggled, this, [this] { emit changed(); });
    connect(surprise_threshold_box, &QDoubleSpinBox::valueChanged, this,
            [this] { emit changed(); });
    // Under the impact boxes, in their grid: the panel still fits the window's
    // smallest size without scrolling.
    impact_grid->addWidget(surprises, static_cast<int>(labels.size() + 1) / 2, 0, 1, 2);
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

    // Laid out like a grid of check boxes: three to a line, filled line by line.
    currency_list_ = new QListWidget(this);
    currency_list_->setObjectName("currency_list");
    currency_list_->setViewMode(QListView::ListMode);
    currency_list_->setFlow(QListView::LeftToRight);
    currency_list_->setWrapping(true);
    currency_list_->setResizeMode(QListView::Adjust);
    // Lets the view measure one item instead of each of them, which matters with thousands of
    // currencies.
    currency_list_->setUniformItemSizes(true);
    currency_list_->setSelectionMode(QAbstractItemView::NoSelection);
    currency_list_->setFrameShape(QFrame::NoFrame);
    currency_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    currency_list_->setTextElideMode(Qt::ElideNone);
    currency_list_->viewport()->setAutoFillBackground(false);
    currency_list_->setStyleSheet("QListWidget { background: transparent; }");
    connect(currency_list_, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { on_currency_item_changed(item); });
    column->addWidget(currency_list_);
    // The list gets its real width only when the layout sizes it, so the cells have to be fitted
    // again at each resize.
    currency_list_->installEventFilter(this);
    list_currencies();

    column->addStretch(1);
}

bool FilterPanel::surprises_only() const {
    return surprises_only_box->isChecked();
}

double FilterPanel::surprise_threshold() const {
    return surprise_threshold_box->value();
}

// The blockers last to the end of the method, so neither write emits changed. The spin box pulls a
// threshold outside its range to the nearest bound and rounds it to one decimal.
void FilterPanel::restore_surprises(bool only, double threshold) {
    const QSignalBlocker box_quiet(surprises_only_box);
    const QSignalBlocker threshold_quiet(surprise_threshold_box);
    surprises_only_box->setChecked(only);
    surprise_threshold_box->setValue(threshold);
}

// Runs after each rebuild of the list and, through eventFilter(), after each resize. A new height
// sends the list another resize event and so leads back here; the height follows from the number
// of codes and not from the width, so the second pass sets the same one and the chain ends.
void FilterPanel::fit_currency_list() {
    const int count = static_cast<int>(currency_items_.size());
    // Rounded up: 10 codes take (10 + 2) / 3 = 4 lines, or 88 pixels and the frame. 30 codes take
    // 10 lines, so the height stops at 8 lines, or 176 pixels and the frame, and the scroll bar is
    // shown. No codes leave just the frame.
    const int lines = (count + CURRENCY_COLUMNS - 1) / CURRENCY_COLUMNS;
    const bool scrolls = lines > CURRENCY_LINES_SHOWN;
    // The scroll bar is there only when it is needed, so that it never takes the width that
    // the third column needs.
    currency_list_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAlwaysOff);
    const int frame = 2 * currency_list_->frameWidth();
    const int scroll_bar =
        scrolls ? currency_list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    // Rounding down keeps three cells within the width: 200 pixels give cells of 66, or 198 in
    // all. A cell one pixel wider would push the third currency to the next line.
    const int width = std::max(CURRENCY_COLUMNS, currency_list_->width() - frame - scroll_bar);
    currency_list_->setGridSize(QSize(width / CURRENCY_COLUMNS, CURRENCY_CELL_HEIGHT));
    currency_list_->setFixedHeight(std::min(lines, CURRENCY_LINES_SHOWN) * CURRENCY_CELL_HEIGHT +
                                   frame);
}

// The resize is only observed: the base class answers false, so the list still handles the event
// itself.
bool FilterPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == currency_list_ && event->type() == QEvent::Resize) {
        fit_currency_list();
    }
    return QWidget::eventFilter(watched, event);
}

FacetFilter FilterPanel::filter() const {
    FacetFilter filter;
    // A choice with every entry ticked keeps every row: it is left unset.
    auto kept = [](const auto& choices, auto ticked, auto facet_of) {
        // The key is named only to find its type and is never read, so an empty map does no harm
        // here.
        std::set<decltype(facet_of(choices.begin()->first)), std::less<>> on;
        for (const auto& [label, choice] : choices) {
            if (ticked(choice)) {
                on.insert(facet_of(label));
            }
        }
        // Counts on facet_of giving each label a value of its own; two labels sharing one would
        // leave the set smaller than the map even with everything ticked. With 3 of 5 entries
        // ticked the set holds 3 values. With none ticked it is empty, which is not the same as
        // unset. An empty map compares 0 with 0 and stays unset.
        return on.size() == choices.size() ? std::nullopt : std::optional(std::move(on));
    };
    filter.impacts = kept(
        impact_boxes_, [](const QCheckBox* box) { return box->isChecked(); },
        [](const std::string& label) {
            // The extra box stands for rows whose impact is none, so its label is mapped here
            // instead of being looked up as a level.
            return label == NOT_RATED ? Impact::none : impact_labelled(label);
        });
    filter.currencies = kept(
        currency_items_,
        [](const QListWidgetItem* item) { return item->checkState() == Qt::Checked; },
        [](const std::string& code) { return code; });
    if (surprises_only_box->isChecked()) {
        filter.surprise_at_least = surprise_threshold_box->value();
    }
    return filter;
}

void FilterPanel::show_currencies(const std::vector<std::string>& currencies) {
    // The list is built again only when see() returns something, so a fetch that brings nothing
    // new leaves the items and the scroll position alone.
    if (!currencies_.see(currencies, new_currencies_).empty()) {
        list_currencies();
    }
}

// clear() deletes the items, so currency_items_ has to be emptied and filled along with it. No
// item pointer may be kept across a call to this method.
void FilterPanel::list_currencies() {
    const QSignalBlocker quiet(currency_list_);
    currency_list_->setUpdatesEnabled(false);
    currency_list_->clear();
    currency_items_.clear();
    for (const std::string& code : currencies_.known) {
        auto* item = new QListWidgetItem(QString::fromStdString(code));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The tick comes from currencies_.off, since the old items are gone by now. It is set
        // before the item joins the list, while there is no list to report the change.
        item->setCheckState(currencies_.off.contains(code) ? Qt::Unchecked : Qt::Checked);
        currency_list_->addItem(item);
        currency_items_.emplace(code, item);
    }
    currency_list_->setUpdatesEnabled(true);
    fit_currency_list();
}

// The code is read back from the item's text, so that text has to stay the bare currency code. The
// tick's state is written rather than turned over, so a second signal for the same state changes
// nothing in currencies_.off.
void FilterPanel::on_currency_item_changed(QListWidgetItem* item) {
    const std::string code = item->text().toStdString();
    if (item->checkState() == Qt::Checked) {
        currencies_.off.erase(code);
    } else {
        currencies_.off.insert(code);
    }
    emit changed();
}

void FilterPanel::set_all_currencies(bool on) {
    if (on) {
        // Empties the whole set, so a code held there without an item is switched on too.
        currencies_.off.clear();
    }
    {
        // One render for the whole change, not one per currency.
        const QSignalBlocker quiet(currency_list_);
        for (auto& [code, item] : currency_items_) {
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            if (!on) {
                // on_currency_item_changed() does not run while the signals are blocked, so the
                // codes are recorded here. Without this the next list_currencies() would tick them
                // again.
                currencies_.off.insert(code);
            }
        }
    }
    currency_list_->viewport()->update();
    // Emitted even when the ticks already stood this way.
    emit changed();
}

void FilterPanel::toggle_high_only() {
    const std::string_view high = IMPACT_LEVELS.front();
    // Read before any box changes. With five boxes, four off and High on means that High stands
    // alone, and all are ticked again; four off with another box on leads to High alone. The
    // constructor makes a box for each entry of IMPACT_LEVELS, so the lookup of the first one
    // finds its box.
    const bool high_only = impacts_off().size() == impact_boxes_.size() - 1 &&
                           impact_boxes_.find(high)->second->isChecked();
    for (auto& [label, box] : impact_boxes_) {
        const QSignalBlocker quiet(box);
        box->setChecked(high_only || label == high);
    }
    emit changed();
}

QCheckBox* FilterPanel::impact_box(std::string_view label) const {
    // The map's std::less<> comparison lets a string_view be looked up without making a
    // std::string.
    const auto found = impact_boxes_.find(label);
    return found == impact_boxes_.end() ? nullptr : found->second;
}

std::optional<bool> FilterPanel::currency_ticked(std::string_view currency) const {
    const auto found = currency_items_.find(currency);
    if (found == currency_items_.end()) {
        return std::nullopt;
    }
    return found->second->checkState() == Qt::Checked;
}

bool FilterPanel::click_currency(std::string_view currency) {
    const auto found = currency_items_.find(currency);
    if (found == currency_items_.end()) {
        return false;
    }
    QListWidgetItem* item = found->second;
    // The list's signals are not blocked here, so the new tick passes through
    // on_currency_item_changed(), and changed is emitted before this method returns.
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    return true;
}

// The labels come in the map's order, sorted by their text, not in the order of the boxes on
// screen.
std::vector<std::string> FilterPanel::impacts_off() const {
    std::vector<std::string> labels;
    for (const auto& [label, box] : impact_boxes_) {
        if (!box->isChecked()) {
            labels.push_back(label);
        }
    }
    return labels;
}

std::vector<std::string> FilterPanel::currencies_off() const {
    // Read from currencies_ and not from the items, so a code that is off without being listed is
    // kept as well.
    return {currencies_.off.begin(), currencies_.off.end()};
}

void FilterPanel::restore(const std::vector<std::string>& impacts_off,
                          const std::vector<std::string>& currencies_off,
                          const std::vector<std::string>& currencies_known) {
    // A box not named in `impacts_off` is ticked, and a label that has no box is passed over.
    for (auto& [label, box] : impact_boxes_) {
        const QSignalBlocker quiet(box);
        box->setChecked(std::find(impacts_off.begin(), impacts_off.end(), label) ==
                        impacts_off.end());
    }
    // The currencies listed so far stay listed: a fetch may have shown them already.
    std::vector<std::string> known = listed_currencies();
    known.insert(known.end(), currencies_known.begin(), currencies_known.end());
    // Replaces the ticks as a whole: a listed currency's present tick counts for nothing against
    // `currencies_off`. The policy for new currencies is held apart in new_currencies_ and stays.
    currencies_ = CurrencyChoices(known, currencies_off);
    list_currencies();
}

std::vector<std::string> FilterPanel::listed_currencies() const {
    std::vector<std::string> codes;
    for (const auto& [code, item] : currency_items_) {
        codes.push_back(code);
    }
    return codes;
}

} // namespace tidewell::window
