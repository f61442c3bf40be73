#include "app/app_main.hpp"

#include <QApplication>
#include <QMainWindow>

namespace tidewell {

int main(const std::string& startup_warnings)
{
    (void)startup_warnings;
    int argc = 1;
    char name[] = "tidewell";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Tidewell");
    window.resize(1180, 700);
    window.show();
    return QApplication::exec();
}

} // namespace tidewell

int tidewell_app_main(const char* startup_warnings)
{
    return tidewell::main(startup_warnings != nullptr ? startup_warnings : "");
}
