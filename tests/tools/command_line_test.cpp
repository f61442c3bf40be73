/*
 * Checks, through a table of arguments, how an option word is split into name and value, and how
 * trailing slashes are taken off a base address.
 */
#include "common/command_line.hpp"

#include <gtest/gtest.h>

namespace tidewell::tools {
namespace {

TEST(CommandLine, OptionWordsAndBaseAddresses) {
    struct Case {
        const char* argument;
        const char* name;
        std::optional<std::string> value;
    };
    // Only words with two leading dashes split, and at the first equals sign, so the address keeps
    // its "?a=b". "--key=" has an empty value, "--port" has none.
    const Case cases[] = {
        {"--port=8080", "--port", "8080"},
        {"--key=", "--key", ""},
        {"--url=http://h/?a=b", "--url", "http://h/?a=b"},
        {"--port", "--port", std::nullopt},
        {"-h=1", "-h=1", std::nullopt},
        {"value=with-equals", "value=with-equals", std::nullopt},
    };
    for (const Case& c : cases) {
        const OptionWord word = split_option(c.argument);
        EXPECT_EQ(word.name, c.name) << c.argument;
        EXPECT_EQ(word.value, c.value) << c.argument;
    }
    EXPECT_EQ(without_trailing_slash("http://127.0.0.1:8080//"), "http://127.0.0.1:8080");
    EXPECT_EQ(without_trailing_slash("/"), "");
    EXPECT_EQ(without_trailing_slash("http://h/a"), "http://h/a");
}

} // namespace
} // namespace tidewell::tools
