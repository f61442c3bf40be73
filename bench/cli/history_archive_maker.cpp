// Makes a big history archive for bench/cli/history_sizes.sh:
//   history_archive_maker releases FOLDER    one indicator with 1,000,000 releases
//   history_archive_maker indicators FOLDER  1,000,000 indicators with one release each
// The archive is FOLDER/Tidewell/history.sqlite, where tidewell-cli finds it with
// XDG_DATA_HOME=FOLDER.
#include "big_archives.hpp"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace tidewell;
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "releases" && kind != "indicators") {
        std::cerr << "usage: history_archive_maker releases|indicators FOLDER\n";
        return 2;
    }
    const std::filesystem::path file =
        std::filesystem::path(argv[2]) / "Tidewell" / history::HISTORY_FILE_NAME;
    if (kind == "releases") {
        bench::write_big_archive(file, bench::BIG, bench::claims_release);
    } else {
        bench::write_big_archive(file, bench::BIG, bench::one_of_many);
    }
    return 0;
}
