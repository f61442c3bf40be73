#pragma once

#include <string>
#include <string_view>

namespace tidewell::launcher {

// How Qt 6 (libQt6Gui) introduces its warning that it has no fonts of its own to fall back on,
// and the sentence that closes it. The library holds the message as one format string:
//   "QFontDatabase: Cannot find font directory %s.\nNote that Qt no longer ships fonts. Deploy
//    some (from https://dejavu-fonts.github.io/ for example) or switch to fontconfig."
// Qt's default message pattern writes it either bare or, when it is logged under the font
// category "qt.qpa.fonts", behind that category name and ": ".
inline constexpr std::string_view FONT_WARNING_START = "QFontDatabase: Cannot find font directory";
inline constexpr std::string_view FONT_WARNING_CATEGORY_START =
    "qt.qpa.fonts: QFontDatabase: Cannot find font directory";
inline constexpr std::string_view FONT_WARNING_END =
    "Deploy some (from https://dejavu-fonts.github.io/ for example) or switch to fontconfig.";

// `warnings` without its first font-fallback block (from the earlier start form through the
// first end sentence behind it), the parts around it trimmed and joined by one line feed.
// Text without a start, or with a start but no end behind it, comes back trimmed and uncut.
std::string _without_font_fallback_warning(std::string_view warnings);

} // namespace tidewell::launcher
