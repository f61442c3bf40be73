#pragma once

#include <cstddef>
#include <string>

namespace tidewell::bench {

// A calendar page of at least `min_bytes` whose calendar table holds rows of tables nested
// `depth` deep, each level a row of calendar cells whose last cell holds the next level.
std::string nested_tables_page(std::size_t min_bytes, int depth);

} // namespace tidewell::bench
