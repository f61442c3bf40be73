#include "app/core/fetch/row_pairing.hpp"

#include "app/core/rows/event_country.hpp"
#include "app/core/rows/event_names.hpp"
#include "app/core/zones/release_moment.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace tidewell {
namespace {

using namespace std::chrono;

// What a row is matched by besides its name.
struct MatchTiming {
    std::optional<sys_seconds> release;
    std::optional<sys_days> untimed_day; // no clock time, written for this date
};

MatchTiming match_timing(const EventRow& row) {
    const RowTiming timing = row_timing(row);
    if (timing.release) {
        return {timing.release, std::nullopt};
    }
    if (!timing.clock_time && row._date) {
        return {std::nullopt, sys_days{*row._date}};
    }
    return {};
}

// Rows are looked up by currency and, for timed rows, the minute of release; for rows without
// a clock time, the day.
using BucketKey = std::tuple<std::string_view, bool, long long>;

std::optional<BucketKey> bucket_key(std::string_view currency, const MatchTiming& timing,
                                    long long minute_offset = 0) {
    if (currency.empty()) {
        return std::nullopt;
    }
    if (timing.release) {
        const long long minute = floor<minutes>(*timing.release).time_since_epoch().count();
        return BucketKey{currency, true, minute + minute_offset};
    }
    if (timing.untimed_day) {
        return BucketKey{currency, false, timing.untimed_day->time_since_epoch().count()};
    }
    return std::nullopt;
}

// The seconds between two releases; 0 for rows without a clock time.
long long release_distance(const MatchTiming& a, const MatchTiming& b) {
    if (a.release && b.release) {
        return std::chrono::abs(*a.release - *b.release).count();
    }
    return 0;
}

bool same_time(const MatchTiming& a, const MatchTiming& b) {
    if (a.release && b.release) {
        return std::chrono::abs(*a.release - *b.release) <= minutes{1};
    }
    return a.untimed_day && b.untimed_day && *a.untimed_day == *b.untimed_day;
}

// Rows alike in everything pairing looks at: currency, exact release (or untimed day),
// country and name words. Such rows are interchangeable but for their order.
using GroupKey = std::tuple<std::string_view, bool, long long, std::string_view, std::string>;

struct RowGroup {
    std::string_view currency;
    MatchTiming timing;
    std::optional<CountryCode> country;
    std::vector<NameWord> words;
    std::string name; // the words' texts, one spelling of the name
    std::vector<std::size_t> rows;
};

std::string name_key(const std::vector<NameWord>& words) {
    std::string key;
    for (const NameWord& word : words) {
        key += word.text;
        key += '\n';
    }
    return key;
}

// Groups rows alike in what pairing looks at; rows that can never pair (no currency, no
// timing) are left out. Each group's rows are in ascending order.
template <typename CountryOf>
std::vector<RowGroup> group_rows(const std::vector<EventRow>& rows, CountryOf country_of) {
    std::vector<RowGroup> groups;
    std::map<GroupKey, std::size_t> index;
    std::unordered_map<std::string_view, std::vector<NameWord>> words_of_name;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const EventRow& row = rows[r];
        const MatchTiming timing = match_timing(row);
        if (!bucket_key(row.currency, timing)) {
            continue;
        }
        auto words = words_of_name.find(row.event);
        if (words == words_of_name.end()) {
            words = words_of_name.emplace(row.event, name_words(row.event)).first;
        }
        const std::optional<CountryCode> country = country_of(row);
        const bool timed = timing.release.has_value();
        const long long moment = timed ? timing.release->time_since_epoch().count()
                                       : timing.untimed_day->time_since_epoch().count();
        std::string name = name_key(words->second);
        GroupKey key{row.currency, timed, moment, country.value_or(""), name};
        const auto [at, added] = index.try_emplace(std::move(key), groups.size());
        if (added) {
            groups.push_back({row.currency, timing, country, words->second, std::move(name), {}});
        }
        groups[at->second].rows.push_back(r);
    }
    return groups;
}

// The widget groups of one currency and minute (or untimed day), by name and by word.
struct Bucket {
    std::map<std::string, std::vector<std::size_t>, std::less<>> by_name;
    std::map<std::string, std::vector<std::size_t>, std::less<>> by_word;
};

