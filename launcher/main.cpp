#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string own_folder()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return ".";
    }
    std::string folder(path, static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/'));
}

} // namespace

int main()
{
    const std::string library = own_folder() + "/libapp.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "tidewell: cannot load %s: %s\n", library.c_str(), dlerror());
        return EXIT_FAILURE;
    }
    using Entry = int (*)(const char*);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "tidewell_app_main"));
    if (entry == nullptr) {
        std::fprintf(stderr, "tidewell: %s has no entry point\n", library.c_str());
        return EXIT_FAILURE;
    }
    return entry("");
}
