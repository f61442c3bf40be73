/*
 * Wraps SQLite's C calls in owning types and turns failing result codes into exceptions. A
 * connection installs a busy handler that sleeps between tries and may call the thread's current
 * notice. Statements and transactions borrow the connection, so they must go before it does. A
 * statement is bound, stepped and read column by column, then reset before it is bound again.
 */
#include "app/core/history/sqlite_db.hpp"

#include <algorithm>
#include <array>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <utility>

namespace tidewell::sqlite_db {

// The limit is fixed when the connection opens; the other two fields start afresh with each wait.
struct Connection::LockWait {
    std::chrono::milliseconds limit;
    std::chrono::steady_clock::time_point since{};
    bool told = false;
};

namespace {

// The innermost notice of this thread. Notices form a chain through outer_, so they must be
// dropped in reverse order on the thread that made them.
thread_local const LockWaitNotice* current_notice = nullptr;

// SQLite's own busy timeout, with the notice: called each time a lock is found taken, with the
// number of calls so far in this wait; 0 gives up with SQLITE_BUSY.
int wait_for_lock(void* data, int calls) {
    using namespace std::chrono;
    // Short sleeps first, so that a lock held for a moment costs a moment.
    constexpr std::array<int, 12> SLEEPS_MS = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    auto& wait = *static_cast<Connection::LockWait*>(data);
    const auto now = steady_clock::now();
    if (calls == 0) {
        wait.since = now;
        wait.told = false;
    }
    // Time is measured by the clock, not by adding up the sleeps, since a sleep can overrun.
    const auto waited = duration_cast<milliseconds>(now - wait.since);
    if (waited >= wait.limit) {
        return 0;
    }
    // Checked only between sleeps, so the notice can come a little later than asked. It runs
    // inside SQLite's busy callback and must not use the waiting connection.
    if (!wait.told && current_notice != nullptr && waited >= current_notice->after()) {
        wait.told = true;
        current_notice->tell();
    }
    // Call 0 sleeps 1 ms, call 3 sleeps 10, and calls from 11 on sleep 100. The last sleep is cut
    // to what remains: with a limit of 50 and 45 waited, it is 5.
    const milliseconds sleep{
        SLEEPS_MS[std::min(static_cast<std::size_t>(calls), SLEEPS_MS.size() - 1)]};
    std::this_thread::sleep_for(std::min(sleep, wait.limit - waited));
    return 1;
}

// The low byte of an extended code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) becomes 5
// (SQLITE_BUSY). The message belongs to the connection's latest failure, so call this before using
// the connection again.
[[noreturn]] void fail(sqlite3* db, int code) {
    const int primary = code & 0xff;
    throw Error(primary, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

void check(sqlite3* db, int code) {
    if (code != SQLITE_OK) {
        fail(db, code);
    }
}

// "file:" and the path, with the characters a URI gives a meaning escaped.
std::string file_uri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(file).string()) {
        // A '#' becomes "%23"; left as it is, it would end the path, and a '?' would start the
        // parameters.
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char digits[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            uri += '%';
            uri += digits[byte >> 4];
            uri += digits[byte & 0xf];
        } else {
            uri += c;
        }
    }
    return uri;
}

} // namespace

LockWaitNotice::LockWaitNotice(std::chrono::milliseconds after, std::function<void()> waiting)
    : after_(after)
    , waiting_(std::move(waiting))
    , outer_(current_notice) {
    current_notice = this;
}

LockWaitNotice::~LockWaitNotice() {
    current_notice = outer_;
}

bool Error::damaged_file() const {
    return code_ == SQLITE_NOTADB || code_ == SQLITE_CORRUPT;
}

Connection::Connection(const std::filesystem::path& file, std::chrono::milliseconds busy_wait,
                       Access access)
    : lock_wait_(std::make_unique<LockWait>(LockWait{busy_wait})) {
    // Without SQLite's mutex a connection must not be used by two threads at once. Extended codes
    // are switched on, hence the masking wherever an Error is made.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    std::string name = file.string();
    switch (access) {
    case Access::read_write:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Access::read_only:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Access::read_only_unlocked:
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        // SQLite then takes the file as unchanging and looks for no changes, so reads can go wrong
        // if something writes to it meanwhile.
        name = file_uri(file) + "?immutable=1";
        break;
    }
    const int code = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // A handle comes back even when the open fails; it holds the message.
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        // The destructor does not run when a constructor throws, so the handle is closed here,
        // once its message is copied.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw Error(code & 0xff, message);
    }
    // SQLite keeps this raw pointer; the heap object's address stays the same when the connection
    // moves.
    sqlite3_busy_handler(db_, wait_for_lock, lock_wait_.get());
}

Connection::~Connection() {
    // Statements are finalized before their connection goes, so this closes at once.
    sqlite3_close_v2(db_);
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr))
    , lock_wait_(std::move(other.lock_wait_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The old handle is closed before its lock_wait_ is replaced, as its busy handler points
        // there.
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        lock_wait_ = std::move(other.lock_wait_);
    }
    return *this;
}

void Connection::execute(std::string_view sql) {
    // sqlite3_exec needs a terminated text.
    const std::string statements(sql);
    char* message = nullptr;
    const int code = sqlite3_exec(db_, statements.c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and then freed before the throw.
        const std::string text = message != nullptr ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw Error(code & 0xff, text);
    }
}

Statement Connection::prepare(std::string_view sql) {
    return Statement(*this, sql);
}

std::int64_t Connection::integer_of(std::string_view sql) {
    Statement statement(*this, sql);
    // No row gives 0, and so does a NULL.
    return statement.step() ? statement.integer(0) : 0;
}

std::string Connection::text_of(std::string_view sql) {
    Statement statement(*this, sql);
    return statement.step() ? statement.text(0) : std::string();
}

Statement::Statement(Connection& connection, std::string_view sql)
    : db_(connection.handle()) {
    // The length is passed, so the text needs no terminator. Only the first statement in it is
    // compiled.
    check(db_,
          sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr));
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_)
    , statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::bind(int index, std::int64_t value) {
    check(db_, sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(db_, sqlite3_bind_double(statement_, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer need not outlive the
    // call.
    check(db_, sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
    check(db_, sqlite3_bind_null(statement_, index));
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // The statement can run again after a failure (the busy wait ran out, for example).
    sqlite3_reset(statement_);
    fail(db_, code);
}

void Statement::run() {
    // Any rows are discarded. A failing step throws after its own reset.
    while (step()) {
    }
    reset();
}

void Statement::reset() {
    sqlite3_reset(statement_);
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::string Statement::text(int column) const {
    // The text is fetched before its size, because fetching may convert the value and change the
    // byte count.
    const auto* bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), size)
                            : std::string();
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
    // Asked first because integer() would give 0 for a NULL.
    if (is_null(column)) {
        return std::nullopt;
    }
    return integer(column);
}

std::optional<double> Statement::optional_real(int column) const {
    if (is_null(column)) {
        return std::nullopt;
    }
    return real(column);
}

WriteTransaction::WriteTransaction(Connection& connection)
    : connection_(connection) {
    // If this throws, the destructor does not run, so no rollback is tried for a transaction that
    // never began.
    connection_.execute("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    if (open_) {
        try {
            connection_.execute("ROLLBACK");
        } catch (const Error&) {
            // A failed statement may have ended the transaction already.
        }
    }
}

void WriteTransaction::commit() {
    connection_.execute("COMMIT");
    // Reached only when COMMIT succeeds; after a failure the destructor still rolls back.
    open_ = false;
}

} // namespace tidewell::sqlite_db