std::map<BucketKey, Bucket> widget_buckets(const std::vector<RowGroup>& groups) {
    std::map<BucketKey, Bucket> buckets;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const RowGroup& group = groups[g];
        Bucket& bucket = buckets[*bucket_key(group.currency, group.timing)];
        bucket.by_name[group.name].push_back(g);
        for (std::size_t w = 0; w < group.words.size(); ++w) {
            // The words are sorted: a repeated word is indexed once.
            if (w == 0 || group.words[w].text != group.words[w - 1].text) {
                bucket.by_word[group.words[w].text].push_back(g);
            }
        }
    }
    return buckets;
}

struct GroupCandidate {
    std::size_t group; // among the widget groups
    double similarity;
    long long distance; // seconds between the releases
};

class CandidateSearch {
public:
    explicit CandidateSearch(const std::vector<RowGroup>& widget_groups)
        : widget_groups_(widget_groups)
        , buckets_(widget_buckets(widget_groups))
        , weighed_in_(widget_groups.size(), NONE) {}

    // The widget groups a site group may pair with, best first, at most MAX_PAIR_CANDIDATES.
    std::vector<GroupCandidate> find(const RowGroup& site, std::size_t site_group) {
        std::vector<const Bucket*> near;
        // A release within a minute lies in the same minute or in one of its neighbours.
        const long long reach = site.timing.release ? 1 : 0;
        for (const long long offset : {0LL, -1LL, 1LL}) {
            if (offset < -reach || offset > reach) {
                continue;
            }
            if (const auto bucket = buckets_.find(*bucket_key(site.currency, site.timing, offset));
                bucket != buckets_.end()) {
                near.push_back(&bucket->second);
            }
        }
        std::vector<GroupCandidate> found;
        std::size_t weighed = 0;
        auto weigh = [&](std::size_t g) {
            if (weighed_in_[g] == site_group) {
                return;
            }
            weighed_in_[g] = site_group;
            ++weighed;
            const RowGroup& widget = widget_groups_[g];
            if (!same_time(site.timing, widget.timing) ||
                (site.country && widget.country && *site.country != *widget.country)) {
                return;
            }
            const double similarity = name_similarity(site.words, widget.words);
            if (similarity >= SAME_EVENT_SIMILARITY) {
                found.push_back({g, similarity, release_distance(site.timing, widget.timing)});
            }
        };
        // The same name first: it is the closest there is.
        for (const Bucket* bucket : near) {
            if (const auto same = bucket->by_name.find(site.name); same != bucket->by_name.end()) {
                std::for_each(same->second.begin(), same->second.end(), weigh);
            }
        }
        // Then names sharing a word, the rarest words first: they tell names apart best.
        for (const Bucket* bucket : near) {
            std::vector<const std::vector<std::size_t>*> postings;
            for (const NameWord& word : site.words) {
                if (const auto with = bucket->by_word.find(word.text);
                    with != bucket->by_word.end() &&
                    std::find(postings.begin(), postings.end(), &with->second) == postings.end()) {
                    postings.push_back(&with->second);
                }
            }
            std::stable_sort(postings.begin(), postings.end(),
                             [](const auto* a, const auto* b) { return a->size() < b->size(); });
            for (const auto* posting : postings) {
                for (const std::size_t g : *posting) {
                    if (weighed >= NAMES_WEIGHED_PER_ROW) {
                        break;
                    }
                    weigh(g);
                }
            }
        }
        std::sort(
            found.begin(), found.end(), [&](const GroupCandidate& a, const GroupCandidate& b) {
                return std::tuple(-a.similarity, a.distance, widget_groups_[a.group].rows.front()) <
                       std::tuple(-b.similarity, b.distance, widget_groups_[b.group].rows.front());
            });
        if (found.size() > MAX_PAIR_CANDIDATES) {
            found.resize(MAX_PAIR_CANDIDATES);
        }
        return found;
    }

private:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    const std::vector<RowGroup>& widget_groups_;
    std::map<BucketKey, Bucket> buckets_;
    std::vector<std::size_t> weighed_in_; // the site group a widget group was last weighed for
};

