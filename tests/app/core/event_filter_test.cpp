#include "app/core/event_filter.hpp"

#include <gtest/gtest.h>
#include <string>

namespace tidewell {
namespace {

TEST(FoldSearchText, TrimsAndFoldsFully) {
    EXPECT_EQ(fold_search_text("  UsD\t"), "usd");
    EXPECT_EQ(fold_search_text("\u00A0Straße "), "strasse");
    EXPECT_EQ(fold_search_text("   "), "");
}

} // namespace
} // namespace tidewell
