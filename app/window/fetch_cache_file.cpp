/*
 * Stores the last fetch in one file and reads it back, leaving the format to encode_fetch_cache
 * and decode_fetch_cache. A missing file reads as nothing, while a file that cannot be opened,
 * read or written, or is too large, throws FetchCacheError with its path.
 */
#include "app/window/fetch_cache_file.hpp"

#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>

namespace tidewell::window {
namespace {

// Far above any month of events; a larger file is not one this program wrote.
constexpr qint64 CACHE_SIZE_LIMIT = 64 * 1024 * 1024;

QString q_path(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

} // namespace

std::filesystem::path default_fetch_cache_path() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::filesystem::path(folder.toStdString()) / "last_fetch.json";
}

void write_fetch_cache(const std::filesystem::path& file, const CachedFetch& cache) {
    std::error_code ignored;
    if (file.has_parent_path()) {
        // A failure here is not reported by itself: the open below then fails and throws.
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    const std::string text = encode_fetch_cache(cache);
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed or
    // short write leaves the earlier cache intact.
    QSaveFile out(q_path(file));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !out.commit()) {
        throw FetchCacheError("the fetched events could not be saved to " + file.string() + ": " +
                              out.errorString().toStdString());
    }
}

std::optional<CachedFetch> read_fetch_cache(const std::filesystem::path& file) {
    QFile in(q_path(file));
    if (!in.exists()) {
        return std::nullopt;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        throw FetchCacheError("the saved events in " + file.string() +
                              " could not be read: " + in.errorString().toStdString());
    }
    // Checked before readAll(), which would otherwise load a file of any size into memory; exactly
    // 64 MiB still passes.
    if (in.size() > CACHE_SIZE_LIMIT) {
        throw FetchCacheError("the saved events in " + file.string() + " are too large");
    }
    const QByteArray bytes = in.readAll();
    // readAll() returns what it got even after an error, so this keeps a partial text from being
    // decoded.
    if (in.error() != QFileDevice::NoError) {
        throw FetchCacheError("the saved events in " + file.string() +
                              " could not be read: " + in.errorString().toStdString());
    }
    return decode_fetch_cache(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace tidewell::window
