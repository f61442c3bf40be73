// Stands in for libapp in launcher tests: writes to the error stream while it is loaded and
// while the toolkit "starts", and prints the warnings that reach its main.
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

__attribute__((constructor)) void announce_loading() {
    std::fputs("stand-in: loading\n", stderr);
}

} // namespace

extern "C" void tidewell_app_init() {
    std::fputs("QFontDatabase: Cannot find font directory /opt/qt6/lib/fonts.\n"
               "Note that Qt no longer ships fonts. Deploy some (from "
               "https://dejavu-fonts.github.io/ for example) or switch to fontconfig.\n",
               stderr);
    std::fputs("stand-in: toolkit ready\n", stderr);
}

extern "C" int tidewell_app_main(const char* startup_warnings) {
    std::printf("warnings<<%s>>\n", startup_warnings);
    // Asked for: how the launcher left core files by the time the app runs.
    if (std::getenv("STANDIN_SHOW_CORE_FILES") != nullptr) {
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        std::printf("core limit %llu/%llu, dumpable %d\n",
                    static_cast<unsigned long long>(core.rlim_cur),
                    static_cast<unsigned long long>(core.rlim_max), ::prctl(PR_GET_DUMPABLE));
    }
    // Whatever main writes to the error stream goes where the process's stream goes.
    std::fputs("stand-in: main running\n", stderr);
    return 0;
}
