/*
 * Asks the user through modal dialogs or, in test mode, answers from a script in memory. Each
 * prompt first looks at the one shared TestState: when enabled, the call is recorded and answers
 * come from the front of a queue; otherwise a real dialog blocks until it closes. Tests queue
 * answers before the code that asks runs and read the records afterwards. The state has no lock,
 * so it must stay on one thread.
 */
#include "app/window/common/prompts.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <deque>
#include <functional>
#include <system_error>
#include <utility>

namespace tidewell::window::prompts {
namespace {

// The answer queues are used up from the front, while the two records grow until clear_record().
// An empty optional in save_answers is a queued cancel: unlike an empty queue, it uses up one
// turn.
struct TestState {
    bool enabled = false;
    std::deque<std::optional<SaveFileAnswer>> save_answers;
    std::deque<bool> question_answers;
    std::function<void()> while_question_open;
    std::vector<ShownMessage> shown;
    std::vector<SaveFileRequest> requests;
};

TestState& state() {
    static TestState instance;
    return instance;
}

// Message texts carry file paths and error descriptions, which may hold anything: they are
// shown as written, never read as markup.
void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void information(QWidget* parent, const QString& title, const QString& text) {
    if (state().enabled) {
        state().shown.push_back({ShownMessage::Kind::information, title, text});
        return;
    }
    show_message(parent, QMessageBox::Information, title, text);
}

void error(QWidget* parent, const QString& title, const QString& text) {
    if (state().enabled) {
        state().shown.push_back({ShownMessage::Kind::error, title, text});
        return;
    }
    show_message(parent, QMessageBox::Critical, title, text);
}

// Only drops the filter from save_file_choice(), so both functions record requests in the same
// list and draw on the same queue of answers.
std::optional<QString> save_file(QWidget* parent, const SaveFileRequest& request) {
    auto answer = save_file_choice(parent, request);
    if (!answer) {
        return std::nullopt;
    }
    return std::move(answer->path);
}

std::optional<SaveFileAnswer> save_file_choice(QWidget* parent, const SaveFileRequest& request) {
    if (state().enabled) {
        // Recorded before the answer is looked up, so a cancelled request is listed too.
        state().requests.push_back(request);
        if (state().save_answers.empty()) {
            return std::nullopt;
        }
        auto answer = std::move(state().save_answers.front());
        state().save_answers.pop_front();
        // An answer queued by path alone has an empty filter and takes the request's first: with
        // "CSV (*.csv)" and "JSON (*.json)" offered it becomes "CSV (*.csv)". The check on the
        // request's list is needed because constFirst() must not be called on an empty one.
        if (answer && answer->filter.isEmpty() && !request.filters.isEmpty()) {
            answer->filter = request.filters.constFirst();
        }
        return answer;
    }
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.default_suffix);
    dialog.setNameFilters(request.filters);
    if (!request.directory.isEmpty()) {
        dialog.setDirectory(request.directory);
    }
    if (!request.suggested_name.isEmpty()) {
        dialog.selectFile(request.suggested_name);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return SaveFileAnswer{dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

bool question(QWidget* parent, const QString& title, const QString& text) {
    if (state().enabled) {
        state().shown.push_back({ShownMessage::Kind::question, title, text});
        // A real question runs the event loop while it waits: timers fire under it.
        if (auto action = std::exchange(state().while_question_open, {})) {
            action();
        }
        if (state().question_answers.empty()) {
            return false;
        }
        const bool answer = state().question_answers.front();
        state().question_answers.pop_front();
        return answer;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    // Enter on the untouched box means no, and so does Escape, so only a deliberate yes returns
    // true.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void set_test_mode(bool enabled) {
    // Changes the switch alone; queued answers and records stay as they are.
    state().enabled = enabled;
}

void set_next_save_answer(std::optional<QString> path) {
    if (!path) {
        state().save_answers.emplace_back(std::nullopt);
        return;
    }
    state().save_answers.push_back(SaveFileAnswer{std::move(*path), {}});
}

void set_next_save_answer(QString path, QString filter) {
    state().save_answers.push_back(SaveFileAnswer{std::move(path), std::move(filter)});
}

void set_next_question_answer(bool yes) {
    state().question_answers.push_back(yes);
}

void set_while_next_question_open(std::function<void()> action) {
    // A single slot, not a queue: a second call before the next question replaces the first
    // action.
    state().while_question_open = std::move(action);
}

std::vector<ShownMessage> shown_messages() {
    return state().shown;
}

std::vector<SaveFileRequest> save_requests() {
    return state().requests;
}

void clear_record() {
    // Drops queued answers and the pending action as well as the records, and keeps only the
    // switch. The initialisers follow the order of TestState's members.
    state() = TestState{state().enabled, {}, {}, {}, {}, {}};
}

} // namespace tidewell::window::prompts

namespace tidewell::window {

QString default_save_folder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation() can name a folder that does not exist, hence the check on disk.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

QString user_file_failure_text(const UserFileFailure& failure, const QString& path) {
    // Zero means there is no system error to describe, so the reason is the whole text and the
    // path is left out. Otherwise, on Linux, error 13 for /tmp/a.csv gives "Permission denied:
    // '/tmp/a.csv'".
    if (failure.error_number == 0) {
        return QString::fromStdString(failure.reason);
    }
    return QString::fromStdString(std::generic_category().message(failure.error_number)) + ": '" +
           path + "'";
}

} // namespace tidewell::window
