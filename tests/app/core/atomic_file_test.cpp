// The one save helper: a symbolic link to a regular file is followed, anything else that is
// not a regular file is left alone.
#include "app/core/files/atomic_file.hpp"
#include "support/scratch_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace tidewell {
namespace {

namespace fs = std::filesystem;
std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // An empty file inserts nothing into the stream, and neither does a file that could not be
    // opened, so both read back as an empty string. Comparing with text that is not empty
    // therefore also proves the file exists.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order; sorting lets two listings of one folder be compared
    // with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// What a save must never replace nor write into. Only things made in the test's own folder: a
// node with /dev/null's numbers stands for a device (made where the system allows it).
struct Target {
    std::string name;
    std::function<bool(const fs::path&)> make; // false: cannot be made here
    fs::file_type type;
};

const std::vector<Target>& targets() {
    // Built once, on the first call, and kept for the rest of the run, so the returned reference
    // stays valid.
    static const std::vector<Target> all = {
        {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         fs::file_type::fifo},
        {"a device",
         [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
         fs::file_type::character},
        {"a socket",
         [](const fs::path& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
             // bind creates the node at p. Closing the descriptor does not remove that name, so a
             // socket file stays there for the test to aim at.
             const bool bound =
                 ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         },
         fs::file_type::socket},
        {"a folder", [](const fs::path& p) { return fs::create_directory(p); },
         fs::file_type::directory},
    };
    return all;
}

TEST(ReplaceFile, RefusesWhatIsNotARegularFileDirectlyOrThroughLinks) {
    for (const Target& target : targets()) {
        SCOPED_TRACE(target.name);
        test::TempFolder folder;
        // Links and node live in separate folders, so a stray file left beside either one shows in
        // its own listing.
        test::TempFolder elsewhere;
        const fs::path thing = elsewhere.path() / "thing";
        // A node the system will not create, as a device without the needed privilege, is reported
        // and passed over, so the other kinds are still tested.
        if (!target.make(thing)) {
            std::cout << "skipped " << target.name << ": " << std::strerror(errno) << "\n";
            continue;
        }
        const fs::path link = folder.path() / "settings.json";
        const fs::path second_link = folder.path() / "link_to_link";
        fs::create_symlink(thing, second_link);
        fs::create_symlink("link_to_link", link); // relative, through another link
        // Taken before the first save attempt: the comparison at the end catches a file left
        // behind as well as a name that vanished.
        const auto names_here = names_in(folder.path());
        const auto names_there = names_in(elsewhere.path());

        // The same node is reached through two links, through one link and directly.
        for (const fs::path& path : {link, second_link, thing}) {
            try {
                replace_file(path, "{\"api_key\": \"k\"}\n");
                // Reached only when replace_file returns normally; the failure is recorded and the
                // loop goes on to the next path.
                ADD_FAILURE() << path << " was written";
            } catch (const FileIoError& error) {
                const std::string text = error.what();
                // rfind from position 0 can match only at the start, so this is a prefix test: the
                // message must open with the path as the caller gave it.
                EXPECT_EQ(text.rfind("Not a regular file: " + path.string(), 0), 0u) << text;
                // Through a link the message must also name the end of the chain: for
                // settings.json that is thing, not link_to_link.
                if (path != thing) {
                    EXPECT_NE(text.find("a link to " + thing.string()), std::string::npos) << text;
                }
            }
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::is_symlink(second_link));
        // symlink_status does not follow links, so a node replaced by a link would fail here just
        // as one replaced by a regular file.
        EXPECT_EQ(fs::symlink_status(thing).type(), target.type);
        EXPECT_EQ(names_in(folder.path()), names_here);
        EXPECT_EQ(names_in(elsewhere.path()), names_there);
    }
}

TEST(ReplaceFile, FollowsALinkToARegularFileOrToANewOne) {
    test::TempFolder folder;
    test::TempFolder elsewhere;
    const fs::path target = elsewhere.path() / "kept.json";
    // The temporary stream closes at the end of the statement, so the old text is in the file
    // before the save.
    std::ofstream(target) << "old\n";
    const fs::path link = folder.path() / "settings.json";
    fs::create_symlink(target, link);
    replace_file(link, "new\n", {.creation_mode = 0600, .final_mode = 0600});
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_text(target), "new\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
    EXPECT_EQ(names_in(elsewhere.path()), std::vector<std::string>{"kept.json"});
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});

    // This link points at a file that does not exist yet: the save must create it at the far end
    // and leave the link itself in place.
    const fs::path dangling = folder.path() / "later.json";
    fs::create_symlink(elsewhere.path() / "made.json", dangling);
    replace_file(dangling, "made\n");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(read_text(elsewhere.path() / "made.json"), "made\n");
}

} // namespace
} // namespace tidewell
