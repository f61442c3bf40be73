/*
 * Loads the preferences file into a private temporary copy, lets QSettings work on that copy, and
 * writes the copy's bytes back over the real file on request. The constructor sorts failures into
 * three members: unreadable_ holds the reason, damaged_ marks content QSettings could not parse,
 * and replaceable_ decides whether save() may overwrite. Changes made through settings() reach the
 * real file only through save(); destroying the object without it drops them.
 */
#include "app/window/preferences_file.hpp"

#include "app/core/files/atomic_file.hpp"
#include "app/core/files/bounded_file.hpp"

#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tidewell::window {
namespace {

// Far above what the window writes (a few kilobytes with every column sized and 500
// currencies switched off).
constexpr std::size_t PREFERENCES_SIZE_LIMIT = 1024 * 1024;

std::filesystem::path scratch_file(const QTemporaryDir& scratch) {
    return scratch.filePath("preferences.ini").toStdString();
}

} // namespace

std::filesystem::path default_preferences_path() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(folder.toStdString()) / "Tidewell" / "Tidewell.conf";
}

PreferencesFile::PreferencesFile(std::filesystem::path file)
    : file_(std::move(file)) {
    std::optional<std::string> content;
    try {
        content = read_bounded_file(file_, PREFERENCES_SIZE_LIMIT);
    } catch (const BoundedReadError& error) {
        switch (error.reason()) {
        case BoundedReadError::Reason::system:
            // A path through a file holds no preferences: there is nothing to read or keep.
            if (error.error_number() != ENOTDIR) {
                unreadable_ = std::strerror(error.error_number());
                replaceable_ = false;
            }
            break;
        case BoundedReadError::Reason::not_regular:
            unreadable_ = "not a regular file";
            break;
        case BoundedReadError::Reason::too_large:
            unreadable_ = "larger than 1 MB";
            break;
        }
    }
    const QString copy = QString::fromStdString(scratch_file(scratch_).string());
    if (content && scratch_.isValid()) {
        // The temporary stream closes at the end of this statement, so the bytes are in the copy
        // before QSettings opens it below.
        std::ofstream(scratch_file(scratch_), std::ios::binary) << *content;
    }
    settings_ = std::make_unique<QSettings>(copy, QSettings::IniFormat);
    if (settings_->status() == QSettings::FormatError) {
        // QSettings keeps a file it cannot parse and writes nothing to it: start a new one.
        damaged_ = true;
        // The old object goes before its copy is removed, because its destructor syncs; the new
        // one then finds no file and starts empty.
        settings_.reset();
        std::filesystem::remove(scratch_file(scratch_));
        settings_ = std::make_unique<QSettings>(copy, QSettings::IniFormat);
    }
}

PreferencesFile::~PreferencesFile() = default;

std::optional<std::string> PreferencesFile::save() {
    if (!replaceable_) {
        // replaceable_ turns false only where unreadable_ has just been set, so the reason is
        // there to quote.
        return "it could not be read (" + unreadable_.value_or("") + ") and is left as it is";
    }
    // Flushes pending changes into the copy; without this the bytes read below could lack the
    // latest ones. The status is checked afterwards because a failed write shows only then.
    settings_->sync();
    if (settings_->status() != QSettings::NoError || !scratch_.isValid()) {
        return "the preferences could not be put together in " + scratch_.path().toStdString();
    }
    std::ostringstream bytes;
    if (std::ifstream in(scratch_file(scratch_), std::ios::binary); in) {
        bytes << in.rdbuf();
    }
    try {
        replace_file(
            file_, bytes.str(),
            {.creation_mode = 0666, .final_mode = std::nullopt, .create_missing_folders = true});
    } catch (const FileIoError& error) {
        return error.what();
    }
    return std::nullopt;
}

} // namespace tidewell::window
