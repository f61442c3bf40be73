#pragma once

#include "app/core/files/user_file.hpp"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tidewell::window {

// Every message box and the save dialog of the window go through here, so that tests can
// answer them without anything blocking: in test mode nothing is shown, what would have been
// shown is recorded, and the save dialog takes the next queued answer (cancel when none).
struct ShownMessage {
    enum class Kind { information, error, question };
    Kind kind;
    QString title;
    QString text;
};

struct SaveFileRequest {
    QString title;
    QString default_suffix;
    QStringList filters;
    QString directory;      // where the dialog opens
    QString suggested_name; // the file name it offers
};

// A path the user chose and the file-type choice it was chosen under.
struct SaveFileAnswer {
    QString path;
    QString filter; // one of the request's filters
};

// Where a save dialog opens: the Documents folder, or the home folder where there is none.
QString default_save_folder();

namespace prompts {

void information(QWidget* parent, const QString& title, const QString& text);
void error(QWidget* parent, const QString& title, const QString& text);
// The chosen path, or nothing when the user cancelled.
std::optional<QString> save_file(QWidget* parent, const SaveFileRequest& request);
// The same, with the file-type choice the path was chosen under.
std::optional<SaveFileAnswer> save_file_choice(QWidget* parent, const SaveFileRequest& request);
// A yes/no question; true when the user answered yes.
bool question(QWidget* parent, const QString& title, const QString& text);

// Test mode.
void set_test_mode(bool enabled);
void set_next_save_answer(std::optional<QString> path);
// An answer chosen under `filter`; the plain one above is chosen under the request's first.
void set_next_save_answer(QString path, QString filter);
// The next question's answer; a question with none queued is answered no.
void set_next_question_answer(bool yes);
// Runs `action` while the next question is open, as the event loop of a real one would run
// timers and clicks before the answer comes.
void set_while_next_question_open(std::function<void()> action);
std::vector<ShownMessage> shown_messages();
std::vector<SaveFileRequest> save_requests();
void clear_record();

} // namespace prompts
// The text of a failed save of a file the user chose: the system's description, then the path.
QString user_file_failure_text(const UserFileFailure& failure, const QString& path);

} // namespace tidewell::window