std::vector<RowGroup> site_groups(const std::vector<EventRow>& rows) {
    return group_rows(
        rows, [](const EventRow& row) { return country_of_event(row.event, row.currency); });
}

std::vector<RowGroup> widget_groups(const std::vector<EventRow>& rows) {
    return group_rows(rows, [](const EventRow& row) { return country_named(row.country); });
}

// The candidates of every site group, by group.
std::vector<std::vector<GroupCandidate>> group_candidates(const std::vector<RowGroup>& sites,
                                                          const std::vector<RowGroup>& widgets) {
    CandidateSearch search(widgets);
    std::vector<std::vector<GroupCandidate>> candidates;
    candidates.reserve(sites.size());
    for (std::size_t s = 0; s < sites.size(); ++s) {
        candidates.push_back(search.find(sites[s], s));
    }
    return candidates;
}

} // namespace

std::vector<std::vector<PairCandidate>> pair_candidates(const std::vector<EventRow>& site_rows,
                                                        const std::vector<EventRow>& widget_rows) {
    const std::vector<RowGroup> sites = site_groups(site_rows);
    const std::vector<RowGroup> widgets = widget_groups(widget_rows);
    const auto candidates = group_candidates(sites, widgets);
    std::vector<std::vector<PairCandidate>> by_row(site_rows.size());
    for (std::size_t s = 0; s < sites.size(); ++s) {
        for (const std::size_t row : sites[s].rows) {
            for (const GroupCandidate& candidate : candidates[s]) {
                by_row[row].push_back(
                    {widgets[candidate.group].rows.front(), candidate.similarity});
            }
        }
    }
    return by_row;
}

std::vector<RowPair> pair_rows(const std::vector<EventRow>& site_rows,
                               const std::vector<EventRow>& widget_rows) {
    const std::vector<RowGroup> sites = site_groups(site_rows);
    const std::vector<RowGroup> widgets = widget_groups(widget_rows);
    const auto candidates = group_candidates(sites, widgets);

    struct Candidate {
        std::size_t site; // row
        GroupCandidate widget;
    };
    std::vector<Candidate> all;
    for (std::size_t s = 0; s < sites.size(); ++s) {
        for (const std::size_t row : sites[s].rows) {
            for (const GroupCandidate& candidate : candidates[s]) {
                all.push_back({row, candidate});
            }
        }
    }
    auto rank = [](const Candidate& c) {
        return std::tuple(-c.widget.similarity, c.widget.distance, c.site);
    };
    std::sort(all.begin(), all.end(), [&](const Candidate& a, const Candidate& b) {
        return std::tuple_cat(rank(a), std::tuple(widgets[a.widget.group].rows.front())) <
               std::tuple_cat(rank(b), std::tuple(widgets[b.widget.group].rows.front()));
    });

    // A group's rows pair in their order: the next one not yet paired.
    std::vector<std::size_t> next_row(widgets.size(), 0);
    std::vector<bool> site_taken(site_rows.size());
    std::vector<RowPair> pairs;
    for (auto run = all.begin(); run != all.end();) {
        // Candidates that rank alike: the widget row of the lowest index wins.
        const auto run_end =
            std::find_if(run, all.end(), [&](const Candidate& c) { return rank(c) != rank(*run); });
        if (!site_taken[run->site]) {
            std::optional<std::size_t> best;
            for (auto c = run; c != run_end; ++c) {
                const RowGroup& group = widgets[c->widget.group];
                const std::size_t at = next_row[c->widget.group];
                if (at < group.rows.size() &&
                    (!best || group.rows[at] < widgets[*best].rows[next_row[*best]])) {
                    best = c->widget.group;
                }
            }
            if (best) {
                const std::size_t widget_row = widgets[*best].rows[next_row[*best]++];
                site_taken[run->site] = true;
                pairs.push_back({run->site, widget_row, run->widget.similarity});
            }
        }
        run = run_end;
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const RowPair& a, const RowPair& b) { return a.site < b.site; });
    return pairs;
}

} // namespace tidewell
