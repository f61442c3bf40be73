// Writes a large calendar-site month page, in the layout the substitute's --replay reads, for
// the command-line speed comparison. Usage: month_page_file <replay folder> [events per day]
#include "calendar_month_page.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: month_page_file <replay folder> [events per day]\n";
        return 2;
    }
    // 30 days dated in November; 31 events a day (930 rows) make about 2 MB.
    const int events_per_day = argc == 3 ? std::stoi(argv[2]) : 31;
    const std::string page = tidewell::bench::calendar_month_page(30, events_per_day);
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "calendar-site";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "calendar_month=nov.2026.html";
    std::ofstream(file, std::ios::binary) << page;
    std::cout << file.string() << " " << page.size() << " bytes\n";
    return 0;
}
