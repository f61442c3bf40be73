#pragma once

namespace tidewell {
class TidewellApp;
}

namespace tidewell::window {

// The keys that drive the sidebar and the table: the source and the time frame, "High only",
// the previous and next period, and the next release.
void install_choice_keys(TidewellApp& app);

// Moves the dates one period back (`steps` < 0) or on and fetches them: the period of the
// time frame, or of the typed dates. Nothing happens while a fetch runs or when the typed dates
// do not read.
void step_period(TidewellApp& app, int steps);

// Selects the next release in the table and scrolls to it; false when the table shows none.
bool go_to_next_release(TidewellApp& app);

} // namespace tidewell::window
