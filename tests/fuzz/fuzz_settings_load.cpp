// Settings-file content to the saved key or one of the two documented errors.
#include "app/core/settings_store.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
    try {
        (void)tidewell::_load_api_key(path);
    } catch (const tidewell::SettingsValueError&) {
    } catch (const tidewell::SettingsIoError&) {
    }
    return 0;
}
