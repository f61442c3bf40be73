// Copied into an installed prefix's bin folder by the install test: saves the key given on the
// command line where the window's Settings tab saves it, reads it back, and prints the file,
// the place the start-up message names, and the key read.
#include "app/core/files/settings_store.hpp"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tidewell_settings_probe KEY\n";
        return 2;
    }
    try {
        tidewell::_save_api_key(argv[1]);
        std::cout << tidewell::_settings_path().string() << '\n'
                  << tidewell::settings_place_text() << '\n'
                  << tidewell::_load_api_key() << '\n';
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
