/*
 * Turns the start-up messages into one status line by joining them, splitting the result into
 * words and joining those with single blanks. The cut comes last, so dropped white space does not
 * use up the limit.
 */
#include "app/window/common/startup_message.hpp"

#include "base/text/text.hpp"

namespace tidewell::window {

std::optional<std::string> startup_status_text(const std::vector<std::string>& messages) {
    if (messages.empty()) {
        return std::nullopt;
    }
    std::string joined;
    for (const auto& message : messages) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += message;
    }
    std::string collapsed;
    for (const auto& word : base::text::split_words(joined)) {
        if (!collapsed.empty()) {
            collapsed += ' ';
        }
        collapsed += word;
    }
    // The 17 characters of the prefix are not counted in the limit, so the line can reach 197 code
    // points.
    return "Startup warning: " +
           std::string(base::text::first_code_points(collapsed, STARTUP_MESSAGE_LIMIT));
}

} // namespace tidewell::window
