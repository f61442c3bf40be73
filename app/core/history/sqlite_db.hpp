#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A thin owner of SQLite's C handles: a connection, its prepared statements and a write
// transaction, each released when dropped. Failures throw sqlite_db::Error with SQLite's
// primary result code and its message.
namespace tidewell::sqlite_db {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string& message)
        : std::runtime_error(message)
        , code_(code) {}
    // SQLite's primary result code (SQLITE_BUSY, SQLITE_CORRUPT, ...).
    int code() const { return code_; }
    // The file is not a database, or its content is damaged.
    bool damaged_file() const;

private:
    int code_;
};

class Statement;

// While one lives, a statement run on its thread that has waited `after` for another
// connection's lock calls `waiting`, once per wait, and then goes on waiting: a program can
// say that the database is busy rather than hang in silence. Scopes nest; the innermost one
// counts.
class LockWaitNotice {
public:
    LockWaitNotice(std::chrono::milliseconds after, std::function<void()> waiting);
    ~LockWaitNotice();
    LockWaitNotice(const LockWaitNotice&) = delete;
    LockWaitNotice& operator=(const LockWaitNotice&) = delete;

    std::chrono::milliseconds after() const { return after_; }
    void tell() const { waiting_(); }

private:
    std::chrono::milliseconds after_;
    std::function<void()> waiting_;
    const LockWaitNotice* outer_;
};

// How a connection opens its file.
enum class Access {
    read_write, // created when missing
    read_only,  // never written; a write-ahead log's index files may still be made beside it
    // Read-only without locks or index files: for a file with no write-ahead log beside it,
    // where nothing may be made (a read-only folder, a full disk).
    read_only_unlocked,
};

class Connection {
public:
    // Opens the database file; `busy_wait` is how long a statement waits for another
    // connection's lock before it fails with SQLITE_BUSY.
    Connection(const std::filesystem::path& file, std::chrono::milliseconds busy_wait,
               Access access = Access::read_write);
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs statements that give no rows.
    void execute(std::string_view sql);
    Statement prepare(std::string_view sql);
    // The first column of the first row of a statement without parameters.
    std::int64_t integer_of(std::string_view sql);
    std::string text_of(std::string_view sql);

    sqlite3* handle() const { return db_; }

    // How long a statement has waited for a lock so far; kept apart from the connection so
    // that SQLite's handle on it stays put when the connection moves.
    struct LockWait;

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<LockWait> lock_wait_;
};

// A prepared statement. Parameters are numbered from 1, result columns from 0.
class Statement {
public:
    Statement(Connection& connection, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::nullopt_t);
    template <typename T>
    Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind(index, std::nullopt);
    }
    // Rebinding a text literal must not pick the integer overload.
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) {
        return bind(index, std::string_view(text));
    }
    Statement& bind(int index, bool value) { return bind(index, std::int64_t{value ? 1 : 0}); }
    Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }

    // Steps to the next row: true when there is one, false when the statement is done.
    bool step();
    // Runs a statement that gives no rows.
    void run();
    // Ready to run again; the bound values stay.
    void reset();

    bool is_null(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::int64_t> optional_integer(int column) const;
    std::optional<double> optional_real(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE on construction, so the write lock is taken (or waited for) at once rather
// than on the first write; rolled back when dropped without commit().
class WriteTransaction {
public:
    explicit WriteTransaction(Connection& connection);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

} // namespace tidewell::sqlite_db
