// The application of a benchmark program that runs window code.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace tidewell::bench {

// The one application of the benchmark program, drawing off screen.
inline QApplication& application() {
    static int argc = 1;
    static char name[] = "tidewell-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *instance;
}

} // namespace tidewell::bench
