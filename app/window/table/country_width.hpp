#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::window {

class LoadedRows;

// The width the loaded rows' country names need in a font: measured once per set of rows and
// font, since the table's columns are fitted again at every heading click and resize.
class CountryWidth {
public:
    // The widest name's advance; none when no rows are loaded.
    std::optional<int> widest(const LoadedRows& rows, const QFont& font);

private:
    std::optional<std::uint64_t> version_;
    QString font_key_;
    std::optional<int> widest_;
};

} // namespace tidewell::window
