/*
 * Wraps the SQLite C interface in three owners. Database holds the connection, Statement holds a
 * prepared statement that points back to its Database, and Transaction holds a BEGIN IMMEDIATE
 * that rolls back unless Commit ran. Every failing call throws LibraryError with SQLite's message,
 * so callers check no return codes. A Statement must not outlive its Database. Destructors
 * finalize or close the handles.
 */
#include "sqlite_db.hpp"

#include "library_error.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

namespace cutting::host::library {

namespace {
// A null handle means SQLite could not allocate a connection, hence the fixed message.
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw LibraryError(fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : "out of memory"));
}
}  // namespace

Database::Database(const std::string& path, bool create) {
    // FULLMUTEX lets threads share the one connection, with SQLite serialising the calls.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    // sqlite3_open_v2 can hand back a handle even on failure, and it must still be closed; the
    // message is copied first because closing frees it.
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw LibraryError(fmt::format("cannot open the library '{}': {}", path, message));
    }
    // A lock held by another connection is waited on for up to 10 seconds before a call fails as
    // busy.
    sqlite3_busy_timeout(db_, 10000);
}

Database::~Database() { sqlite3_close(db_); }

void Database::Exec(std::string_view sql) {
    const std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw LibraryError(fmt::format("library database: {}", message));
    }
}

Statement Database::Prepare(std::string_view sql) { return Statement(*this, sql); }

std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::Changes() const { return sqlite3_changes(db_); }

Statement::Statement(Database& db, std::string_view sql) : db_(&db) {
    // Passing the size lets text that is not null-terminated be prepared. Only the first statement
    // is compiled; multi-statement scripts go through Exec.
    if (sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        Fail(db.Handle(), "library database");
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The moved-from statement keeps a null handle, which sqlite3_finalize ignores.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail(db_->Handle(), "library database");
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) Fail(db_->Handle(), "library database");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as JoinLines' result can
    // be bound.
    if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        Fail(db_->Handle(), "library database");
    }
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<double>& value) {
    return value ? Bind(index, *value) : BindNull(index);
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(db_->Handle(), "library database");
    }
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail(db_->Handle(), "library database");
    return *this;
}

// Any result other than a row or done throws, including constraint violations and busy timeouts.
bool Statement::Step() {
    const int result = sqlite3_step(stmt_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    Fail(db_->Handle(), "library database");
}

// Bindings are cleared too, so each reuse must bind every parameter again.
void Statement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::Real(int column) const { return sqlite3_column_double(stmt_, column); }

std::optional<double> Statement::OptionalReal(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Real(column);
}

// Called after column_text so the length is that of the text. Embedded zero bytes are kept, and a
// NULL column gives "".
std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

std::string Statement::Blob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(data, static_cast<std::size_t>(bytes)) : std::string();
}

// IMMEDIATE takes the write lock at the start, so contention fails here rather than midway.
Transaction::Transaction(Database& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

// Without Commit the work is undone. A failing ROLLBACK is swallowed because a destructor must not
// throw.
Transaction::~Transaction() {
    if (done_) return;
    try {
        db_.Exec("ROLLBACK");
    } catch (const LibraryError&) {
        // Already rolled back by SQLite; nothing more to undo.
    }
}

// done_ is set only after COMMIT succeeds, so a failed commit still rolls back in the destructor.
void Transaction::Commit() {
    db_.Exec("COMMIT");
    done_ = true;
}

}  // namespace cutting::host::library
