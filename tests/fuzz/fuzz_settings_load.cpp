// Settings-file content to the saved key or one of the two documented errors, whose text is
// short and valid UTF-8 whatever the file holds.
#include "app/core/files/settings_store.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("tidewell-fuzz-settings-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto check_message = [](const std::string& message) {
        if (message.size() > 1024 + 2 * path.string().size()) {
            std::abort();
        }
        (void)nlohmann::json(message).dump(); // throws (and so fails) on bytes that are not UTF-8
    };
    try {
        (void)tidewell::_load_api_key(path);
    } catch (const tidewell::SettingsValueError& error) {
        check_message(error.what());
    } catch (const tidewell::SettingsIoError& error) {
        check_message(error.what());
    }
    return 0;
}
