#pragma once

#include <QObject>
#include <filesystem>
#include <string>
#include <vector>

class QLabel;

namespace tidewell::window {

// The history archive's state in the status line: the start-up check runs off the window's
// thread, and a write or a check that waits for another program's lock says so instead of
// freezing.
class ArchiveStatus : public QObject {
    Q_OBJECT

public:
    ArchiveStatus(std::filesystem::path history_file, QLabel* status_label, QObject* parent);

    // A quick check's warning joins `startup_messages`; a slow one shows on the status line.
    void check(std::vector<std::string>& startup_messages);
    // The fetched rows wait for another program's lock on the archive.
    void show_busy();

private:
    std::filesystem::path history_file_;
    QLabel* status_label_;
};

} // namespace tidewell::window
