// The scraping service's address: what passes as one, and how the settings file keeps it beside
// the key.
#include "app/core/files/scraper_address.hpp"
#include "app/core/files/settings_store.hpp"
#include "support/scratch_files.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tidewell {
namespace {
namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ScraperAddress, HttpAndHttpsAddressesOnly) {
    struct Case {
        std::string text;
        std::string address; // empty: refused
        std::string reason = {};
    };
    const Case cases[] = {
        {"https://scraper.example", "https://scraper.example"},
        {"  http://127.0.0.1:47615/ ", "http://127.0.0.1:47615"},
        {"HTTPS://Scraper.Example//", "https://Scraper.Example"},
        {"https://scraper.example/v2/", "https://scraper.example/v2"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"ftp://scraper.example", "", "it must start with http:// or https://"},
        {"scraper.example", "", "it must start with http:// or https://"},
        {"file:///etc/passwd", "", "it must start with http:// or https://"},
        {"javascript:alert(1)", "", "it must start with http:// or https://"},
        {"", "", "the address is empty"},
        {" \t ", "", "the address is empty"},
        {"https://", "", "it names no host"},
        {"https:///path", "", "it names no host"},
        {"http://[::1/x", "", "it names no host"},
        {"https://scraper example", "", "it holds white space or control characters"},
        {"https://scraper.example\n/x", "", "it holds white space or control characters"},
        {"https://scraper.example/?a=1", "", "it must not have a query (?)"},
        {"https://scraper.example#top", "", "it must not have a query (?)"},
        {"https://scraper.example\\@other.example", "", "it must not have a query (?)"},
        {"https://user:secret@scraper.example", "", "it must not carry a user name or password"},
        {"https://scraper.example:99999", "", "its port is not a number from 0 to 65535"},
        {"https://scraper.example:http", "", "its port is not a number from 0 to 65535"},
        {"https://scraper.example:", "", "its port is not a number from 0 to 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto checked = checked_scraper_address(c.text);
        if (c.address.empty()) {
            const auto* error = std::get_if<ScraperAddressError>(&checked);
            ASSERT_NE(error, nullptr) << std::get<std::string>(checked);
            EXPECT_TRUE(error->reason.starts_with(c.reason)) << error->reason;
        } else {
            const auto* address = std::get_if<std::string>(&checked);
            ASSERT_NE(address, nullptr) << std::get<ScraperAddressError>(checked).reason;
            EXPECT_EQ(*address, c.address);
        }
    }
}

TEST(SavedScraperAddress, ReadFromTheFileBesideTheKey) {
    const test::TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    struct Case {
        std::string content; // empty: no file
        std::optional<std::string> address;
        std::string error = {}; // after the path
    };
    const Case cases[] = {
        {"", std::nullopt},
        {R"({"api_key": "k"})", std::nullopt},
        {R"({"api_key": "k", "scraper_url": "https://scraper.example/"})",
         "https://scraper.example"},
        {R"({"scraper_url": " http://127.0.0.1:5 "})", "http://127.0.0.1:5"},
        {R"({"api_key": "k", "scraper_url": 5})", std::nullopt, "."},
        {R"({"api_key": "k", "scraper_url": null})", std::nullopt, "."},
        {R"({"api_key": "k", "scraper_url": "ftp://scraper.example"})", std::nullopt,
         ": it must start with http:// or https://."},
        {R"({"api_key": "k", "scraper_url": ""})", std::nullopt, ": the address is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        fs::remove(file);
        if (!c.content.empty()) {
            write_bytes(file, c.content);
        }
        if (c.error.empty()) {
            EXPECT_EQ(_load_scraper_url(file), c.address);
            continue;
        }
        try {
            (void)_load_scraper_url(file);
            ADD_FAILURE() << "no error";
        } catch (const SettingsValueError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Invalid scraping service address in " + file.string() + c.error);
        }
        // The key is read as before whatever the address holds.
        EXPECT_EQ(_load_api_key(file), "k");
    }
}

TEST(SavedScraperAddress, SavingTheKeyKeepsTheAddressAndSavingTheAddressKeepsTheKey) {
    const test::TempFolder folder;
    const fs::path file = folder.path() / "settings.json";

    // A file without an address is written as it always was.
    _save_api_key("first", file);
    EXPECT_EQ(read_bytes(file), "{\"api_key\": \"first\"}\n");

    _save_scraper_url("http://127.0.0.1:47615", file);
    EXPECT_EQ(read_bytes(file),
              "{\"api_key\": \"first\", \"scraper_url\": \"http://127.0.0.1:47615\"}\n");

    _save_api_key("second", file);
    EXPECT_EQ(read_bytes(file),
              "{\"api_key\": \"second\", \"scraper_url\": \"http://127.0.0.1:47615\"}\n");
    EXPECT_EQ(_load_api_key(file), "second");
    EXPECT_EQ(_load_scraper_url(file), "http://127.0.0.1:47615");

    // Other members still go; the address stays even where the hand that wrote it got it wrong.
    write_bytes(file, R"({"theme": "dark", "api_key": "k", "scraper_url": "gopher://x"})");
    _save_api_key("third", file);
    EXPECT_EQ(read_bytes(file), "{\"api_key\": \"third\", \"scraper_url\": \"gopher://x\"}\n");

    _save_scraper_url(std::nullopt, file);
    EXPECT_EQ(read_bytes(file), "{\"api_key\": \"third\"}\n");

    // No file yet: an address alone, with an empty key.
    fs::remove(file);
    _save_scraper_url("https://scraper.example", file);
    EXPECT_EQ(read_bytes(file),
              "{\"api_key\": \"\", \"scraper_url\": \"https://scraper.example\"}\n");
    EXPECT_EQ(_load_api_key(file), "");
}

TEST(SavedScraperAddress, AFileThatCannotBeReadIsNotReplacedByTheAddress) {
    const test::TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    for (const std::string content : {"{\"api_key\": ", "[1, 2]", "{\"api_key\": 7}"}) {
        SCOPED_TRACE(content);
        write_bytes(file, content);
        EXPECT_THROW(_save_scraper_url("https://scraper.example", file), SettingsValueError);
        EXPECT_EQ(read_bytes(file), content);
    }
}

} // namespace
} // namespace tidewell
